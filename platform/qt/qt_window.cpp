#include "platform/qt/qt_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/qt/plain_text_edit.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_menu.h"

namespace tarsil {
namespace {

QString toQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toUtf8(const QString& text) { return text.toUtf8().toStdString(); }

Key keyOf(int key) {
  switch (key) {
    case Qt::Key_Left: return Key::kLeft;
    case Qt::Key_Right: return Key::kRight;
    case Qt::Key_Up: return Key::kUp;
    case Qt::Key_Down: return Key::kDown;
    case Qt::Key_PageUp: return Key::kPageUp;
    case Qt::Key_PageDown: return Key::kPageDown;
    case Qt::Key_Home: return Key::kHome;
    case Qt::Key_End: return Key::kEnd;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return Key::kTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return Key::kReturn;
    case Qt::Key_Escape: return Key::kEscape;
    case Qt::Key_Delete: return Key::kDelete;
    case Qt::Key_Backspace: return Key::kBackspace;
    case Qt::Key_Insert: return Key::kInsert;
    case Qt::Key_F1: return Key::kF1;
    case Qt::Key_Shift: return Key::kShift;
    default: return Key::kOther;
  }
}

MouseButton buttonOf(Qt::MouseButton button) {
  return button == Qt::RightButton ? MouseButton::kRight : MouseButton::kLeft;
}

Qt::CursorShape qtCursor(CursorShape shape) {
  switch (shape) {
    case CursorShape::kArrow: return Qt::ArrowCursor;
    case CursorShape::kHourglass: return Qt::WaitCursor;
    case CursorShape::kIBeam: return Qt::IBeamCursor;
    case CursorShape::kCross: return Qt::CrossCursor;
    case CursorShape::kSizeHorizontal: return Qt::SizeHorCursor;
    case CursorShape::kSizeVertical: return Qt::SizeVerCursor;
    case CursorShape::kMove: return Qt::SizeAllCursor;
  }
  return Qt::ArrowCursor;
}

// Qt's own frame of a top-level window: it asks the procedure before closing.
class FrameWidget final : public QMainWindow {
 public:
  explicit FrameWidget(QtWindow& window, QWidget* owner) : QMainWindow(owner), window_(window) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (window_.closeAllowed()) event->accept();
    else event->ignore();
  }

 private:
  QtWindow& window_;
};

}  // namespace

// The client area: paints through the procedure and passes on the input.
class ClientArea final : public QWidget {
 public:
  ClientArea(QtWindow& window, QWidget* parent) : QWidget(parent), window_(window) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QtCanvas canvas(painter, *this, window_.resources());
    window_.procedure().onPaint(window_, canvas);
  }
  void resizeEvent(QResizeEvent*) override {
    for (QObject* child : children())
      if (auto* widget = qobject_cast<QWidget*>(child))
        if (auto* owner = widget->property("tarsilWindow").value<void*>())
          static_cast<QtWindow*>(owner)->fitToParent();
    window_.procedure().onSize(window_, {width(), height()});
  }
  // Alt and a letter of the window's own menu bar open that menu, before the main window's
  // menu letters see the key.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride &&
        window_.childMenuItemFor(*static_cast<QKeyEvent*>(event)) != nullptr) {
      event->accept();
      return true;
    }
    return QWidget::event(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (QAction* item = window_.childMenuItemFor(*event)) {
      if (item->menu() != nullptr) window_.childMenu_->setActiveAction(item);
      else item->trigger();
      return;
    }
    const KeyModifiers modifiers{(event->modifiers() & Qt::ShiftModifier) != 0,
                                 (event->modifiers() & Qt::ControlModifier) != 0};
    const Key key = keyOf(event->key());
    if (window_.procedure().onKeyDown(window_, key, modifiers)) return;
    const QString text = event->text();
    for (const char32_t c : text.toUcs4())
      if (c >= 0x20 || c == '\r' || c == '\t' || c == '\b' || c == 0x1B)
        window_.procedure().onChar(window_, c);
  }
  void keyReleaseEvent(QKeyEvent* event) override {
    if (!event->isAutoRepeat()) window_.procedure().onKeyUp(window_, keyOf(event->key()));
  }
  bool focusNextPrevChild(bool) override { return false; }  // Tab reaches the procedure
  void mousePressEvent(QMouseEvent* event) override {
    window_.procedure().onMouseDown(window_, buttonOf(event->button()),
                                    {event->position().toPoint().x(), event->position().toPoint().y()});
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    window_.procedure().onMouseMove(window_, {event->position().toPoint().x(),
                                              event->position().toPoint().y()});
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    window_.procedure().onMouseUp(window_, buttonOf(event->button()),
                                  {event->position().toPoint().x(), event->position().toPoint().y()});
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    window_.procedure().onDoubleClick(window_, buttonOf(event->button()),
                                      {event->position().toPoint().x(),
                                       event->position().toPoint().y()});
  }
  // The wheel scrolls as the scroll bar's arrows do: three lines a notch (Qt's setting),
  // Shift or a sideways wheel across. Touchpads send parts of a notch; they add up.
  void wheelEvent(QWheelEvent* event) override {
    const QPoint delta = event->angleDelta();
    const bool across = delta.y() == 0 || (event->modifiers() & Qt::ShiftModifier) != 0;
    const ScrollBar which = across ? ScrollBar::kHorizontal : ScrollBar::kVertical;
    int& pending = wheelPending_[static_cast<int>(which)];
    pending += delta.y() != 0 ? delta.y() : delta.x();
    const int notches = pending / QWheelEvent::DefaultDeltasPerStep;
    pending -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (!window_.scrollLines(which, -notches * QApplication::wheelScrollLines())) event->ignore();
  }
  void focusInEvent(QFocusEvent*) override { window_.procedure().onFocus(window_, true); }
  void focusOutEvent(QFocusEvent*) override { window_.procedure().onFocus(window_, false); }

 private:
  QtWindow& window_;
  int wheelPending_[2] = {0, 0};
};

