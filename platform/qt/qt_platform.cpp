#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPixmapCache>
#include <QPrinter>
#include <QPrinterInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>
#include <algorithm>
#include <map>

#include "platform/qt/modal_focus.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_dialog.h"
#include "platform/qt/qt_window.h"

namespace tarsil {
namespace {

QString toQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QMessageBox::Icon iconOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kNone: return QMessageBox::NoIcon;
    case MessageIcon::kInformation: return QMessageBox::Information;
    case MessageIcon::kQuestion: return QMessageBox::Question;
    case MessageIcon::kWarning: return QMessageBox::Warning;
    case MessageIcon::kError:
    case MessageIcon::kStop: return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}

// A printer device on the default printer: one QPrinter, one QPainter over the document.
class QtPrinterDevice final : public PrinterDevice {
 public:
  QtPrinterDevice(const QPrinterInfo& info, const ResourceSet& resources)
      : printer_(info, QPrinter::HighResolution), resources_(resources) {}
  ~QtPrinterDevice() override {
    if (painter_.isActive()) {
      printer_.abort();
      painter_.end();
    }
  }

  bool startDocument(std::string_view name) override {
    if (painter_.isActive()) return false;
    printer_.setDocName(toQString(name));
    pages_ = 0;
    return true;
  }
  bool startPage() override {
    if (pageOpen_) return false;
    if (pages_ == 0) {
      if (!painter_.begin(&printer_)) return false;
    } else if (!printer_.newPage()) {
      return false;
    }
    canvas_ = std::make_unique<QtCanvas>(painter_, printer_, resources_);
    pageOpen_ = true;
    ++pages_;
    return true;
  }
  bool endPage() override {
    if (!pageOpen_) return false;
    pageOpen_ = false;
    return true;
  }
  bool endDocument() override {
    if (!painter_.isActive()) return pages_ == 0;
    canvas_.reset();
    return painter_.end();
  }
  void abortDocument() override {
    if (painter_.isActive()) {
      printer_.abort();
      canvas_.reset();
      painter_.end();
    }
    pageOpen_ = false;
  }
  Canvas& canvas() override {
    if (!canvas_) {
      // Drawing outside a page goes nowhere.
      scratch_ = QImage(1, 1, QImage::Format_RGB32);
      scratchPainter_ = std::make_unique<QPainter>(&scratch_);
      canvas_ = std::make_unique<QtCanvas>(*scratchPainter_, scratch_, resources_);
    }
    return *canvas_;
  }
  Size pageSize() const override {
    const QRect page = printer_.pageLayout().paintRectPixels(printer_.resolution());
    return {page.width(), page.height()};
  }
  int dotsPerInchX() const override { return printer_.resolution(); }
  int dotsPerInchY() const override { return printer_.resolution(); }

 private:
  QPrinter printer_;
  QPainter painter_;
  const ResourceSet& resources_;
  std::unique_ptr<QtCanvas> canvas_;
  QImage scratch_;
  std::unique_ptr<QPainter> scratchPainter_;
  int pages_ = 0;
  bool pageOpen_ = false;
};

QString filterText(const FileFilter& filter) {
  // Qt reads the patterns from the last parentheses; both cases match on Linux. The dialog
  // hides those parentheses, so the user reads the description alone.
  const QString pattern = toQString(filter.pattern);
  return toQString(filter.description) + " (" + pattern.toLower() + " " + pattern.toUpper() + ")";
}

// A message box is at least as wide as its caption: the window manager cuts a title that
// does not fit ("R..." for "Resultado"). Room is left for the title bar's buttons.
void fitCaption(QMessageBox& box) {
  QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
  titleFont.setBold(true);
  const int titleBarButtons = 5 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight);
  const int wanted = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) +
                     titleBarButtons;
  auto* layout = qobject_cast<QGridLayout*>(box.layout());
  if (layout == nullptr) return;
  // QMessageBox keeps its own minimum size; a spacer across the layout widens it.
  layout->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                  layout->rowCount(), 0, 1, layout->columnCount());
}

