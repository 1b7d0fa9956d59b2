#include "platform/qt/qt_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>
#include <QStyle>
#include <QTextCursor>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

#include "platform/qt/plain_text_edit.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_menu.h"

namespace tarsil {
namespace {

QString toQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toUtf8(const QString& text) { return text.toUtf8().toStdString(); }

// A static's text as shown: "&&" is one "&", a single "&" only marks a letter.
QString labelText(std::string_view text) {
  QString shown;
  const QString source = toQString(text);
  for (qsizetype i = 0; i < source.size(); ++i) {
    if (source[i] == '&' && i + 1 < source.size()) ++i;
    shown += source[i];
  }
  return shown;
}

Qt::Alignment alignmentOf(const ControlTemplate& spec) {
  if (spec.has(kStyleCentre)) return Qt::AlignHCenter | Qt::AlignTop;
  if (spec.has(kStyleRight)) return Qt::AlignRight | Qt::AlignTop;
  return Qt::AlignLeft | Qt::AlignTop;
}

// A fixed-font text is laid out in columns by its blanks: its lines are shown as written,
// never wrapped. A smaller font (down to a readable size) makes them fit their place; what
// still does not fit scrolls.
QWidget* fixedText(QLabel* label, QWidget* parent, QSize place) {
  label->setWordWrap(false);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont font = label->font();
  constexpr double kSmallestPointSize = 7.5;
  while ((label->sizeHint().width() > place.width() ||
          label->sizeHint().height() > place.height()) &&
         font.pointSizeF() - 0.5 >= kSmallestPointSize) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
  }
  if (label->sizeHint().width() <= place.width() && label->sizeHint().height() <= place.height())
    return label;
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setBackgroundRole(QPalette::Window);
  scroll->setWidget(label);
  scroll->setWidgetResizable(false);
  scroll->setFocusPolicy(Qt::NoFocus);  // a static text takes no keyboard stop
  label->adjustSize();
  return scroll;
}

// The widget holding a control's text: a scrolled fixed text's label, else the control.
QWidget* textWidget(QWidget* control) {
  if (auto* scroll = qobject_cast<QScrollArea*>(control)) return scroll->widget();
  return control;
}

}  // namespace

QtDialog::QtDialog(QWidget* parent, const DialogTemplate& dialogTemplate,
                   DialogProcedure& procedure, const ResourceSet& resources)
    : QDialog(parent), template_(dialogTemplate), procedure_(procedure), resources_(resources) {
  setWindowTitle(toQString(dialogTemplate.caption));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  build();
}

// Dialog units: a quarter of the average width of the font's letters, an eighth of its
// height. The average is measured over the letters themselves, as the templates were sized
// by them: a font's own declared average width can be much smaller than its letters (9-point
// DejaVu Sans declares 6 pixels, its letters average 7.4), which wraps and cuts every text.
double QtDialog::averageLetterWidth(const QFont& font) {
  static const QString letters =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return QFontMetricsF(font).horizontalAdvance(letters) / letters.size();
}

int QtDialog::horizontalPixels(int units) const {
  return static_cast<int>(std::lround(units * averageLetterWidth(font()) / 4.0));
}

int QtDialog::verticalPixels(int units) const {
  return static_cast<int>(std::lround(units * QFontMetrics(font()).height() / 8.0));
}