QWidget* widgetOf(WindowHandle handle) { return reinterpret_cast<QWidget*>(handle); }

// The width a menu bar needs to show every item of its own and of the bar in its corner side
// by side, none moved into an overflow menu.
int menuBarFullWidth(QMenuBar* bar) {
  const auto itemsWidth = [](QMenuBar* b) {
    const QStyle* style = b->style();
    int width = 2 * (style->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, b) +
                     style->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, b));
    const int spacing = style->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, b);
    for (QAction* action : b->actions()) {
      if (!action->isVisible()) continue;
      QStyleOptionMenuItem option;
      option.initFrom(b);
      option.menuItemType = QStyleOptionMenuItem::Normal;
      option.text = action->text();
      const QSize text = b->fontMetrics().size(Qt::TextShowMnemonic, action->text());
      width += style->sizeFromContents(QStyle::CT_MenuBarItem, &option, text, b).width() + spacing;
    }
    return width;
  };
  int width = itemsWidth(bar);
  if (auto* corner = qobject_cast<QMenuBar*>(bar->cornerWidget(Qt::TopRightCorner)))
    width += itemsWidth(corner);
  return width;
}

QtWindow::QtWindow(const WindowSpec& spec, WindowProcedure& procedure, QtWindow* parent,
                   QWidget* owner, const ResourceSet& resources)
    : spec_(spec), procedure_(procedure), resources_(resources) {
  QWidget* body = nullptr;
  if (spec.topLevel) {
    auto* frame = new FrameWidget(*this, parent != nullptr ? parent->frame() : owner);
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    frame->setWindowTitle(toQString(spec.caption));
    if (!spec.menuName.empty())
      if (const Menu* menu = resources.findMenu(spec.menuName)) buildMenu(frame->menuBar(), *menu);
    body = new QWidget(frame);
    frame->setCentralWidget(body);
    frame_ = frame;
  } else {
    body = new QWidget(parent != nullptr ? parent->clientWidget() : owner);
    body->setProperty("tarsilWindow", QVariant::fromValue(static_cast<void*>(this)));
    frame_ = body;
  }
  auto* layout = new QGridLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  client_ = new ClientArea(*this, body);
  QPalette palette = client_->palette();
  palette.setColor(QPalette::Window,
                   QColor(spec.background.red, spec.background.green, spec.background.blue));
  client_->setPalette(palette);
  layout->addWidget(client_, 0, 0);
  // A click on a child window's scroll bars or caption strip, which take no focus, gives the
  // keyboard to its client area: Qt would pass it on to the first parent that takes the
  // focus, the client area of the window beneath.
  if (!spec.topLevel) body->setFocusProxy(client_);
  if (spec.minimumClient.width > 0 || spec.minimumClient.height > 0) {
    // Never so narrow that the window's menu bar hides items behind its overflow arrow.
    int width = std::max(0, spec.minimumClient.width);
    if (auto* main = qobject_cast<QMainWindow*>(frame_.data()); main != nullptr && !spec.menuName.empty())
      width = std::max(width, menuBarFullWidth(main->menuBar()));
    client_->setMinimumSize(width, std::max(0, spec.minimumClient.height));
  }
  for (int i = 0; i < 2; ++i) {
    const bool wanted = i == 0 ? spec.horizontalScrollBar : spec.verticalScrollBar;
    if (!wanted) continue;
    auto* scroll = new QScrollBar(i == 0 ? Qt::Horizontal : Qt::Vertical, body);
    scroll->setFocusPolicy(Qt::NoFocus);  // the keyboard stays with the client area
    scroll->setRange(0, 0);
    const auto which = i == 0 ? ScrollBar::kHorizontal : ScrollBar::kVertical;
    // The procedure decides the position: Qt's own step is replaced by the kept one.
    QObject::connect(scroll, &QScrollBar::actionTriggered, client_, [this, scroll, which](int action) {
      ScrollAction mapped = ScrollAction::kThumbTrack;
      switch (action) {
        case QAbstractSlider::SliderSingleStepSub: mapped = ScrollAction::kLineUp; break;
        case QAbstractSlider::SliderSingleStepAdd: mapped = ScrollAction::kLineDown; break;
        case QAbstractSlider::SliderPageStepSub: mapped = ScrollAction::kPageUp; break;
        case QAbstractSlider::SliderPageStepAdd: mapped = ScrollAction::kPageDown; break;
        case QAbstractSlider::SliderToMinimum: mapped = ScrollAction::kTop; break;
        case QAbstractSlider::SliderToMaximum: mapped = ScrollAction::kBottom; break;
        case QAbstractSlider::SliderMove: mapped = ScrollAction::kThumbTrack; break;
        default: return;
      }
      procedure_.onScroll(*this, which, mapped, scroll->sliderPosition());
      scroll->setSliderPosition(scroll_[static_cast<int>(which)]);
    });
    QObject::connect(scroll, &QScrollBar::sliderReleased, client_, [this, scroll, which] {
      procedure_.onScroll(*this, which, ScrollAction::kThumbPosition, scroll->sliderPosition());
      scroll->setSliderPosition(scroll_[static_cast<int>(which)]);
    });
    bars_[i] = scroll;
    if (i == 0 && spec.horizontalBarAsNeeded) scroll->setVisible(false);  // until it has a range
    if (i == 0) layout->addWidget(scroll, 1, 0);
    else layout->addWidget(scroll, 0, 1);
  }
  if (!spec.topLevel && !spec.caption.empty()) {
    // A child window with a caption shows it in a strip above its client area, with its
    // menu (setMenu) below the strip.
    auto* header = new QWidget(body);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    childCaption_ = new QLabel(toQString(spec.caption), header);
    childCaption_->setTextFormat(Qt::PlainText);  // a caption naming a series shows as written
    childCaption_->setAutoFillBackground(true);
    childCaption_->setContentsMargins(6, 2, 6, 2);
    QPalette captionPalette = childCaption_->palette();
    captionPalette.setColor(QPalette::Window, captionPalette.color(QPalette::Highlight));
    captionPalette.setColor(QPalette::WindowText, captionPalette.color(QPalette::HighlightedText));
    childCaption_->setPalette(captionPalette);
    column->addWidget(childCaption_);
    layout->setMenuBar(header);
  }
  if (!spec.topLevel) {
    const Rect& p = spec.place;
    if (p.right > p.left) body->setGeometry(p.left, p.top, p.right - p.left, p.bottom - p.top);
  } else if (spec.place.right > spec.place.left) {
    const Rect& p = spec.place;
    // The place's corner is the corner of the whole window, title bar included, so that a
    // window manager's frame (caption, close box) stays on the screen.
    frame_->resize(p.right - p.left, p.bottom - p.top);
    frame_->move(p.left, p.top);
  }
  // Hidden explicitly: a child not hidden would show with its parent.
  frame_->setVisible(spec.visible);
}