// The program breaks long messages into lines of its own (lists of codes, one line per kind
// of cell left unread). The box is made wide enough to show each of those lines whole, up to
// some 80 characters, so that Qt does not wrap them again and leave a word alone on every
// other line; longer lines still wrap by words to the box's width.
void fitLines(QMessageBox& box) {
  auto* label = box.findChild<QLabel*>("qt_msgbox_label");
  if (label == nullptr) return;
  const QFontMetrics metrics(label->font());
  int widest = 0;
  for (const QString& line : box.text().split('\n'))
    widest = std::max(widest, metrics.horizontalAdvance(line));
  const int most = metrics.averageCharWidth() * 80;
  const QScreen* screen = box.screen();
  const int screenRoom = screen != nullptr ? screen->availableGeometry().width() * 3 / 4 : most;
  const int wanted = std::min({widest + metrics.averageCharWidth(), most, screenRoom});
  label->setMinimumWidth(wanted);
}

// A word longer than a box's line (a path, a long file name) is given places to break, as
// the spaces between words are: after each "/" or "\" in it, and within any piece of it still
// longer than kPiece characters. They are zero-width spaces, so the user reads the same text.
QString withBreaksInLongWords(const QString& text) {
  constexpr int kLongWord = 40;
  constexpr int kPiece = 40;
  constexpr QChar kBreak(0x200B);
  QString out;
  out.reserve(text.size() + text.size() / 8);
  qsizetype at = 0;
  while (at < text.size()) {
    if (text[at].isSpace()) {
      out += text[at++];
      continue;
    }
    qsizetype end = at;
    while (end < text.size() && !text[end].isSpace()) ++end;
    if (end - at <= kLongWord) {
      out += QStringView(text).mid(at, end - at);
      at = end;
      continue;
    }
    int piece = 0;
    for (; at < end; ++at) {
      const QChar c = text[at];
      // Never between the two halves of a character outside the basic plane.
      if (piece >= kPiece && !c.isLowSurrogate()) {
        out += kBreak;
        piece = 0;
      }
      out += c;
      ++piece;
      if ((c == '/' || c == '\\') && at + 1 < end) {
        out += kBreak;
        piece = 0;
      }
    }
  }
  return out;
}

// Every message box shows its text as written: a name that looks like markup ("<b>x</b>")
// is shown as its characters, never drawn bold. The program's own boxes are made so; this
// filter, on the whole application, also catches the boxes Qt makes itself (the file
// dialog's, which name the file the user typed) as they are shown.
class PlainTextMessageBoxes final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* box = qobject_cast<QMessageBox*>(watched)) {
        box->setTextFormat(Qt::PlainText);
        if (auto* more = box->findChild<QLabel*>("qt_msgbox_informativelabel"))
          more->setTextFormat(Qt::PlainText);
      }
    }
    return false;
  }
};

// The file dialog's type and date columns in Spanish: Qt writes them from the system's
// locale and its own English words ("Folder", "14 Dec 2026").
class SpanishFileColumns final : public QIdentityProxyModel {
 public:
  explicit SpanishFileColumns(QIcon& blank) : blank_(blank) {}
  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files == nullptr || role != Qt::DisplayRole || !index.isValid())
      return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    if (index.column() == 2) {
      if (files->isDir(source)) return QStringLiteral("Carpeta");
      const QString suffix = files->fileInfo(source).suffix();
      return suffix.isEmpty() ? QStringLiteral("Archivo") : "Archivo " + suffix.toUpper();
    }
    if (index.column() == 3)
      return QLocale().toString(files->lastModified(source), "dd/MM/yyyy HH:mm");
    return QIdentityProxyModel::data(index, role);
  }
  // The name column's header holds a blank image the width of an icon, so that its title
  // stands over the names; made once, as an icon, so that each repaint draws the same one.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DecorationRole || section != 0 || orientation != Qt::Horizontal)
      return QIdentityProxyModel::headerData(section, orientation, role);
    const QVariant blank = QIdentityProxyModel::headerData(section, orientation, role);
    if (blank.typeId() != QMetaType::QImage) return blank;
    if (blank_.isNull()) blank_ = QIcon(QPixmap::fromImage(blank.value<QImage>()));
    return blank_;
  }

 private:
  QIcon& blank_;
};

// The detail view's size, type and date columns show whole; the name takes the rest.
void showColumnsWhole(QFileDialog& dialog) {
  dialog.resize(std::max(dialog.width(), 780), std::max(dialog.height(), 460));
  auto* view = dialog.findChild<QTreeView*>("treeView");
  if (view == nullptr) return;
  QHeaderView* header = view->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int column = 1; column < header->count(); ++column)
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

}  // namespace