void QtDialog::build() {
  const auto px = [this](int units) { return horizontalPixels(units); };
  const auto py = [this](int units) { return verticalPixels(units); };
  if (!template_.menuName.empty())
    if (const Menu* menu = resources_.findMenu(template_.menuName)) {
      auto* bar = new QMenuBar(this);
      fillMenuBar(bar, *menu, [this](int id) { send(id, Notification::kClicked); }, menuActions_);
      menuBarHeight_ = bar->sizeHint().height();
      bar->setGeometry(0, 0, px(template_.width), menuBarHeight_);
    }
  setFixedSize(px(template_.width), py(template_.height) + menuBarHeight_);

  QButtonGroup* group = nullptr;
  bool previousRadio = false;
  for (const auto& spec : template_.controls) {
    QWidget* widget = makeControl(spec);
    const QRect place(px(spec.x), py(spec.y) + menuBarHeight_, px(spec.width), py(spec.height));
    if (spec.has(kStyleFixedFont)) widget->setFont(fixedFont());
    if (auto* label = qobject_cast<QLabel*>(widget);
        label != nullptr && spec.has(kStyleFixedFont) && spec.kind == ControlKind::kStatic)
      widget = fixedText(label, this, place.size());
    widget->setGeometry(place);
    if (spec.kind == ControlKind::kGroupBox) widget->lower();
    if (spec.has(kStyleDisabled)) widget->setEnabled(false);
    if (spec.has(kStyleHidden)) widget->hide();
    Control control{spec, widget, nullptr};
    if (spec.kind == ControlKind::kRadioButton) {
      if (!previousRadio || spec.has(kStyleGroup) || group == nullptr) {
        group = new QButtonGroup(this);
        group->setExclusive(true);
      }
      group->addButton(static_cast<QRadioButton*>(widget));
      control.radioGroup = group;
    }
    previousRadio = spec.kind == ControlKind::kRadioButton;
    laidOut_.push_back(control);
    if (spec.id != kIdStatic) controls_.emplace(spec.id, control);
  }
}

QWidget* QtDialog::makeControl(const ControlTemplate& spec) {
  const int id = spec.id;
  switch (spec.kind) {
    case ControlKind::kStatic: {
      auto* label = new QLabel(labelText(spec.text), this);
      label->setTextFormat(Qt::PlainText);  // a name set into it shows as written
      label->setWordWrap(true);
      label->setAlignment(alignmentOf(spec));
      return label;
    }
    case ControlKind::kIcon: {
      auto* label = new QLabel(this);
      label->setPixmap(QPixmap::fromImage(resourceBitmap(resources_, "ICON_1")));
      label->setAlignment(Qt::AlignCenter);
      return label;
    }
    case ControlKind::kGroupBox:
      return new QGroupBox(labelText(spec.text), this);
    case ControlKind::kEdit:
    case ControlKind::kUpperCaseEdit: {
      auto* edit = new QLineEdit(toQString(spec.text), this);
      edit->setReadOnly(spec.has(kStyleReadOnly));
      if (spec.has(kStyleRight)) edit->setAlignment(Qt::AlignRight);
      const bool upper = spec.upperCase();
      connect(edit, &QLineEdit::textEdited, this, [this, edit, id, upper](const QString& text) {
        if (upper && text != text.toUpper()) {
          const int cursor = edit->cursorPosition();
          edit->setText(text.toUpper());
          edit->setCursorPosition(cursor);
        }
        send(id, Notification::kTextChanged);
      });
      edit->installEventFilter(this);
      editIds_[edit] = id;
      return edit;
    }
    case ControlKind::kMultiLineEdit: {
      auto* edit = new PlainTextEdit(toQString(spec.text), this);
      edit->setTabChangesFocus(true);  // Tab moves on, as in every dialog edit
      edit->setReadOnly(spec.has(kStyleReadOnly));
      edit->setLineWrapMode(QPlainTextEdit::NoWrap);
      const bool upper = spec.upperCase();
      connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, id, upper] {
        if (upper) {
          const QString text = edit->toPlainText();
          if (text != text.toUpper()) {
            QTextCursor cursor = edit->textCursor();
            const int position = cursor.position();
            const QSignalBlocker blocker(edit);
            edit->setPlainText(text.toUpper());
            cursor = edit->textCursor();
            cursor.setPosition(std::min(position, static_cast<int>(text.toUpper().size())));
            edit->setTextCursor(cursor);
          }
        }
        send(id, Notification::kTextChanged);
      });
      edit->installEventFilter(this);
      editIds_[edit] = id;
      return edit;
    }
    case ControlKind::kListBox: {
      auto* list = new QListWidget(this);
      list->setSortingEnabled(spec.has(kStyleSorted));
      list->setSelectionMode(spec.has(kStyleMultiSelect) ? QAbstractItemView::MultiSelection
                                                         : QAbstractItemView::SingleSelection);
      if (spec.has(kStyleNotify)) {
        connect(list, &QListWidget::itemSelectionChanged, this,
                [this, id] { send(id, Notification::kSelectionChanged); });
        connect(list, &QListWidget::itemDoubleClicked, this,
                [this, id] { send(id, Notification::kDoubleClicked); });
      }
      return list;
    }
    case ControlKind::kComboBox: {
      auto* combo = new QComboBox(this);
      combo->setEditable(spec.has(kStyleEditable));
      combo->setInsertPolicy(QComboBox::NoInsert);
      connect(combo, &QComboBox::activated, this,
              [this, id] { send(id, Notification::kSelectionChanged); });
      if (combo->lineEdit() != nullptr)
        connect(combo->lineEdit(), &QLineEdit::textEdited, this,
                [this, id] { send(id, Notification::kTextChanged); });
      return combo;
    }
    case ControlKind::kCheckBox: {
      auto* check = new QCheckBox(toQString(spec.text), this);
      check->setChecked(spec.has(kStyleChecked));
      connect(check, &QCheckBox::clicked, this, [this, id] { send(id, Notification::kClicked); });
      return check;
    }
    case ControlKind::kRadioButton: {
      auto* radio = new QRadioButton(toQString(spec.text), this);
      radio->setChecked(spec.has(kStyleChecked));
      connect(radio, &QRadioButton::clicked, this, [this, id] { send(id, Notification::kClicked); });
      return radio;
    }
    case ControlKind::kPushButton: {
      auto* button = new QPushButton(toQString(spec.text), this);
      button->setAutoDefault(false);
      if (spec.has(kStyleDefault)) {
        button->setDefault(true);
        hasDefaultButton_ = true;
      }
      connect(button, &QPushButton::clicked, this, [this, id] { send(id, Notification::kClicked); });
      return button;
    }
  }
  return new QWidget(this);
}