QtWindow::~QtWindow() {
  if (frame_) {
    frame_->hide();
    delete frame_.data();
  }
}

void QtWindow::buildMenu(QMenuBar* bar, const Menu& menu) {
  fillMenuBar(bar, menu, [this](int id) { procedure_.onCommand(*this, id); }, menuActions_);
}

QWidget* QtWindow::clientWidget() const { return client_; }

bool QtWindow::closeAllowed() {
  if (!procedure_.onClose(*this)) return false;
  if (modalLoop_ != nullptr && !modalEnded_) endModal(0);
  return true;
}

void QtWindow::fitToParent() {
  if (childMaximised_ && frame_ && frame_->parentWidget() != nullptr)
    frame_->setGeometry(frame_->parentWidget()->rect());
}

WindowHandle QtWindow::handle() const {
  return reinterpret_cast<WindowHandle>(static_cast<QWidget*>(frame_.data()));
}

void QtWindow::setCaption(std::string_view caption) {
  if (frame_) frame_->setWindowTitle(toQString(caption));
  if (childCaption_ != nullptr) childCaption_->setText(toQString(caption));
}

std::string QtWindow::caption() const { return frame_ ? toUtf8(frame_->windowTitle()) : ""; }

void QtWindow::show(bool visible) {
  if (frame_) frame_->setVisible(visible);
}