// The icons of every file dialog, made once for the program's run. Qt keeps the pixmaps it
// draws an icon with in its pixmap cache under the icon's identity; a dialog built with icons
// of its own (its file icon provider, tool buttons, buttons, the header's blank) would leave
// those pixmaps behind, unreachable, each time it is shown, some 20 KB a dialog. With one set
// of icons a dialog draws from what the previous ones drew.
class FileDialogIcons {
 public:
  QIcon& headerBlank() { return headerBlank_; }
  void give(QFileDialog& dialog) {
    dialog.setIconProvider(&files_);
    static constexpr struct {
      const char* button;
      QStyle::StandardPixmap icon;
    } kButtons[] = {{"backButton", QStyle::SP_ArrowBack},
                    {"forwardButton", QStyle::SP_ArrowForward},
                    {"toParentButton", QStyle::SP_FileDialogToParent},
                    {"newFolderButton", QStyle::SP_FileDialogNewFolder},
                    {"listModeButton", QStyle::SP_FileDialogListView},
                    {"detailModeButton", QStyle::SP_FileDialogDetailedView}};
    for (const auto& [button, icon] : kButtons) {
      auto* tool = dialog.findChild<QToolButton*>(button);
      if (tool == nullptr) continue;
      tool->setIcon(shared(dialog, icon));
    }
    if (auto* box = dialog.findChild<QDialogButtonBox*>("buttonBox")) {
      for (QAbstractButton* button : box->buttons()) {
        if (button->icon().isNull()) continue;  // the style shows none
        QStyle::StandardPixmap icon;
        switch (box->standardButton(button)) {
          case QDialogButtonBox::Open: icon = QStyle::SP_DialogOpenButton; break;
          case QDialogButtonBox::Save: icon = QStyle::SP_DialogSaveButton; break;
          case QDialogButtonBox::Cancel: icon = QStyle::SP_DialogCancelButton; break;
          default: continue;
        }
        button->setIcon(shared(dialog, icon));
      }
    }
  }

 private:
  const QIcon& shared(const QFileDialog& dialog, QStyle::StandardPixmap icon) {
    auto [at, made] = buttons_.try_emplace(icon);
    if (made) at->second = dialog.style()->standardIcon(icon, nullptr, &dialog);
    return at->second;
  }

  QFileIconProvider files_;
  QIcon headerBlank_;
  std::map<QStyle::StandardPixmap, QIcon> buttons_;
};

namespace {

// Empties Qt's pixmap cache when it goes out of scope: what a dialog drew with icons that Qt
// made before the shared ones were given (the folder's first entries) can never be asked for
// again. Declared before the dialog, so that it runs once the dialog is destroyed; what the
// rest of the program had cached is drawn again at its next use.
class ForgetDialogPixmaps {
 public:
  ForgetDialogPixmaps() = default;
  ForgetDialogPixmaps(const ForgetDialogPixmaps&) = delete;
  ForgetDialogPixmaps& operator=(const ForgetDialogPixmaps&) = delete;
  ~ForgetDialogPixmaps() { QPixmapCache::clear(); }
};

}  // namespace