int QtDialog::run() {
  procedure_.onInit(*this);
  if (ended_) return result_;
  exec();
  return ended_ ? result_ : kIdCancel;
}

QWidget* QtDialog::control(int id) const {
  const Control* c = find(id);
  return c != nullptr ? c->widget : nullptr;
}

std::vector<std::string> QtDialog::cutTexts() const {
  std::vector<std::string> faults;
  const auto name = [](const Control& c) {
    const std::string kind = c.spec.kind == ControlKind::kGroupBox ? "frame" : "static";
    return (c.spec.id == kIdStatic ? kind : std::to_string(c.spec.id)) +
           " \"" + c.spec.text + "\"";
  };
  const auto sizeText = [](QSize s) {
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
  };
  // The rectangle, in dialog coordinates, that each control's text and mark take.
  std::vector<QRect> ink(laidOut_.size());
  std::vector<std::pair<std::size_t, QRect>> frames;  // each group box and its inside
  for (std::size_t i = 0; i < laidOut_.size(); ++i) {
    const Control& c = laidOut_[i];
    QWidget* widget = c.widget;
    const QRect place = widget->geometry();
    const QFontMetrics metrics(textWidget(widget)->font());
    QSize needed;
    if (auto* scroll = qobject_cast<QScrollArea*>(widget)) {
      needed = scroll->widget()->sizeHint();
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (label->text().isEmpty()) continue;
      const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
      needed = metrics.boundingRect(QRect(0, 0, place.width(), 100000), flags, label->text())
                   .size();
    } else if (qobject_cast<QCheckBox*>(widget) != nullptr ||
               qobject_cast<QRadioButton*>(widget) != nullptr) {
      if (c.spec.text.empty() || c.spec.text == " ") continue;
      const int mark = widget->style()->pixelMetric(
          qobject_cast<QCheckBox*>(widget) != nullptr ? QStyle::PM_IndicatorHeight
                                                      : QStyle::PM_ExclusiveIndicatorHeight,
          nullptr, widget);
      needed = QSize(widget->sizeHint().width(), std::max(metrics.height(), mark));
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      QStyleOptionButton option;
      option.initFrom(button);
      option.rect = QRect(QPoint(), place.size());
      const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents,
                                                             &option, button);
      const int text = metrics.horizontalAdvance(labelText(c.spec.text));
      if (text > contents.width() || metrics.height() > contents.height())
        faults.push_back(name(c) + ": needs " + sizeText(QSize(text, metrics.height())) +
                         ", has " + sizeText(contents.size()));
      continue;
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      const int text = metrics.horizontalAdvance(group->title());
      if (text + metrics.averageCharWidth() > place.width())
        faults.push_back(name(c) + ": needs " + std::to_string(text) + " wide, has " +
                         std::to_string(place.width()));
      ink[i] = QRect(place.topLeft(), QSize(text, metrics.height()));
      // What stands inside the frame must clear its lines.
      QStyleOptionGroupBox option;
      option.initFrom(group);
      option.rect = QRect(QPoint(), place.size());
      option.text = group->title();
      option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
      const QRect frame = group->style()
                              ->subControlRect(QStyle::CC_GroupBox, &option,
                                               QStyle::SC_GroupBoxContents, group)
                              .translated(place.topLeft());
      frames.emplace_back(i, frame);
      continue;
    } else {
      continue;
    }
    if (needed.width() > place.width() || needed.height() > place.height())
      faults.push_back(name(c) + ": needs " + sizeText(needed) + ", has " +
                       sizeText(place.size()));
    QRect drawn(place.topLeft(), needed.boundedTo(place.size()));
    if (c.spec.has(kStyleRight)) drawn.moveRight(place.right());
    if (c.spec.kind == ControlKind::kCheckBox || c.spec.kind == ControlKind::kRadioButton)
      drawn.moveTop(place.top() + (place.height() - drawn.height()) / 2);  // drawn centred
    ink[i] = drawn;
  }
  for (const auto& [g, frame] : frames)
    for (std::size_t i = 0; i < laidOut_.size(); ++i) {
      if (ink[i].isEmpty() || i == g ||
          !laidOut_[g].widget->geometry().contains(ink[i].center()))
        continue;
      if (ink[i].top() < frame.top() || ink[i].bottom() > frame.bottom())
        faults.push_back(name(laidOut_[i]) + ": stands on the lines of " + name(laidOut_[g]));
    }
  // A text must not run into a neighbour, nor into the caption of the frame around it.
  for (std::size_t i = 0; i < laidOut_.size(); ++i) {
    if (ink[i].isEmpty() || laidOut_[i].spec.kind == ControlKind::kGroupBox) continue;
    for (std::size_t k = 0; k < laidOut_.size(); ++k) {
      if (k == i) continue;
      const Control& other = laidOut_[k];
      const QRect area = other.spec.kind == ControlKind::kGroupBox
                             ? ink[k]
                             : (ink[k].isEmpty() ? other.widget->geometry() : ink[k]);
      if (other.spec.has(kStyleHidden) != laidOut_[i].spec.has(kStyleHidden)) continue;
      if (area.intersects(ink[i]))
        faults.push_back(name(laidOut_[i]) + ": runs into " + name(other));
    }
  }
  return faults;
}