bool QtWindow::isVisible() const { return frame_ && frame_->isVisible(); }

void QtWindow::showMaximised() {
  if (!frame_) return;
  if (!spec_.topLevel) {
    childMaximised_ = true;
    fitToParent();
    frame_->show();
    frame_->raise();
    return;
  }
  // Only when the window is not maximised already: asking again would make the window
  // manager and the program answer each other's resizes.
  if (!(frame_->windowState() & Qt::WindowMaximized) || !frame_->isVisible()) {
    // The screen's work area first, for a display without a window manager to maximise.
    if (!frame_->isVisible())
      if (const QScreen* screen = frame_->screen())
        frame_->setGeometry(screen->availableGeometry());
    frame_->showMaximized();
  }
}

void QtWindow::move(const Rect& place) {
  if (!frame_) return;
  childMaximised_ = false;
  frame_->setGeometry(place.left, place.top, place.right - place.left, place.bottom - place.top);
}

Size QtWindow::clientSize() const { return {client_->width(), client_->height()}; }

void QtWindow::setFocus() { client_->setFocus(); }

bool QtWindow::hasFocus() const { return client_->hasFocus(); }

void QtWindow::invalidate() { client_->update(); }

void QtWindow::invalidate(const Rect& area) {
  client_->update(QRect(area.left, area.top, area.right - area.left, area.bottom - area.top));
}

TextMetrics QtWindow::textMetrics() const { return metricsOf(fixedFont(), client_); }

QScrollBar* QtWindow::bar(ScrollBar which) const { return bars_[static_cast<int>(which)]; }

void QtWindow::setScrollRange(ScrollBar which, int minimum, int maximum) {
  if (QScrollBar* scroll = bar(which)) {
    const QSignalBlocker blocker(scroll);
    scroll->setRange(minimum, maximum);
    if (which == ScrollBar::kHorizontal && spec_.horizontalBarAsNeeded)
      scroll->setVisible(maximum > minimum);
  }
}

void QtWindow::setScrollPosition(ScrollBar which, int position) {
  scroll_[static_cast<int>(which)] = position;
  if (QScrollBar* scroll = bar(which)) {
    const QSignalBlocker blocker(scroll);
    scroll->setValue(position);
  }
}

bool QtWindow::scrollLines(ScrollBar which, int lines) {
  QScrollBar* scroll = bar(which);
  if (scroll == nullptr) return false;
  const ScrollAction action = lines < 0 ? ScrollAction::kLineUp : ScrollAction::kLineDown;
  for (int i = 0; i < std::abs(lines); ++i)
    procedure_.onScroll(*this, which, action, scroll_[static_cast<int>(which)]);
  return true;
}

int QtWindow::scrollPosition(ScrollBar which) const { return scroll_[static_cast<int>(which)]; }