QtPlatform::QtPlatform(const ResourceSet& resources) : resources_(resources) {
  QApplication::setQuitOnLastWindowClosed(false);
  // The program speaks Spanish whatever the system's language: Qt's own dialogs and buttons
  // (file dialogs, context menus) too, and dates and sizes in the Spanish form.
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
  translator_ = std::make_unique<QTranslator>();
  if (translator_->load(QLocale(QLocale::Spanish, QLocale::Spain), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(translator_.get());
  else
    translator_.reset();
  plainTextMessageBoxes_ = std::make_unique<PlainTextMessageBoxes>();
  fileDialogIcons_ = std::make_unique<FileDialogIcons>();
  QApplication::instance()->installEventFilter(plainTextMessageBoxes_.get());
  installPlatform(this);
}

QtPlatform::~QtPlatform() {
  installPlatform(nullptr);
  QApplication::instance()->removeEventFilter(plainTextMessageBoxes_.get());
  if (translator_) QApplication::removeTranslator(translator_.get());
}

MessageAnswer QtPlatform::showMessage(WindowHandle owner, std::string_view text,
                                      std::string_view caption, MessageIcon icon,
                                      MessageButtons buttons) {
  const ModalFocus focus(widgetOf(owner));
  QMessageBox box(iconOf(icon), toQString(caption), withBreaksInLongWords(toQString(text)),
                  QMessageBox::NoButton,
                  widgetOf(owner));
  box.setTextFormat(Qt::PlainText);  // names the user gave are shown as they are written
  QPushButton* yes = nullptr;
  QPushButton* no = nullptr;
  QPushButton* ok = nullptr;
  QPushButton* cancel = nullptr;
  switch (buttons) {
    case MessageButtons::kOk: ok = box.addButton("&Aceptar", QMessageBox::AcceptRole); break;
    case MessageButtons::kOkCancel:
      ok = box.addButton("&Aceptar", QMessageBox::AcceptRole);
      cancel = box.addButton("&Cancelar", QMessageBox::RejectRole);
      break;
    case MessageButtons::kYesNo:
    case MessageButtons::kYesNoDefaultNo:
      yes = box.addButton("&Sí", QMessageBox::YesRole);
      no = box.addButton("&No", QMessageBox::NoRole);
      break;
    case MessageButtons::kYesNoCancel:
      yes = box.addButton("&Sí", QMessageBox::YesRole);
      no = box.addButton("&No", QMessageBox::NoRole);
      cancel = box.addButton("&Cancelar", QMessageBox::RejectRole);
      break;
  }
  if (buttons == MessageButtons::kYesNoDefaultNo) box.setDefaultButton(no);
  else box.setDefaultButton(yes != nullptr ? yes : ok);
  if (cancel != nullptr) box.setEscapeButton(cancel);
  else if (no != nullptr) box.setEscapeButton(no);
  fitCaption(box);
  fitLines(box);
  box.exec();
  const auto* clicked = box.clickedButton();
  if (clicked == yes && yes != nullptr) return MessageAnswer::kYes;
  if (clicked == no && no != nullptr) return MessageAnswer::kNo;
  if (clicked == ok && ok != nullptr) return MessageAnswer::kOk;
  if (buttons == MessageButtons::kOk) return MessageAnswer::kOk;
  if (buttons == MessageButtons::kYesNo || buttons == MessageButtons::kYesNoDefaultNo)
    return MessageAnswer::kNo;
  return MessageAnswer::kCancel;
}

void QtPlatform::setCursor(CursorShape shape) {
  if (shape == CursorShape::kArrow) {
    if (hourglass_) QApplication::restoreOverrideCursor();
    hourglass_ = false;
  } else if (shape == CursorShape::kHourglass) {
    if (!hourglass_) QApplication::setOverrideCursor(Qt::WaitCursor);
    hourglass_ = true;
  }
}

void QtPlatform::beep() { QApplication::beep(); }

int QtPlatform::runDialog(WindowHandle owner, int templateId, DialogProcedure& procedure) {
  const DialogTemplate* dialogTemplate = resources_.findDialog(templateId);
  if (dialogTemplate == nullptr) return -1;
  // The hourglass of a command must not hide the dialog's own cursor.
  const bool hourglass = hourglass_;
  if (hourglass) QApplication::restoreOverrideCursor();
  const ModalFocus focus(widgetOf(owner));
  QtDialog dialog(widgetOf(owner), *dialogTemplate, procedure, resources_);
  const int result = dialog.run();
  if (hourglass) QApplication::setOverrideCursor(Qt::WaitCursor);
  return result;
}

std::optional<std::string> QtPlatform::askFileName(WindowHandle owner,
                                                   const FileDialogRequest& request, bool save) {
  const ModalFocus focus(widgetOf(owner));
  const ForgetDialogPixmaps forget;
  QFileDialog dialog(widgetOf(owner));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Any name is taken, and a missing file is said here, in Spanish, whatever Qt's own
  // translations hold.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);  // asked below, in Spanish
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  dialog.setViewMode(QFileDialog::Detail);
  // The dialog takes the model as its child.
  dialog.setProxyModel(new SpanishFileColumns(fileDialogIcons_->headerBlank()));
  fileDialogIcons_->give(dialog);
  QStringList filters;
  for (const auto& filter : request.filters) filters << filterText(filter);
  dialog.setNameFilters(filters);
  // The kind's extension is added below, not by the dialog, so that a name typed without one
  // is known to have had none.
  const QString proposed = toQString(request.proposedName);
  if (!proposed.isEmpty() && !proposed.contains('*') && !proposed.contains('?'))
    dialog.selectFile(proposed);
  showColumnsWhole(dialog);
  while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    QString path = dialog.selectedFiles().constFirst();
    if (!request.defaultExtension.empty()) {
      // A name typed without extension gets the kind's; where a file has it in other letters
      // (ANU.TR2 for "ANU"), that file is the one meant, to open or to replace.
      const QFileInfo typed(path);
      const bool bare = save ? !typed.fileName().contains('.')
                             : typed.suffix().isEmpty() && !path.endsWith('.');
      if (!typed.isDir() && bare && !path.endsWith('/'))
        path = QString::fromStdString(fileWithExtensionCase(
            (path + '.' + toQString(request.defaultExtension)).toStdString()));
    }
    const QFileInfo info(path);
    if (save && request.confirmOverwrite && info.exists() &&
        (!request.replaceable || request.replaceable(path.toStdString()))) {
      if (showMessage(reinterpret_cast<WindowHandle>(static_cast<QWidget*>(&dialog)),
                      (info.fileName() + " ya existe.\n¿Desea reemplazarlo?").toStdString(),
                      "Guardar como", MessageIcon::kWarning,
                      MessageButtons::kYesNo) != MessageAnswer::kYes)
        continue;
    } else if (!save && request.askCreate && !info.exists()) {
      if (showMessage(reinterpret_cast<WindowHandle>(static_cast<QWidget*>(&dialog)),
                      (info.fileName() + "\nEl archivo no existe.\n¿Desea crearlo?").toStdString(),
                      "Abrir", MessageIcon::kQuestion, MessageButtons::kYesNo) != MessageAnswer::kYes)
        continue;
    } else if (!save && !info.exists()) {
      // Nothing to read there: said, and the dialog offers its choice again. A path that
      // leads to no folder is said as the save says it.
      const std::optional<std::string> noFolder = pathLeadsToNoFolder(path.toStdString());
      showMessage(reinterpret_cast<WindowHandle>(static_cast<QWidget*>(&dialog)),
                  noFolder ? *noFolder
                           : (info.fileName() + "\nEl archivo no existe.\nCarpeta: " +
                              QDir::toNativeSeparators(info.absolutePath()))
                                 .toStdString(),
                  "Abrir",
                  MessageIcon::kWarning, MessageButtons::kOk);
      continue;
    }
    return path.toStdString();
  }
  return std::nullopt;
}

std::optional<std::string> QtPlatform::askOpenFileName(WindowHandle owner,
                                                       const FileDialogRequest& request) {
  return askFileName(owner, request, false);
}

std::optional<std::string> QtPlatform::askSaveFileName(WindowHandle owner,
                                                       const FileDialogRequest& request) {
  return askFileName(owner, request, true);
}

std::unique_ptr<PrinterDevice> QtPlatform::openDefaultPrinter() {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return nullptr;
  return std::make_unique<QtPrinterDevice>(info, resources_);
}

std::unique_ptr<Window> QtPlatform::createWindow(const WindowSpec& spec,
                                                 WindowProcedure& procedure, Window* parent) {
  auto window = std::make_unique<QtWindow>(spec, procedure, dynamic_cast<QtWindow*>(parent),
                                           nullptr, resources_);
  procedure.onCreate(*window);
  return window;
}

std::unique_ptr<EditControl> QtPlatform::createEditControl(Window& parent, int id) {
  auto* window = dynamic_cast<QtWindow*>(&parent);
  if (window == nullptr) return nullptr;
  return std::make_unique<QtEditControl>(window->clientWidget(), id);
}

void QtPlatform::setWindowCaption(WindowHandle window, std::string_view caption) {
  if (QWidget* widget = widgetOf(window)) widget->window()->setWindowTitle(toQString(caption));
}

int QtPlatform::runModalWindow(WindowHandle owner, const WindowSpec& spec,
                               WindowProcedure& procedure) {
  WindowSpec modal = spec;
  modal.topLevel = true;
  modal.visible = false;
  const ModalFocus focus(widgetOf(owner));
  QtWindow window(modal, procedure, nullptr, widgetOf(owner), resources_);
  window.frame()->setWindowModality(Qt::ApplicationModal);
  procedure.onCreate(window);
  if (window.modalEnded()) return window.modalResult();
  QEventLoop loop;
  window.setModalLoop(&loop);
  if (spec.visible) window.frame()->show();
  if (!window.modalEnded()) loop.exec();
  window.setModalLoop(nullptr);
  return window.modalResult();
}

int QtPlatform::runMessageLoop() { return QApplication::exec(); }

void QtPlatform::quit(int exitCode) { QApplication::exit(exitCode); }

void QtPlatform::pauseWithoutInput(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace tarsil