const QtDialog::Control* QtDialog::find(int id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : &it->second;
}

void QtDialog::send(int id, Notification notification) {
  if (ended_) return;
  procedure_.onCommand(*this, id, notification);
}

void QtDialog::reject() { send(kIdCancel, Notification::kClicked); }

void QtDialog::pressDefault() {
  for (const Control& c : laidOut_)
    if (auto* button = qobject_cast<QPushButton*>(c.widget);
        button != nullptr && button->isDefault()) {
      if (button->isEnabled() && button->isVisible()) button->click();
      return;
    }
  send(kIdOk, Notification::kClicked);
}

void QtDialog::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && !hasDefaultButton_ && event->modifiers() == Qt::NoModifier) {
    send(kIdOk, Notification::kClicked);
    return;
  }
  QDialog::keyPressEvent(event);
}

// Tab enters a radio group on its checked button and leaves the group at the next Tab, as
// a group of options is one stop of the keyboard; the arrows move inside it.
bool QtDialog::focusNextPrevChild(bool next) {
  const auto groupOf = [this](QWidget* widget) -> QButtonGroup* {
    for (const auto& [id, control] : controls_)
      if (control.widget == widget) return control.radioGroup;
    return nullptr;
  };
  QButtonGroup* from = groupOf(focusWidget());
  for (std::size_t stop = 0; stop <= controls_.size(); ++stop) {
    if (!QDialog::focusNextPrevChild(next)) return false;
    QButtonGroup* group = groupOf(focusWidget());
    if (group == nullptr) return true;
    if (group == from) continue;
    QAbstractButton* checked = group->checkedButton();
    if (checked != nullptr && checked->isEnabled() && checked->isVisible())
      checked->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  return true;
}

void QtDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  painter.translate(0, menuBarHeight_);  // the procedure draws below the menu bar
  QtCanvas canvas(painter, *this, resources_);
  procedure_.onPaint(*this, canvas);
}