void QtWindow::createCaret(int width, int height) {
  if (caret_ == nullptr) {
    caret_ = new QWidget(client_);
    caret_->setAutoFillBackground(true);
    QPalette palette = caret_->palette();
    palette.setColor(QPalette::Window, Qt::black);
    caret_->setPalette(palette);
    caret_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  caret_->resize(std::max(width, 1), std::max(height, 1));
  caret_->hide();
}

void QtWindow::setCaretPosition(Point at) {
  if (caret_ != nullptr) caret_->move(at.x, at.y);
}

void QtWindow::showCaret(bool visible) {
  if (caret_ != nullptr) caret_->setVisible(visible);
}

void QtWindow::destroyCaret() {
  delete caret_;
  caret_ = nullptr;
}

void QtWindow::setCursor(CursorShape shape) { client_->setCursor(qtCursor(shape)); }

void QtWindow::enableMenuItem(int id, bool enabled) {
  const auto range = menuActions_.equal_range(id);
  for (auto it = range.first; it != range.second; ++it) it->second->setEnabled(enabled);
}

QAction* QtWindow::childMenuItemFor(const QKeyEvent& event) const {
  if (childMenu_ == nullptr || !childMenu_->isVisible()) return nullptr;
  if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return nullptr;
  const int key = event.key();
  if (!((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)))
    return nullptr;
  for (QAction* action : childMenu_->actions()) {
    if (!action->isEnabled() || !action->isVisible()) continue;
    const QString text = action->text();
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    if (at >= 0 && at + 1 < text.size() && text.at(at + 1).toUpper().unicode() == key)
      return action;
  }
  return nullptr;
}

void QtWindow::setMenu(std::string_view menuName) {
  QMenuBar* bar = nullptr;
  if (auto* main = qobject_cast<QMainWindow*>(frame_.data())) {
    bar = main->menuBar();
  } else if (childCaption_ != nullptr) {
    if (childMenu_ == nullptr) {
      childMenu_ = new QMenuBar(childCaption_->parentWidget());
      childCaption_->parentWidget()->layout()->addWidget(childMenu_);
    }
    bar = childMenu_;
  }
  if (bar == nullptr) return;
  // clear() takes the entries away but keeps the items, pop-up menus and corner bar the bar
  // owns: they go with the menu they belonged to, or every change of menu would keep another
  // set.
  QList<QObject*> former;
  for (QObject* child : bar->children()) {
    if (child->objectName().startsWith(QLatin1String("qt_"))) continue;  // the bar's own parts
    auto* action = qobject_cast<QAction*>(child);
    if ((action != nullptr && bar->actions().contains(action)) ||
        qobject_cast<QMenu*>(child) != nullptr || qobject_cast<QMenuBar*>(child) != nullptr)
      former.append(child);
  }
  bar->setCornerWidget(nullptr, Qt::TopRightCorner);
  bar->clear();
  menuActions_.clear();
  // Later: the change may come from a command of one of those menus.
  for (QObject* child : former) child->deleteLater();
  const Menu* menu = menuName.empty() ? nullptr : resources_.findMenu(menuName);
  if (menu != nullptr) buildMenu(bar, *menu);
  bar->setVisible(menu != nullptr);
}

void QtWindow::endModal(int result) {
  modalEnded_ = true;
  modalResult_ = result;
  if (modalLoop_ != nullptr) modalLoop_->quit();
}

void QtWindow::requestClose() {
  if (frame_) frame_->close();
}

// ---------------------------------------------------------------- QtEditControl

// Keys that only prepare the next one (Shift before a capital, a dead key before an accented
// letter, a lock): they neither type nor move, so they do not end a run of typing.
static bool preparesNextKey(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch:
    case Qt::Key_Multi_key:
      return true;
    default:
      return key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay;
  }
}

// Marks where the edits of the statement text begin: typing goes on as one edit until a key
// that moves, a click, a command (its menu or dialog takes the keyboard away) or another kind
// of edit; the undo key undoes one edit, as Deshacer does.
class EditUndoWatch final : public QObject {
 public:
  EditUndoWatch(QtEditControl& control, QObject* parent) : QObject(parent), control_(control) {}

  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->matches(QKeySequence::Undo)) {
        control_.undo();
        return true;
      }
      if (key->matches(QKeySequence::Redo)) return true;  // one level: undo again restores
      if (key->matches(QKeySequence::Paste)) {  // the key pastes as Edición > Pegar does
        control_.paste();
        return true;
      }
      if (preparesNextKey(key->key())) return QObject::eventFilter(object, event);
      const QString text = key->text();
      const bool typed = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
                         key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                         key->key() == Qt::Key_Tab ||
                         (!text.isEmpty() && text.at(0).isPrint() &&
                          !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
      if (!typed || !control_.typing_) control_.editStarts_ = true;
      control_.typing_ = typed;
    } else if (event->type() == QEvent::InputMethod) {
      // Composed text (an accented letter) typed in the run goes on with it.
      const auto* input = static_cast<QInputMethodEvent*>(event);
      if (!input->commitString().isEmpty()) {
        if (!control_.typing_ || input->replacementLength() != 0) control_.editStarts_ = true;
        control_.typing_ = input->replacementLength() == 0;
      }
    } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Drop ||
               event->type() == QEvent::FocusOut) {
      control_.startEdit();
    }
    return QObject::eventFilter(object, event);
  }

 private:
  QtEditControl& control_;
};

QtEditControl::QtEditControl(QWidget* parent, int id) : edit_(new PlainTextEdit(parent)) {
  // The widget's own undo keeps every step back to the first; the statement text keeps one.
  edit_->setUndoRedoEnabled(false);
  watch_ = new EditUndoWatch(*this, edit_);
  edit_->installEventFilter(watch_);
  edit_->viewport()->installEventFilter(watch_);
  QObject::connect(edit_->document(), &QTextDocument::contentsChanged, watch_,
                   [this] { textChanged(); });
  edit_->setObjectName(QString("control%1").arg(id));
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit_->setFont(fixedFont());
  edit_->setFrameShape(QFrame::NoFrame);
  edit_->show();
}

QtEditControl::~QtEditControl() {
  if (edit_) delete watch_;  // no edit is watched while the widget goes
  delete edit_.data();
}

WindowHandle QtEditControl::handle() const {
  return reinterpret_cast<WindowHandle>(static_cast<QWidget*>(edit_.data()));
}

void QtEditControl::setText(std::string_view text) {
  startEdit();
  edit_->setPlainText(toQString(text));
}

void QtEditControl::textChanged() {
  if (restoring_ || edit_.isNull()) return;
  const QString now = edit_->toPlainText();
  if (now == after_) return;
  if (editStarts_) {
    before_ = after_;
    canUndo_ = true;
    editStarts_ = false;
  }
  after_ = now;
}

std::string QtEditControl::text() const { return toUtf8(edit_->toPlainText()); }

void QtEditControl::selection(int& start, int& end) const {
  const QTextCursor cursor = edit_->textCursor();
  const QString all = edit_->toPlainText();
  // Positions in code points, as the interface counts them.
  start = static_cast<int>(all.left(cursor.selectionStart()).toUcs4().size());
  end = static_cast<int>(all.left(cursor.selectionEnd()).toUcs4().size());
}

void QtEditControl::setSelection(int start, int end) {
  const QString all = edit_->toPlainText();
  const auto units = [&all](int points) {
    if (points < 0) return static_cast<int>(all.size());
    qsizetype i = 0;
    for (int seen = 0; i < all.size() && seen < points; ++seen)
      i += all[i].isHighSurrogate() ? 2 : 1;
    return static_cast<int>(std::min(i, all.size()));
  };
  QTextCursor cursor = edit_->textCursor();
  cursor.setPosition(units(start));
  cursor.setPosition(units(end), QTextCursor::KeepAnchor);
  edit_->setTextCursor(cursor);
}

std::string QtEditControl::selectedText() const {
  QString text = edit_->textCursor().selectedText();
  text.replace(QChar::ParagraphSeparator, '\n');
  text.replace(QChar::LineSeparator, '\n');
  return toUtf8(text);
}

void QtEditControl::replaceSelection(std::string_view text) {
  startEdit();
  edit_->textCursor().insertText(toQString(text));
  startEdit();
}

// Puts back the text before the last edit; undone again, the edit comes back. The caret goes
// where the two texts begin to differ.
void QtEditControl::undo() {
  if (!canUndo_) return;
  qsizetype same = 0;
  while (same < before_.size() && same < after_.size() && before_[same] == after_[same]) ++same;
  restoring_ = true;
  edit_->setPlainText(before_);
  restoring_ = false;
  std::swap(before_, after_);
  QTextCursor cursor = edit_->textCursor();
  cursor.setPosition(static_cast<int>(std::min(same, after_.size())));
  edit_->setTextCursor(cursor);
  startEdit();
}

void QtEditControl::cut() {
  startEdit();
  edit_->cut();
  startEdit();
}
void QtEditControl::copy() { edit_->copy(); }
void QtEditControl::paste() {
  const QClipboard* board = QGuiApplication::clipboard();
  const QString text = board != nullptr
                           ? PlainTextEdit::incomingText(board->mimeData(QClipboard::Clipboard))
                           : QString();
  if (text.isEmpty()) return;  // nothing to paste: the text stays as it is
  startEdit();
  edit_->textCursor().insertText(text);
  edit_->ensureCursorVisible();
  startEdit();
}

void QtEditControl::move(const Rect& place) {
  edit_->setGeometry(place.left, place.top, place.right - place.left, place.bottom - place.top);
}

void QtEditControl::show(bool visible) { edit_->setVisible(visible); }

bool QtEditControl::isVisible() const { return edit_->isVisible(); }

void QtEditControl::setFocus() { edit_->setFocus(); }

}  // namespace tarsil