bool QtDialog::eventFilter(QObject* watched, QEvent* event) {
  // Return in a multi-line edit box does what it does in every other edit: it presses the
  // default button (or sends OK); the boxes hold one statement, never a line break.
  if (event->type() == QEvent::KeyPress && qobject_cast<QPlainTextEdit*>(watched) != nullptr &&
      editIds_.contains(watched)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      pressDefault();
      return true;
    }
  }
  if (event->type() == QEvent::FocusIn && editIds_.contains(watched)) {
    // A field gets the keyboard with its text selected, so that what the user types replaces
    // what the dialog filled in (as Tab gives it in every edit): at the dialog's opening,
    // when the procedure or a key moves the focus there. A click puts the caret where it
    // lands, and the focus given back after a box or a menu keeps the user's place.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    const bool opening = reason == Qt::ActiveWindowFocusReason && !editFocused_;
    const bool selecting = opening || (reason != Qt::MouseFocusReason &&
                                       reason != Qt::ActiveWindowFocusReason &&
                                       reason != Qt::PopupFocusReason &&
                                       reason != Qt::MenuBarFocusReason);
    editFocused_ = true;
    if (selecting) {
      if (auto* edit = qobject_cast<QLineEdit*>(watched); edit != nullptr && !edit->isReadOnly())
        edit->selectAll();
      else if (auto* multi = qobject_cast<QPlainTextEdit*>(watched);
               multi != nullptr && !multi->isReadOnly())
        multi->selectAll();
    }
  }
  if (event->type() == QEvent::FocusOut && !ended_) {
    const auto it = editIds_.find(watched);
    if (it != editIds_.end()) send(it->second, Notification::kFocusLost);
  }
  return QDialog::eventFilter(watched, event);
}

WindowHandle QtDialog::handle() const {
  return reinterpret_cast<WindowHandle>(static_cast<const QWidget*>(this));
}

void QtDialog::setCaption(std::string_view caption) { setWindowTitle(toQString(caption)); }

std::string QtDialog::caption() const { return toUtf8(windowTitle()); }

void QtDialog::setText(int id, std::string_view text) {
  const Control* c = find(id);
  if (c == nullptr) return;
  const QSignalBlocker blocker(c->widget);
  const QString string = toQString(text);
  if (auto* label = qobject_cast<QLabel*>(textWidget(c->widget))) {
    label->setText(labelText(text));
    if (c->widget != label) label->adjustSize();
  }
  else if (auto* edit = qobject_cast<QLineEdit*>(c->widget)) edit->setText(string);
  else if (auto* multi = qobject_cast<QPlainTextEdit*>(c->widget)) multi->setPlainText(string);
  else if (auto* button = qobject_cast<QAbstractButton*>(c->widget)) button->setText(string);
  else if (auto* group = qobject_cast<QGroupBox*>(c->widget)) group->setTitle(string);
  else if (auto* combo = qobject_cast<QComboBox*>(c->widget)) {
    if (combo->isEditable()) combo->setEditText(string);
    else combo->setCurrentIndex(combo->findText(string));
  }
}

std::string QtDialog::text(int id) const {
  const Control* c = find(id);
  if (c == nullptr) return {};
  if (auto* label = qobject_cast<QLabel*>(textWidget(c->widget))) return toUtf8(label->text());
  if (auto* edit = qobject_cast<QLineEdit*>(c->widget)) return toUtf8(edit->text());
  if (auto* multi = qobject_cast<QPlainTextEdit*>(c->widget)) return toUtf8(multi->toPlainText());
  if (auto* button = qobject_cast<QAbstractButton*>(c->widget)) return toUtf8(button->text());
  if (auto* group = qobject_cast<QGroupBox*>(c->widget)) return toUtf8(group->title());
  if (auto* combo = qobject_cast<QComboBox*>(c->widget)) return toUtf8(combo->currentText());
  return {};
}

void QtDialog::selectAllText(int id) {
  const Control* c = find(id);
  if (c == nullptr) return;
  if (auto* edit = qobject_cast<QLineEdit*>(c->widget)) edit->selectAll();
  else if (auto* multi = qobject_cast<QPlainTextEdit*>(c->widget)) multi->selectAll();
  else if (auto* combo = qobject_cast<QComboBox*>(c->widget)) {
    if (combo->lineEdit() != nullptr) combo->lineEdit()->selectAll();
  }
}

void QtDialog::setChecked(int id, bool checked) {
  const Control* c = find(id);
  auto* button = c != nullptr ? qobject_cast<QAbstractButton*>(c->widget) : nullptr;
  if (button == nullptr) return;
  const QSignalBlocker blocker(button);
  // An exclusive group refuses to clear its checked button: lift it for the change.
  if (c->radioGroup != nullptr && !checked) c->radioGroup->setExclusive(false);
  button->setChecked(checked);
  if (c->radioGroup != nullptr) c->radioGroup->setExclusive(true);
}

bool QtDialog::isChecked(int id) const {
  const Control* c = find(id);
  auto* button = c != nullptr ? qobject_cast<QAbstractButton*>(c->widget) : nullptr;
  return button != nullptr && button->isChecked();
}

void QtDialog::checkRadio(int first, int last, int id) {
  for (int other = first; other <= last; ++other)
    if (other != id) setChecked(other, false);
  setChecked(id, true);
}

void QtDialog::enable(int id, bool enabled) {
  if (const Control* c = find(id)) c->widget->setEnabled(enabled);
}

bool QtDialog::isEnabled(int id) const {
  const Control* c = find(id);
  return c != nullptr && c->widget->isEnabled();
}

void QtDialog::show(int id, bool visible) {
  if (const Control* c = find(id)) c->widget->setVisible(visible);
}

bool QtDialog::isVisible(int id) const {
  const Control* c = find(id);
  return c != nullptr && !c->widget->isHidden();
}

void QtDialog::setFocus(int id) {
  if (const Control* c = find(id)) c->widget->setFocus();
}

void QtDialog::clearItems(int id) {
  const Control* c = find(id);
  if (c == nullptr) return;
  const QSignalBlocker blocker(c->widget);
  if (auto* list = qobject_cast<QListWidget*>(c->widget)) list->clear();
  else if (auto* combo = qobject_cast<QComboBox*>(c->widget)) combo->clear();
}

int QtDialog::addItem(int id, std::string_view text) {
  const Control* c = find(id);
  if (c == nullptr) return -1;
  const QSignalBlocker blocker(c->widget);
  if (auto* list = qobject_cast<QListWidget*>(c->widget)) {
    auto* item = new QListWidgetItem(toQString(text));
    list->addItem(item);  // sorted lists place it
    return list->row(item);
  }
  if (auto* combo = qobject_cast<QComboBox*>(c->widget)) {
    int index = combo->count();
    if (c->spec.has(kStyleSorted)) {
      const QString string = toQString(text);
      index = 0;
      while (index < combo->count() &&
             QString::compare(combo->itemText(index), string, Qt::CaseInsensitive) <= 0)
        ++index;
    }
    const bool wasEmpty = combo->count() == 0;
    combo->insertItem(index, toQString(text));
    if (wasEmpty && !combo->isEditable()) combo->setCurrentIndex(-1);
    return index;
  }
  return -1;
}

void QtDialog::removeItem(int id, int index) {
  const Control* c = find(id);
  if (c == nullptr) return;
  const QSignalBlocker blocker(c->widget);
  if (auto* list = qobject_cast<QListWidget*>(c->widget)) {
    if (index >= 0 && index < list->count()) delete list->takeItem(index);
  } else if (auto* combo = qobject_cast<QComboBox*>(c->widget)) {
    if (index >= 0 && index < combo->count()) combo->removeItem(index);
  }
}

int QtDialog::itemCount(int id) const {
  const Control* c = find(id);
  if (c == nullptr) return 0;
  if (auto* list = qobject_cast<QListWidget*>(c->widget)) return list->count();
  if (auto* combo = qobject_cast<QComboBox*>(c->widget)) return combo->count();
  return 0;
}

std::string QtDialog::itemText(int id, int index) const {
  const Control* c = find(id);
  if (c == nullptr) return {};
  if (auto* list = qobject_cast<QListWidget*>(c->widget)) {
    if (index >= 0 && index < list->count()) return toUtf8(list->item(index)->text());
  } else if (auto* combo = qobject_cast<QComboBox*>(c->widget)) {
    if (index >= 0 && index < combo->count()) return toUtf8(combo->itemText(index));
  }
  return {};
}

void QtDialog::selectItem(int id, int index) {
  const Control* c = find(id);
  if (c == nullptr) return;
  const QSignalBlocker blocker(c->widget);
  if (auto* list = qobject_cast<QListWidget*>(c->widget)) {
    if (!c->spec.has(kStyleMultiSelect)) list->clearSelection();
    if (index >= 0 && index < list->count()) {
      list->setCurrentRow(index, QItemSelectionModel::Select);
      list->scrollToItem(list->item(index));
    } else {
      list->setCurrentRow(-1);
    }
  } else if (auto* combo = qobject_cast<QComboBox*>(c->widget)) {
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
  }
}

int QtDialog::selectedIndex(int id) const {
  const Control* c = find(id);
  if (c == nullptr) return -1;
  if (auto* list = qobject_cast<QListWidget*>(c->widget)) {
    const int row = list->currentRow();
    return row >= 0 && list->item(row)->isSelected() ? row : -1;
  }
  if (auto* combo = qobject_cast<QComboBox*>(c->widget)) return combo->currentIndex();
  return -1;
}

void QtDialog::setItemSelected(int id, int index, bool selected) {
  const Control* c = find(id);
  auto* list = c != nullptr ? qobject_cast<QListWidget*>(c->widget) : nullptr;
  if (list == nullptr || index < 0 || index >= list->count()) return;
  const QSignalBlocker blocker(list);
  list->item(index)->setSelected(selected);
}

bool QtDialog::isItemSelected(int id, int index) const {
  const Control* c = find(id);
  auto* list = c != nullptr ? qobject_cast<QListWidget*>(c->widget) : nullptr;
  return list != nullptr && index >= 0 && index < list->count() && list->item(index)->isSelected();
}

void QtDialog::endDialog(int result) {
  if (ended_) return;
  ended_ = true;
  result_ = result;
  if (QDialog::isVisible()) QDialog::done(result);
}

}  // namespace tarsil
