// The Qt platform itself, on the offscreen platform plugin (QT_QPA_PLATFORM=offscreen).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QKeyEvent>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QPixmap>
#include <QAbstractFileIconProvider>
#include <QAbstractButton>
#include <QTreeView>
#include <QWheelEvent>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/common_file_dialog.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_dialog.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_window.h"
#include "resources/embedded.h"

namespace tarsil {
namespace {

QApplication& application() {
  static int argc = 1;
  static char name[] = "qt_offscreen_test";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: Qt's input devices, made by the key and wheel events, must not outlive
  // the application at exit.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

const char* const kScript = R"script(
DIALOG 950 "Prueba" 200 120
  STATIC 10 "&Nombre:" 4 4 40 10
  UPPEREDIT 11 "" 50 4 80 12
  CHECKBOX 12 "Constante" 4 20 60 10
  RADIO 13 "Anual" 4 34 50 10 GROUP CHECKED
  RADIO 14 "Mensual" 4 46 50 10
  LISTBOX 15 "" 60 34 60 50 NOTIFY
  BUTTON 1 "OK" 140 90 40 14 DEFAULT
  BUTTON 2 "Cancelar" 140 104 40 14
END
MENU MENUP
  ITEM "&Decimales" 2007
  ITEM "&Ayuda" 2046
END
MENU MENUR
  ITEM "&Decimales" 2007
  ITEM "&Ayuda" 2046 RIGHT
END
DIALOG 956 "Con ayuda a la derecha" 200 60 MENU MENUR
  BUTTON 1 "OK" 140 40 40 14 DEFAULT
END
DIALOG 951 "Con menú" 200 60 MENU MENUP
  EDIT 11 "" 4 4 80 12
  BUTTON 1 "OK" 140 40 40 14 DEFAULT
END
DIALOG 953 "Ecuación" 200 80
  MULTIEDIT 189 "" 4 4 190 28 UPPER
  EDIT 180 "" 4 36 60 12
  BUTTON 1 "OK" 100 60 40 14 DEFAULT
  BUTTON 2 "Cancela" 150 60 40 14
END
DIALOG 954 "Sin botón por defecto" 200 60
  MULTIEDIT 189 "" 4 4 190 28
END
DIALOG 955 "Textos" 300 120
  STATIC 20 "Primera observación:" 4 4 30 10
  STATIC 21 "Primera observación:" 4 16 72 10
  RADIO 22 "Por defecto (Contin.)" 4 30 60 12 GROUP
  RADIO 23 "– – – – –" 40 30 60 12
  GROUPBOX -1 "Opciones" 150 4 140 50
  RADIO 24 "Resultados" 156 6 100 10 GROUP
  RADIO 25 "Residuos" 156 36 100 10
  BUTTON 26 "<<<< Eliminar" 4 60 30 14
  CHECKBOX 27 "Descendente" 4 80 30 12
  CHECKBOX 28 "Descendente" 4 96 70 12
END
DIALOG 957 "Periodos" 200 80
  EDIT 31 "" 4 4 60 12
  EDIT 32 "" 4 20 60 12
  MULTIEDIT 33 "" 4 36 120 24
  BUTTON 1 "OK" 140 60 40 14 DEFAULT
END
DIALOG 952 "Ayuda" 120 60
  STATIC -1 "Columnas:\n  SER  serie      ESC  escalar" 4 4 112 20 FIXED
  STATIC 20 "Una línea demasiado larga para su sitio, que no se parte en otra, ni con una letra más pequeña" 4 28 60 20 FIXED
  BUTTON 1 "OK" 70 44 40 14 DEFAULT
END
)script";

class QtOffscreen : public ::testing::Test {
 protected:
  QtOffscreen() {
    application();
    resources.parseScript(kScript, "qt_test.txt");
  }
  ResourceSet resources;
};

TEST_F(QtOffscreen, TemplateBecomesADialogWithItsControlsById) {
  QtPlatform platform(resources);
  std::vector<std::string> seen;
  auto init = [](DialogControls& d) {
    d.addItem(15, "PIB");
    d.addItem(15, "RENTA");
    d.setText(11, "X");
  };
  auto command = [&seen](DialogControls& d, int id, Notification n) {
    if (id == 15 && n == Notification::kSelectionChanged) {
      seen.push_back("sel " + d.itemText(15, d.selectedIndex(15)));
      return true;
    }
    if (id == kIdOk) {
      seen.push_back(d.text(11) + (d.isChecked(12) ? " C" : " -") +
                     (d.isChecked(14) ? " M" : " A"));
      d.endDialog(5);
      return true;
    }
    return false;
  };
  LambdaDialogProcedure procedure(init, command);
  const DialogTemplate& dialogTemplate = *resources.findDialog(950);
  QtDialog dialog(nullptr, dialogTemplate, procedure, resources);

  // The size follows the dialog units of the dialog's font: a quarter of the average width
  // of its letters across, an eighth of its height down.
  const QFontMetrics metrics(dialog.font());
  const double letter =
      QFontMetricsF(dialog.font())
          .horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
  EXPECT_NEAR(dialog.width(), 200 * letter / 4, 0.5);
  EXPECT_NEAR(dialog.height(), 120 * metrics.height() / 8.0, 0.5);
  ASSERT_NE(qobject_cast<QLineEdit*>(dialog.control(11)), nullptr);
  EXPECT_EQ(qobject_cast<QLabel*>(dialog.control(10))->text(), "Nombre:");
  EXPECT_NEAR(dialog.control(11)->x(), 50 * letter / 4, 0.5);
  EXPECT_TRUE(qobject_cast<QRadioButton*>(dialog.control(13))->isChecked());

  QTimer::singleShot(0, &dialog, [&dialog] {
    auto* edit = qobject_cast<QLineEdit*>(dialog.control(11));
    edit->setFocus();
    edit->selectAll();
    edit->insert("serie");  // as typed: upper-cased by the control
    emit edit->textEdited(edit->text());
    qobject_cast<QCheckBox*>(dialog.control(12))->click();
    qobject_cast<QRadioButton*>(dialog.control(14))->click();
    auto* list = qobject_cast<QListWidget*>(dialog.control(15));
    list->setCurrentRow(1);
    qobject_cast<QPushButton*>(dialog.control(1))->click();
  });
  EXPECT_EQ(dialog.run(), 5);
  EXPECT_EQ(seen, (std::vector<std::string>{"sel RENTA", "SERIE C M"}));
}

TEST_F(QtOffscreen, CloseBoxAsksTheProcedureAndProgrammaticChangesDoNotNotify) {
  QtPlatform platform(resources);
  int notifications = 0;
  auto init = [](DialogControls& d) {
    d.addItem(15, "A");
    d.selectItem(15, 0);  // the procedure's own change: no notification
    d.checkRadio(13, 14, 14);
  };
  auto command = [&notifications](DialogControls& d, int id, Notification) {
    ++notifications;
    if (id == kIdCancel) d.endDialog(kIdCancel);
    return true;
  };
  LambdaDialogProcedure procedure(init, command);
  QtDialog dialog(nullptr, *resources.findDialog(950), procedure, resources);
  QTimer::singleShot(0, &dialog, [&dialog] {
    EXPECT_TRUE(dialog.isChecked(14));
    EXPECT_FALSE(dialog.isChecked(13));
    dialog.close();
  });
  EXPECT_EQ(dialog.run(), kIdCancel);
  EXPECT_EQ(notifications, 1);
  LambdaDialogProcedure none([](DialogControls&) {},
                             [](DialogControls&, int, Notification) { return false; });
  EXPECT_EQ(platform.runDialog(kNoWindow, 4242, none), -1);
}

TEST_F(QtOffscreen, CanvasPaintsLinesRectanglesAndTextIntoAnImage) {
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    QtCanvas canvas(painter, image, resources);
    canvas.setPen({{255, 0, 0}, 1, PenStyle::kSolid});
    canvas.line(10, 20, 90, 20);
    canvas.setPen({kBlack, 1, PenStyle::kNone});
    canvas.setBrush({{0, 0, 255}, false});
    canvas.rectangle({100, 50, 120, 70});
    canvas.fillRect({150, 10, 160, 20}, {0, 128, 0});
    canvas.setTransparentText(true);
    canvas.textOut(10, 60, "MC");
    EXPECT_GT(canvas.textMetrics().height, 0);
    EXPECT_NEAR(canvas.textWidth("MMMM"), canvas.textWidth("iiii"), 1);  // fixed pitch
    EXPECT_EQ(canvas.size(), (Size{200, 100}));
  }
  EXPECT_EQ(image.pixelColor(50, 20), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(50, 21), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(50, 19), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(110, 60), QColor(0, 0, 255));
  EXPECT_EQ(image.pixelColor(120, 60), QColor(Qt::white));  // right edge excluded
  EXPECT_EQ(image.pixelColor(155, 15), QColor(0, 128, 0));
  int dark = 0;
  for (int y = 60; y < 80; ++y)
    for (int x = 10; x < 40; ++x) dark += image.pixelColor(x, y).lightness() < 128 ? 1 : 0;
  EXPECT_GT(dark, 5);
}

// A dotted or dashed pen keeps on a fine device (a printer page) the dots and gaps it has on
// a screen, in inches: at 1200 dots per inch they run 12.5 times as long, so that the paper
// does not show a solid line. On a screen's 96 dots per inch a dot is one pixel.
TEST_F(QtOffscreen, PatternedPensKeepTheirScreenLengthOnFineDevices) {
  struct Case {
    int dotsPerInch;
    PenStyle style;
    int shortestDark, shortestGap;  // the row's runs between its ends, in pixels
  };
  const Case cases[] = {
      {96, PenStyle::kDot, 1, 2},
      {1200, PenStyle::kDot, 12, 24},
      {1200, PenStyle::kDash, 48, 24},
      {1200, PenStyle::kSolid, 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dotsPerInch << " dpi, style " << int(c.style));
    QImage image(1200, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int perMetre = static_cast<int>(c.dotsPerInch / 0.0254 + 0.5);
    image.setDotsPerMeterX(perMetre);
    image.setDotsPerMeterY(perMetre);
    {
      QPainter painter(&image);
      QtCanvas canvas(painter, image, resources);
      canvas.setPen({kBlack, 1, c.style});
      canvas.line(0, 20, 1199, 20);
    }
    // The lengths of the dark and light runs along the line, without the two at its ends.
    std::vector<int> dark, light;
    int run = 0;
    bool inDark = image.pixelColor(0, 20).lightness() < 128;
    for (int x = 1; x <= 1200; ++x) {
      ++run;
      const bool here = x < 1200 && image.pixelColor(x, 20).lightness() < 128;
      if (x == 1200 || here != inDark) {
        (inDark ? dark : light).push_back(run);
        run = 0;
        inDark = here;
      }
    }
    if (c.style == PenStyle::kSolid) {
      ASSERT_FALSE(dark.empty());
      EXPECT_GE(*std::max_element(dark.begin(), dark.end()), 1190);
      continue;
    }
    ASSERT_GT(dark.size(), 4u);
    ASSERT_GT(light.size(), 4u);
    EXPECT_GE(*std::min_element(dark.begin() + 1, dark.end() - 1), c.shortestDark);
    EXPECT_GE(*std::min_element(light.begin() + 1, light.end() - 1), c.shortestGap);
    EXPECT_LE(*std::max_element(light.begin() + 1, light.end() - 1), 2 * c.shortestGap + 1);
  }
}

TEST_F(QtOffscreen, ADialogsOwnMenuSendsItsCommandsAndStandsAboveTheControls) {
  QtPlatform platform(resources);
  std::vector<int> commands;
  auto command = [&commands](DialogControls& d, int id, Notification) {
    commands.push_back(id);
    if (id == kIdOk) d.endDialog(3);
    return true;
  };
  LambdaDialogProcedure procedure([](DialogControls&) {}, command);
  QtDialog dialog(nullptr, *resources.findDialog(951), procedure, resources);
  auto* bar = dialog.findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  QStringList titles;
  for (QAction* action : bar->actions()) titles << action->text();
  EXPECT_EQ(titles, (QStringList{"&Decimales", "&Ayuda"}));
  // The controls keep their places below the bar, and the dialog grows by its height.
  const QFontMetrics metrics(dialog.font());
  EXPECT_EQ(dialog.control(11)->y(), 4 * metrics.height() / 8 + bar->height());
  EXPECT_EQ(dialog.height(), 60 * metrics.height() / 8 + bar->height());
  QTimer::singleShot(0, &dialog, [&dialog, bar] {
    bar->actions().at(1)->trigger();
    qobject_cast<QPushButton*>(dialog.control(1))->click();
  });
  EXPECT_EQ(dialog.run(), 3);
  EXPECT_EQ(commands, (std::vector<int>{2046, kIdOk}));
}

// An entry marked to stand at the right stands at the right end of the dialog's bar, and
// its command arrives as the others do.
TEST_F(QtOffscreen, AMenuEntryMarkedRightStandsAtTheBarsRightEnd) {
  QtPlatform platform(resources);
  std::vector<int> commands;
  LambdaDialogProcedure procedure([](DialogControls&) {},
                                  [&commands](DialogControls& d, int id, Notification) {
                                    commands.push_back(id);
                                    if (id == kIdOk) d.endDialog(kIdOk);
                                    return true;
                                  });
  QtDialog dialog(nullptr, *resources.findDialog(956), procedure, resources);
  dialog.QDialog::show();
  QApplication::processEvents();
  QAction* decimals = nullptr;
  QAction* help = nullptr;
  QWidget* helpBar = nullptr;
  for (QMenuBar* bar : dialog.findChildren<QMenuBar*>())
    for (QAction* action : bar->actions()) {
      if (action->text() == "&Decimales") decimals = action;
      if (action->text() == "&Ayuda") {
        help = action;
        helpBar = bar;
      }
    }
  ASSERT_NE(decimals, nullptr);
  ASSERT_NE(help, nullptr);
  const QRect helpPlace(helpBar->mapTo(&dialog, qobject_cast<QMenuBar*>(helpBar)
                                                    ->actionGeometry(help).topLeft()),
                        qobject_cast<QMenuBar*>(helpBar)->actionGeometry(help).size());
  EXPECT_GE(helpPlace.right(), dialog.width() - 12);  // at the right end
  EXPECT_GT(helpPlace.left(), dialog.width() / 2);
  EXPECT_EQ(helpPlace.top(), 0);  // on the bar's line, above the controls
  EXPECT_LT(helpPlace.bottom(), dialog.control(1)->y());
  QTimer::singleShot(0, &dialog, [&dialog, help, decimals] {
    decimals->trigger();
    help->trigger();
    qobject_cast<QPushButton*>(dialog.control(1))->click();
  });
  EXPECT_EQ(dialog.run(), kIdOk);
  EXPECT_EQ(commands, (std::vector<int>{2007, 2046, kIdOk}));
}

TEST_F(QtOffscreen, MenuOneBecomesTheMenuBarAndItsItemsSendCommands) {
  const ResourceSet& program = programResources();
  QtPlatform platform(program);
  struct Recorder : WindowProcedure {
    std::vector<int> commands;
    void onCommand(Window&, int id) override { commands.push_back(id); }
  } recorder;
  WindowSpec spec;
  spec.caption = "Tarsil";
  spec.menuName = "MENU1";
  spec.visible = false;
  auto window = createWindow(spec, recorder);
  ASSERT_NE(window, nullptr);
  auto* frame = qobject_cast<QMainWindow*>(static_cast<QtWindow*>(window.get())->frame());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->windowTitle(), "Tarsil");
  QStringList titles;
  for (QAction* action : frame->menuBar()->actions()) titles << action->text();
  EXPECT_EQ(titles, (QStringList{"&Archivo", "Ed&ición", "&Datos", "P&roced.", "&Estad. y Gráf.",
                                 "Es&timación", "&Contrastes", "&Util.", "A&yuda"}));
  for (QAction* action : frame->findChildren<QAction*>())
    if (action->text() == "&Acerca de Tarsil...") action->trigger();
  EXPECT_EQ(recorder.commands, std::vector<int>{2046});
}

// A window whose menu changes each time it is shown (the series/matrix editor) keeps one set
// of menus: the former pop-ups and corner bar go, the new menu sends its commands.
TEST_F(QtOffscreen, AChangeOfMenuFreesTheMenusItReplaces) {
  const ResourceSet& program = programResources();
  QtPlatform platform(program);
  struct Recorder : WindowProcedure {
    std::vector<int> commands;
    void onCommand(Window&, int id) override { commands.push_back(id); }
  } recorder;
  WindowProcedure mainProcedure;
  WindowSpec mainSpec;
  mainSpec.caption = "Tarsil";
  mainSpec.visible = false;
  auto main = createWindow(mainSpec, mainProcedure);
  WindowSpec spec;
  spec.className = "Mivar";
  spec.caption = "Editor de Series/Matrices";
  spec.place = {0, 0, 640, 450};
  spec.topLevel = false;
  spec.visible = false;
  auto window = createWindow(spec, recorder, main.get());
  ASSERT_NE(window, nullptr);
  QWidget* frame = static_cast<QtWindow*>(window.get())->frame();
  const auto objects = [frame] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return frame->findChildren<QObject*>().size();
  };
  // The matrix menu, the series menu and a menu with an entry at the right end, in turn: each
  // time the window holds as many objects (items, pop-ups, bars) as the first time.
  const char* const menus[] = {"MENU3B", "MENU3", "MENU4"};
  std::vector<qsizetype> first;
  for (const char* menu : menus) {
    window->setMenu(menu);
    first.push_back(objects());
  }
  for (int round = 0; round < 20; ++round) {
    for (std::size_t i = 0; i < std::size(menus); ++i) {
      window->setMenu(menus[i]);
      ASSERT_EQ(objects(), first[i]) << menus[i] << " round " << round;
    }
  }
  window->setMenu("MENU3");
  for (QAction* action : frame->findChildren<QAction*>())
    if (action->text() == "&Salir") action->trigger();
  EXPECT_EQ(recorder.commands, std::vector<int>{2021});
}

// Message boxes: buttons with letters, answered by the plain letter; Return answers the
// default button.
TEST_F(QtOffscreen, MessageBoxButtonsAnswerTheirLetters) {
  QtPlatform platform(resources);
  struct Case {
    const char* name;
    MessageButtons buttons;
    int key;
    MessageAnswer answer;
  };
  const Case cases[] = {
      {"N is No", MessageButtons::kYesNoCancel, Qt::Key_N, MessageAnswer::kNo},
      {"S is Yes", MessageButtons::kYesNoCancel, Qt::Key_S, MessageAnswer::kYes},
      {"C is Cancel", MessageButtons::kYesNoCancel, Qt::Key_C, MessageAnswer::kCancel},
      {"N in a yes/no box", MessageButtons::kYesNo, Qt::Key_N, MessageAnswer::kNo},
      {"A is OK", MessageButtons::kOkCancel, Qt::Key_A, MessageAnswer::kOk},
      {"Return is the default Yes", MessageButtons::kYesNo, Qt::Key_Return, MessageAnswer::kYes},
      {"Return is the default No", MessageButtons::kYesNoDefaultNo, Qt::Key_Return,
       MessageAnswer::kNo},
      {"S is Yes where No is the default", MessageButtons::kYesNoDefaultNo, Qt::Key_S,
       MessageAnswer::kYes},
  };
  for (const Case& c : cases) {
    QStringList texts;
    QTimer::singleShot(0, [&texts, key = c.key] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      for (QAbstractButton* button : box->buttons()) {
        texts << button->text();
        // Alt and the letter too: the mnemonic is the button's shortcut.
        EXPECT_EQ(button->shortcut()[0].keyboardModifiers(), Qt::AltModifier)
            << button->text().toStdString();
      }
      // A letter types itself; Return types a carriage return (its key code is no character).
      const QString typed =
          key == Qt::Key_Return ? QStringLiteral("\r") : QString(QChar(key).toLower());
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
      QApplication::sendEvent(box, &press);
    });
    EXPECT_EQ(platform.showMessage(kNoWindow, "¿Desea guardar su trabajo?", "Aviso",
                                   MessageIcon::kQuestion, c.buttons),
              c.answer)
        << c.name;
    EXPECT_FALSE(texts.isEmpty()) << c.name;
  }
}

TEST_F(QtOffscreen, MessageBoxIsWideEnoughForItsCaption) {
  QtPlatform platform(resources);
  for (const char* caption : {"Resultado", "Acceso a ficheros de trabajo: error de lectura"}) {
    int width = 0;
    QTimer::singleShot(0, [&width] {
      QWidget* box = QApplication::activeModalWidget();
      if (box == nullptr) return;
      width = box->width();
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(box, &press);
    });
    platform.showMessage(kNoWindow, "1", caption, MessageIcon::kInformation, MessageButtons::kOk);
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GT(width, QFontMetrics(bold).horizontalAdvance(caption) + 60) << caption;
  }
}

// A path without spaces, longer than a box's line, wraps as words do: every line of the text
// stands whole inside the label, and the box inside the screen. (With TARSIL_SHOTS set to a
// folder, the box is saved there as long_path_box.png.)
TEST_F(QtOffscreen, ALongPathWrapsInsideItsBox) {
  QtPlatform platform(resources);
  const std::string name = std::string(120, 'n') + "ñ" + std::string(120, 'o') + ".TR2";
  const std::string path = "/home/usuario/datos/series_trimestrales_de_la_contabilidad/" + name;
  int labelWidth = 0;
  int textWidth = 0;
  int lines = 0;
  int boxRight = 0;
  int screenWidth = 0;
  QString shown;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    if (label != nullptr) {
      const QRect room = label->contentsRect();
      const QRect used = label->fontMetrics().boundingRect(room, Qt::TextWordWrap, label->text());
      labelWidth = room.width();
      textWidth = used.width();
      lines = used.height() / label->fontMetrics().lineSpacing();
      shown = label->text();
      boxRight = box->mapToGlobal(label->geometry().topRight()).x();
    }
    screenWidth = box->screen()->availableGeometry().right();
    if (const QByteArray folder = qgetenv("TARSIL_SHOTS"); !folder.isEmpty())
      box->grab().save(QString::fromLocal8Bit(folder) + "/long_path_box.png");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
  });
  platform.showMessage(kNoWindow, "Error de escritura: " + path, "Acceso a ficheros de trabajo",
                       MessageIcon::kError, MessageButtons::kOk);
  ASSERT_GT(labelWidth, 0);
  EXPECT_LE(textWidth, labelWidth);
  EXPECT_GE(lines, 3);
  EXPECT_LE(boxRight, screenWidth);
  // The same characters are read, only with places to break.
  shown.remove(QChar(0x200B));
  EXPECT_EQ(shown.toStdString(), "Error de escritura: " + path);
}

// What a label shows of a text that looks like markup: its width as laid out, against the
// width of its characters as written (drawn as markup, "<b>x</b>" would be one bold "x").
struct ShownText {
  QString text;
  Qt::TextFormat format = Qt::AutoText;
  int width = 0;
  int writtenWidth = 0;
};

ShownText shownText(const QLabel* label, const QString& written) {
  return {label->text(), label->textFormat(), label->sizeHint().width(),
          label->fontMetrics().horizontalAdvance(written)};
}

// The boxes an open dialog shows when `typed` is chosen in it, the first one's label as shown
// into `shown`; the dialog is cancelled when it comes back for another choice.
std::vector<QString> missingFileBoxes(QtPlatform& platform, const QString& typed,
                                      ShownText* shown = nullptr) {
  std::vector<QString> texts;
  bool named = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      texts.push_back(box->text().remove(QChar(0x200B)));  // as read, without break places
      if (auto* label = box->findChild<QLabel*>("qt_msgbox_label"); label && shown && texts.size() == 1)
        *shown = shownText(label, typed.section('/', -1));
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(box, &press);
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      if (named) return dialog->reject();
      named = true;
      if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(typed);
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    }
  });
  poll.start(20);
  FileDialogRequest request;
  request.filters = {{"Archivos de texto (*.TXT)", "*.txt"}};
  EXPECT_EQ(platform.askOpenFileName(kNoWindow, request), std::nullopt);
  poll.stop();
  return texts;
}

// A folder or series code named like markup is shown as its characters, in every message
// box: the program's own, and those Qt makes itself (the file dialog's, naming the file the
// user typed).
TEST_F(QtOffscreen, MessageBoxesShowMarkupAsWritten) {
  QtPlatform platform(resources);
  for (const QString& text : {QString("Código de serie no válido:<b>A</b>"),
                             QString("<b>x</b>\nNo se puede crear el fichero")}) {
    ShownText shown;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      if (auto* label = box->findChild<QLabel*>("qt_msgbox_label"))
        shown = shownText(label, text.section('\n', 0, 0));
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(box, &press);
    });
    platform.showMessage(kNoWindow, text.toStdString(), "Proceso cancelado",
                         MessageIcon::kInformation, MessageButtons::kOk);
    EXPECT_EQ(shown.format, Qt::PlainText) << text.toStdString();
    EXPECT_EQ(shown.text, text) << text.toStdString();
    EXPECT_GE(shown.width, shown.writtenWidth) << text.toStdString();
  }

  // A name typed in the open dialog that names no file: the dialog's box says so, naming it.
  ShownText shown;
  const std::vector<QString> boxes = missingFileBoxes(platform, "<b>x", &shown);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(shown.text.startsWith("<b>x\n")) << shown.text.toStdString();
  EXPECT_EQ(shown.format, Qt::PlainText);
  EXPECT_GE(shown.width, shown.writtenWidth);
}

// Every open reads the file it opens, so a name that names no file is said to be missing, with
// no offer to create it, and the dialog stays for another choice.
TEST_F(QtOffscreen, TheOpenDialogSaysAMissingFileDoesNotExistAndOffersNoCreation) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString missing = folder.filePath("no_esta.txt");
  QtPlatform platform(resources);
  const QString said = "no_esta.txt\nEl archivo no existe.\nCarpeta: " + folder.path();
  EXPECT_EQ(missingFileBoxes(platform, missing), std::vector<QString>{said});
  // Through the program's own set-up of the dialog, for statements and for works alike.
  for (FileKind kind : {FileKind::kTextFiles, FileKind::kWorkFiles}) {
    CommonFileDialog common;
    common.prepare(kNoWindow, kind);
    std::vector<QString> texts;
    QTimer poll;
    int shownDialogs = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        texts.push_back(box->text().remove(QChar(0x200B)));
        EXPECT_EQ(box->buttons().size(), 1);  // OK alone: nothing to agree to
        box->buttons().front()->click();
      } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        if (++shownDialogs > 1) return dialog->reject();  // shown again: nothing was taken
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(missing);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
      }
    });
    poll.start(20);
    std::string path = "*.txt", title;
    EXPECT_EQ(common.askOpen(kNoWindow, path, title), 0);
    poll.stop();
    EXPECT_EQ(texts, std::vector<QString>{said});
    EXPECT_EQ(shownDialogs, 2);
  }
}

// Names differ by case on this system: a name typed without extension in an open dialog, with
// the kind's extension added, opens the one file of the folder whose name differs from it only
// in the extension's case ("ANU" beside ANU.TR2, "sent" beside sent.TXT). Where there is no such
// file, the dialog says the name does not exist, naming the folder, and stays.
TEST_F(QtOffscreen, TheOpenDialogOpensTheFileWhoseExtensionDiffersOnlyInCase) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const char* name : {"ANU.TR2", "sent.TXT"}) {
    QFile made(folder.filePath(name));
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
  }
  QtPlatform platform(resources);
  struct Case {
    FileKind kind;
    const char* typed;
    const char* opened;  // nullptr: said not to exist
  };
  const Case cases[] = {{FileKind::kWorkFiles, "ANU", "ANU.TR2"},
                        {FileKind::kTextFiles, "sent", "sent.TXT"},
                        {FileKind::kWorkFiles, "NADA", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    CommonFileDialog common;
    common.prepare(kNoWindow, c.kind);
    std::vector<QString> texts;
    int shownDialogs = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        texts.push_back(box->text().remove(QChar(0x200B)));
        box->buttons().front()->click();
      } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        if (++shownDialogs > 1) return dialog->reject();
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
          name->setText(folder.filePath(c.typed));
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
      }
    });
    poll.start(20);
    std::string path = "*.tr2", title;
    const int chosen = common.askOpen(kNoWindow, path, title);
    poll.stop();
    if (c.opened != nullptr) {
      EXPECT_EQ(chosen, 1);
      EXPECT_EQ(path, folder.filePath(c.opened).toStdString());
      EXPECT_EQ(title, c.opened);
      EXPECT_TRUE(texts.empty());
    } else {
      EXPECT_EQ(chosen, 0);
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0].toStdString(),
                ("NADA.tr2\nEl archivo no existe.\nCarpeta: " + folder.path()).toStdString());
    }
  }
}

// What a real dialog of the program's set-up does with one typed name: the boxes it shows (each
// answered with `answer` when it offers a choice), how often the dialog was shown (it is shown
// again after a box, and then cancelled), and the chosen path.
struct TypedName {
  std::vector<QString> boxes;
  int shownDialogs = 0;
  int chosen = 0;
  std::string path;
};
TypedName typeInCommonDialog(FileKind kind, bool save, bool confirmOverwrite, const QString& typed,
                             QMessageBox::ButtonRole answer = QMessageBox::NoRole) {
  CommonFileDialog common;
  common.prepare(kNoWindow, kind);
  TypedName result;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      result.boxes.push_back(box->text().remove(QChar(0x200B)));
      QAbstractButton* chosen = box->buttons().front();
      for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == answer) chosen = button;
      chosen->click();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      if (++result.shownDialogs > 1) return dialog->reject();
      if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(typed);
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    }
  });
  poll.start(20);
  std::string title;
  result.path = kind == FileKind::kWorkFiles ? "*.tr2" : "*.txt";
  result.chosen = save ? common.askSave(kNoWindow, result.path, title, confirmOverwrite)
                       : common.askOpen(kNoWindow, result.path, title);
  poll.stop();
  return result;
}

// A name typed without extension in a save dialog, beside the one file that has the kind's
// extension in other letters, is that file, as an open dialog takes it: the dialog asks before
// replacing it (declined: the dialog stays), or, for a caller that asks itself, returns it for
// that caller to ask. A name typed with its extension is the name typed.
TEST_F(QtOffscreen, TheSaveDialogTakesTheFileWhoseExtensionDiffersOnlyInCase) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const char* name : {"solo.tR2", "sent.TXT"}) {
    QFile made(folder.filePath(name));
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
  }
  QtPlatform platform(resources);
  struct Case {
    FileKind kind;
    const char* typed;
    bool confirmOverwrite;
    QMessageBox::ButtonRole answer;
    const char* saved;  // nullptr: nothing chosen
    std::vector<QString> boxes;
  };
  const Case cases[] = {
      {FileKind::kWorkFiles, "solo", true, QMessageBox::YesRole, "solo.tR2",
       {"solo.tR2 ya existe.\n¿Desea reemplazarlo?"}},
      {FileKind::kWorkFiles, "solo", true, QMessageBox::NoRole, nullptr,
       {"solo.tR2 ya existe.\n¿Desea reemplazarlo?"}},
      {FileKind::kTextFiles, "sent", true, QMessageBox::YesRole, "sent.TXT",
       {"sent.TXT ya existe.\n¿Desea reemplazarlo?"}},
      {FileKind::kTextFiles, "sent", false, QMessageBox::NoRole, "sent.TXT", {}},
      {FileKind::kWorkFiles, "solo.tr2", true, QMessageBox::NoRole, "solo.tr2", {}},
      {FileKind::kWorkFiles, "nuevo", true, QMessageBox::NoRole, "nuevo.tr2", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.confirmOverwrite ? "" : " (the caller asks)"));
    const TypedName got = typeInCommonDialog(c.kind, true, c.confirmOverwrite,
                                             folder.filePath(c.typed), c.answer);
    EXPECT_EQ(got.boxes, c.boxes);
    if (c.saved != nullptr) {
      EXPECT_EQ(got.chosen, 1);
      EXPECT_EQ(got.path, folder.filePath(c.saved).toStdString());
      EXPECT_EQ(got.shownDialogs, 1);
    } else {
      EXPECT_EQ(got.chosen, 0);
      EXPECT_EQ(got.shownDialogs, 2);
    }
  }
}

// A path that leads to no folder is said, in an open dialog of either kind, as the save says it:
// a file used as a folder in the middle of the path, a loop of symbolic links. The dialog stays
// for another choice.
TEST_F(QtOffscreen, TheOpenDialogSaysWhyAPathLeadsToNoFolder) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile file(folder.filePath("GR.TR2"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  ASSERT_EQ(symlink("bucle", folder.filePath("bucle").toLocal8Bit().constData()), 0);
  ASSERT_EQ(symlink("lazo.TR2", folder.filePath("lazo.TR2").toLocal8Bit().constData()), 0);
  QtPlatform platform(resources);
  const QString throughFile = folder.filePath("GR.TR2/x.TR2");
  const QString throughLoop = folder.filePath("bucle/x.txt");
  const QString loop = folder.filePath("lazo.TR2");
  struct Case {
    FileKind kind;
    QString typed;
    QString said;
  };
  const Case cases[] = {
      {FileKind::kWorkFiles, throughFile, "Una parte de la ruta no es una carpeta: " + throughFile},
      {FileKind::kTextFiles, folder.filePath("GR.TR2/x.txt"),
       "Una parte de la ruta no es una carpeta: " + folder.filePath("GR.TR2/x.txt")},
      {FileKind::kTextFiles, throughLoop, "Demasiados enlaces simbólicos en la ruta: " + throughLoop},
      {FileKind::kWorkFiles, loop, "Demasiados enlaces simbólicos en la ruta: " + loop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    const TypedName got = typeInCommonDialog(c.kind, false, false, c.typed);
    EXPECT_EQ(got.chosen, 0);
    EXPECT_EQ(got.boxes, std::vector<QString>{c.said});
    EXPECT_EQ(got.shownDialogs, 2);
  }
}

// The save dialog asks whether to replace an existing file only where the save can replace it:
// a named pipe is returned unasked, for the save to say why it refuses it; a file is asked
// about, in the dialog's own words.
TEST_F(QtOffscreen, TheSaveDialogAsksAboutReplacingOnlyWhatTheSaveCanReplace) {
  QtPlatform platform(resources);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString fifo = folder.filePath("tubo.txt");
  const QString file = folder.filePath("datos.txt");
  ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0644), 0);
  QFile made(file);
  ASSERT_TRUE(made.open(QIODevice::WriteOnly));
  made.close();
  FileDialogRequest request;
  request.filters = {{"Archivos de texto (*.TXT)", "*.txt"}};
  request.defaultExtension = "txt";
  request.confirmOverwrite = true;
  std::vector<std::string> checked;
  request.replaceable = [&](const std::string& path) {
    checked.push_back(path);
    return path != fifo.toStdString();
  };
  for (const QString& chosen : {fifo, file}) {
    checked.clear();
    QStringList questions;
    bool named = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        questions << box->text();
        for (QAbstractButton* button : box->buttons())
          if (box->buttonRole(button) == QMessageBox::YesRole) button->click();
      } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        if (named) return dialog->reject();  // shown again: the name was not taken
        named = true;
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(chosen);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
      }
    });
    poll.start(20);
    EXPECT_EQ(platform.askSaveFileName(kNoWindow, request), chosen.toStdString());
    poll.stop();
    EXPECT_EQ(checked, std::vector<std::string>{chosen.toStdString()});
    if (chosen == fifo) {
      EXPECT_TRUE(questions.isEmpty()) << questions.join("|").toStdString();
    } else {
      EXPECT_EQ(questions, QStringList{"datos.txt ya existe.\n¿Desea reemplazarlo?"});
    }
  }
}

// A dialog's text set to a name shows the name as written.
TEST_F(QtOffscreen, DialogTextsShowMarkupAsWritten) {
  QtPlatform platform(resources);
  LambdaDialogProcedure procedure([](DialogControls&) {},
                                  [](DialogControls&, int, Notification) { return false; });
  QtDialog dialog(nullptr, *resources.findDialog(955), procedure, resources);
  dialog.setText(21, "<b>PIB</b>");
  auto* label = qobject_cast<QLabel*>(dialog.control(21));
  ASSERT_NE(label, nullptr);
  const ShownText shown = shownText(label, "<b>PIB</b>");
  EXPECT_EQ(shown.text, "<b>PIB</b>");
  EXPECT_EQ(shown.format, Qt::PlainText);
  EXPECT_GE(shown.width, shown.writtenWidth);
}

// The icons a file dialog draws with, by identity: Qt caches the pixmaps of an icon under
// that identity, so icons made anew for each dialog would leave their pixmaps behind each time.
struct FileDialogIconKeys {
  std::vector<qint64> buttons;  // tool buttons and the button box, in the dialog's order
  qint64 folder = 0;            // the folder icon its file list draws
  qint64 header = 0;            // the name column's header decoration
};

FileDialogIconKeys iconKeysOfAFileDialog(QtPlatform& platform, bool save) {
  FileDialogIconKeys keys;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
      if (!button->icon().isNull()) keys.buttons.push_back(button->icon().cacheKey());
    if (dialog->iconProvider() != nullptr)
      keys.folder = dialog->iconProvider()->icon(QAbstractFileIconProvider::Folder).cacheKey();
    if (auto* view = dialog->findChild<QTreeView*>("treeView")) {
      const QVariant decoration =
          view->model()->headerData(0, Qt::Horizontal, Qt::DecorationRole);
      keys.header = decoration.typeId() == QMetaType::QIcon
                        ? decoration.value<QIcon>().cacheKey()
                        : QPixmap::fromImage(decoration.value<QImage>()).cacheKey();
    }
    dialog->reject();
  });
  poll.start(20);
  FileDialogRequest request;
  request.filters = {{"Archivos de trabajo (*.TR2)", "*.tr2"}};
  request.defaultExtension = "tr2";
  const auto chosen = save ? platform.askSaveFileName(kNoWindow, request)
                           : platform.askOpenFileName(kNoWindow, request);
  EXPECT_EQ(chosen, std::nullopt);
  poll.stop();
  return keys;
}

// A file dialog shown again draws with the icons the previous one drew with (its tool buttons,
// buttons, the folder icon of its list and the header's blank), open and save alike, so the
// pixmaps Qt keeps for them serve every dialog instead of piling up one set a dialog.
TEST_F(QtOffscreen, FileDialogsShownAgainDrawWithTheSameIcons) {
  QtPlatform platform(resources);
  for (bool save : {false, true}) {
    SCOPED_TRACE(save ? "save" : "open");
    const FileDialogIconKeys first = iconKeysOfAFileDialog(platform, save);
    const FileDialogIconKeys again = iconKeysOfAFileDialog(platform, save);
    EXPECT_GE(first.buttons.size(), 6u);  // back, forward, parent, new folder, two views
    EXPECT_NE(first.folder, 0);
    EXPECT_NE(first.header, 0);
    EXPECT_EQ(first.buttons, again.buttons);
    EXPECT_EQ(first.folder, again.folder);
    EXPECT_EQ(first.header, again.header);
  }
}

TEST_F(QtOffscreen, StandardDialogsSpeakSpanish) {
  QtPlatform platform(resources);
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), "Guardar como");
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");
  EXPECT_EQ(QLocale().language(), QLocale::Spanish);
}

// A dialog opened from a dialog, both ended by the inner one: the window that had the
// keyboard before gets it back, on the widget that had the focus.
TEST_F(QtOffscreen, NestedDialogsGiveTheFocusBackToTheirOwner) {
  QtPlatform platform(resources);
  QWidget owner;
  auto* edit = new QLineEdit(&owner);
  owner.show();
  owner.activateWindow();
  edit->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), &owner);
  bool outerActiveAfterInner = false;
  auto innerInit = [](DialogControls& d) { QTimer::singleShot(0, [&d] { d.endDialog(kIdCancel); }); };
  auto none = [](DialogControls&, int, Notification) { return false; };
  LambdaDialogProcedure inner(innerInit, none);
  auto outerInit = [&](DialogControls& d) {
    QTimer::singleShot(0, [&] {
      EXPECT_EQ(platform.runDialog(d.handle(), 950, inner), kIdCancel);
      QApplication::processEvents();
      outerActiveAfterInner = QApplication::activeWindow() == widgetOf(d.handle());
      d.endDialog(kIdCancel);  // the Cancel of a chain closes the page under it too
    });
  };
  LambdaDialogProcedure outer(outerInit, none);
  EXPECT_EQ(platform.runDialog(reinterpret_cast<WindowHandle>(&owner), 950, outer), kIdCancel);
  EXPECT_TRUE(outerActiveAfterInner) << "the outer dialog had the keyboard back";
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), &owner);
  EXPECT_EQ(QApplication::focusWidget(), edit);
}

// Tab enters a radio group on its checked button and leaves it at the next Tab.
TEST_F(QtOffscreen, TabLandsOnTheCheckedRadioAndLeavesTheGroup) {
  QtPlatform platform(resources);
  auto init = [](DialogControls& d) { d.checkRadio(13, 14, 14); };
  LambdaDialogProcedure procedure(init, [](DialogControls& d, int id, Notification) {
    if (id == kIdCancel) d.endDialog(kIdCancel);
    return true;
  });
  QtDialog dialog(nullptr, *resources.findDialog(950), procedure, resources);
  std::vector<QWidget*> stops;
  QTimer::singleShot(0, &dialog, [&] {
    dialog.activateWindow();
    QApplication::processEvents();
    dialog.control(12)->setFocus();
    const auto press = [&dialog](int key, Qt::KeyboardModifiers modifiers) {
      QKeyEvent event(QEvent::KeyPress, key, modifiers);
      QApplication::sendEvent(dialog.focusWidget(), &event);
      return dialog.focusWidget();
    };
    stops.push_back(press(Qt::Key_Tab, Qt::NoModifier));
    stops.push_back(press(Qt::Key_Tab, Qt::NoModifier));
    stops.push_back(press(Qt::Key_Backtab, Qt::ShiftModifier));
    dialog.close();
  });
  dialog.run();
  EXPECT_EQ(stops, (std::vector<QWidget*>{dialog.control(14), dialog.control(15),
                                          dialog.control(14)}));
}

// A field the dialog filled in has its text selected when it gets the keyboard (at the
// opening, from the procedure, by Tab), so what the user types replaces it; a click puts the
// caret where it lands, and typing goes in there.
TEST_F(QtOffscreen, APrefilledFieldSelectsItsTextWhenItGetsTheKeyboard) {
  QtPlatform platform(resources);
  enum class Way { kOpening, kProcedure, kTab, kClick };
  const struct {
    const char* name;
    Way way;
    int field;  // the field typed into
    std::string expected;
  } cases[] = {{"at the opening", Way::kOpening, 31, "7"},
               {"focused by the procedure", Way::kProcedure, 32, "7"},
               {"focused by the procedure, several lines", Way::kProcedure, 33, "7"},
               {"reached by Tab", Way::kTab, 32, "7"},
               {"clicked after its text", Way::kClick, 31, "67"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LambdaDialogProcedure procedure(
        [&c](DialogControls& d) {
          d.setText(31, "6");
          d.setText(32, "1982");
          d.setText(33, "Y C X");
          if (c.way == Way::kProcedure) d.setFocus(c.field);
        },
        [](DialogControls& d, int id, Notification n) {
          if (n != Notification::kClicked) return false;
          d.endDialog(id);
          return true;
        });
    QtDialog dialog(nullptr, *resources.findDialog(957), procedure, resources);
    std::string typed;
    QTimer::singleShot(0, &dialog, [&] {
      dialog.activateWindow();
      QApplication::processEvents();
      if (c.way == Way::kTab) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      if (c.way == Way::kClick) {
        QWidget* field = dialog.control(c.field);
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 4, field->height() / 2));
      }
      QApplication::processEvents();
      EXPECT_EQ(QApplication::focusWidget(), dialog.control(c.field));
      QTest::keyClicks(QApplication::focusWidget(), "7");
      typed = dialog.text(c.field);
      dialog.endDialog(kIdOk);
    });
    dialog.run();
    EXPECT_EQ(typed, c.expected);
  }
}

// Return in the multi-line equation box presses the default button, as in a one-line edit,
// and leaves no line break in the equation; what is typed there is upper-cased. Without a
// default button Return sends OK.
TEST_F(QtOffscreen, ReturnInAMultiLineBoxPressesTheDefaultButton) {
  QtPlatform platform(resources);
  for (const int dialogId : {953, 954}) {
    std::vector<std::string> seen;
    LambdaDialogProcedure procedure([](DialogControls&) {},
                                    [&seen](DialogControls& d, int id, Notification n) {
                                      if (n != Notification::kClicked) return false;
                                      seen.push_back(std::to_string(id) + " " + d.text(189));
                                      d.endDialog(id);
                                      return true;
                                    });
    QtDialog dialog(nullptr, *resources.findDialog(dialogId), procedure, resources);
    QTimer::singleShot(0, &dialog, [&dialog] {
      dialog.activateWindow();
      auto* edit = qobject_cast<QPlainTextEdit*>(dialog.control(189));
      edit->setFocus();
      for (const QChar c : QString("y 1 x")) {
        QKeyEvent event(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &event);
      }
      for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        QKeyEvent event(QEvent::KeyPress, key,
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier, "\r");
        QApplication::sendEvent(edit, &event);
      }
    });
    EXPECT_EQ(dialog.run(), kIdOk) << dialogId;
    const std::string typed = dialogId == 953 ? "Y 1 X" : "y 1 x";  // 954 is not upper-case
    EXPECT_EQ(seen, std::vector<std::string>{"1 " + typed}) << dialogId;
  }
}

// A text laid out in dialog units fits its place at the font in use, whatever its size: the
// units follow the width of the font's letters (a static of 72 units holds "Primera
// observación:" on one line), and the check that lists cut texts finds each kind of fault.
TEST_F(QtOffscreen, TextsFitTheirPlaceAtTheFontInUse) {
  QtPlatform platform(resources);
  LambdaDialogProcedure procedure([](DialogControls&) {},
                                  [](DialogControls&, int, Notification) { return false; });
  const QFont original = QApplication::font();
  for (const double points : {8.0, 9.0, 12.0, 16.0}) {
    QFont font = original;
    font.setPointSizeF(points);
    QApplication::setFont(font);
    QtDialog dialog(nullptr, *resources.findDialog(955), procedure, resources);
    auto* label = qobject_cast<QLabel*>(dialog.control(21));
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text()))
        << points << " points";
    std::string cut;
    for (const std::string& line : dialog.cutTexts()) cut += line + "\n";
    for (const char* fault :
         {"20 \"Primera observación:\": needs", "22 \"Por defecto (Contin.)\": runs into 23",
          "24 \"Resultados\": stands on the lines of frame", "26 \"<<<< Eliminar\": needs",
          "27 \"Descendente\": needs"})
      EXPECT_NE(cut.find(fault), std::string::npos) << points << " points: " << fault << "\n"
                                                    << cut;
    for (const char* whole : {"21 \"", "25 \"", "28 \""})
      EXPECT_EQ(cut.find(whole), std::string::npos) << points << " points: " << whole << "\n"
                                                    << cut;
  }
  QApplication::setFont(original);
}

// Every dialog of the program shows its texts whole, clear of each other and of the lines
// of their frames, at the font in use.
TEST_F(QtOffscreen, EveryDialogShowsItsTextsWhole) {
  const ResourceSet& program = programResources();
  QtPlatform platform(program);
  LambdaDialogProcedure procedure([](DialogControls&) {},
                                  [](DialogControls&, int, Notification) { return false; });
  for (const auto& [id, dialogTemplate] : program.dialogs()) {
    QtDialog dialog(nullptr, dialogTemplate, procedure, program);
    for (const std::string& fault : dialog.cutTexts())
      ADD_FAILURE() << id << " (" << dialogTemplate.source << "): " << fault;
  }
}

// A fixed-font text keeps its lines as written: never wrapped; scrolled when too wide.
TEST_F(QtOffscreen, FixedTextKeepsItsLinesAndScrollsWhenTooWide) {
  QtPlatform platform(resources);
  LambdaDialogProcedure procedure([](DialogControls&) {},
                                  [](DialogControls&, int, Notification) { return false; });
  QtDialog dialog(nullptr, *resources.findDialog(952), procedure, resources);
  QLabel* columns = nullptr;
  for (QLabel* label : dialog.findChildren<QLabel*>())
    if (label->text().startsWith("Columnas")) columns = label;
  ASSERT_NE(columns, nullptr);
  EXPECT_FALSE(columns->wordWrap());
  EXPECT_EQ(columns->text(), "Columnas:\n  SER  serie      ESC  escalar");
  EXPECT_LE(columns->sizeHint().width(), columns->width());
  auto* scroll = qobject_cast<QScrollArea*>(dialog.control(20));
  ASSERT_NE(scroll, nullptr);
  auto* wide = qobject_cast<QLabel*>(scroll->widget());
  ASSERT_NE(wide, nullptr);
  EXPECT_FALSE(wide->wordWrap());
  EXPECT_GT(wide->width(), scroll->viewport()->width());
  dialog.setText(20, "corta");
  EXPECT_EQ(dialog.text(20), "corta");
}

// Every help page shows its lines whole, as written, at a readable size: none wraps, none
// needs its scroll bar.
TEST_F(QtOffscreen, HelpPagesShowTheirLinesWhole) {
  const ResourceSet& program = programResources();
  QtPlatform platform(program);
  LambdaDialogProcedure procedure([](DialogControls&) {},
                                  [](DialogControls&, int, Notification) { return false; });
  int pages = 0;
  for (const auto& [id, page] : program.dialogs()) {
    bool fixed = false;
    for (const auto& control : page.controls) fixed = fixed || control.has(kStyleFixedFont);
    if (!fixed) continue;
    ++pages;
    QtDialog dialog(nullptr, page, procedure, program);
    EXPECT_TRUE(dialog.findChildren<QScrollArea*>().isEmpty()) << id << " needs scrolling";
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
      if (!label->text().contains('\n')) continue;
      EXPECT_FALSE(label->wordWrap()) << id;
      EXPECT_GE(label->font().pointSizeF(), 8.0) << id << " shrinks its text too far";
      EXPECT_LE(label->sizeHint().width(), label->width()) << id;
      EXPECT_LE(label->sizeHint().height(), label->height()) << id;
    }
  }
  EXPECT_GE(pages, 30);
}

// The wheel scrolls a window with scroll bars as the bars' arrows do, three lines a notch.
TEST_F(QtOffscreen, WheelScrollsByLines) {
  QtPlatform platform(resources);
  struct Recorder : WindowProcedure {
    std::vector<std::pair<ScrollBar, ScrollAction>> scrolls;
    void onScroll(Window&, ScrollBar bar, ScrollAction action, int) override {
      scrolls.emplace_back(bar, action);
    }
  } recorder;
  WindowSpec spec;
  spec.caption = "Informe";
  spec.verticalScrollBar = true;
  spec.visible = false;
  auto window = createWindow(spec, recorder);
  QWidget* client = static_cast<QtWindow*>(window.get())->clientWidget();
  const auto wheel = [client](QPoint delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), delta, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(client, &event);
  };
  wheel({0, -120}, Qt::NoModifier);  // a notch towards the user: down
  wheel({0, 60}, Qt::NoModifier);    // half a notch up: nothing yet
  wheel({0, 60}, Qt::NoModifier);    // the other half
  wheel({0, -120}, Qt::ShiftModifier);  // across: this window has no horizontal bar
  const int lines = QApplication::wheelScrollLines();
  std::vector<std::pair<ScrollBar, ScrollAction>> expected;
  for (int i = 0; i < lines; ++i) expected.emplace_back(ScrollBar::kVertical, ScrollAction::kLineDown);
  for (int i = 0; i < lines; ++i) expected.emplace_back(ScrollBar::kVertical, ScrollAction::kLineUp);
  EXPECT_EQ(recorder.scrolls, expected);
}

// A click on a child window's scroll bar or caption strip leaves the keyboard with that
// window's client area, never with the client area of the window beneath it.
TEST_F(QtOffscreen, AClickOnAChildsScrollBarKeepsTheKeyboardInTheChild) {
  QtPlatform platform(resources);
  WindowProcedure nothing;
  WindowSpec mainSpec;
  mainSpec.caption = "Principal";
  mainSpec.place = {0, 0, 700, 500};
  auto main = createWindow(mainSpec, nothing);
  WindowSpec childSpec;
  childSpec.caption = "Editor de series";
  childSpec.topLevel = false;
  childSpec.place = {0, 0, 640, 450};
  childSpec.verticalScrollBar = childSpec.horizontalScrollBar = true;
  childSpec.visible = true;
  struct Recorder : WindowProcedure {
    int scrolls = 0;
    void onScroll(Window&, ScrollBar, ScrollAction, int) override { ++scrolls; }
  } recorder;
  auto child = createWindow(childSpec, recorder, main.get());
  child->setScrollRange(ScrollBar::kVertical, 0, 100);
  child->setScrollRange(ScrollBar::kHorizontal, 0, 100);
  main->show(true);
  auto* frame = static_cast<QtWindow*>(main.get())->frame();
  frame->activateWindow();
  QWidget* client = static_cast<QtWindow*>(child.get())->clientWidget();
  child->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), client);
  // Through the window system, as a user's click comes: Qt's focus rules apply to it.
  const auto press = [](QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier,
                      QPoint(widget->width() - 3, widget->height() - 3));  // an arrow's corner
  };
  const QList<QScrollBar*> bars = client->parentWidget()->findChildren<QScrollBar*>();
  ASSERT_EQ(bars.size(), 2);
  for (QScrollBar* bar : bars) {
    press(bar);
    EXPECT_EQ(QApplication::focusWidget(), client) << bar->orientation();
  }
  EXPECT_GE(recorder.scrolls, 2);  // the presses reached the bars
  const QList<QLabel*> captions = client->parentWidget()->findChildren<QLabel*>();
  ASSERT_FALSE(captions.isEmpty());
  press(captions.front());
  EXPECT_EQ(QApplication::focusWidget(), client);
}

// The statement text's undo goes back one edit: a run of typing, a load, a paste. Undone
// again, the edit comes back; typing after a load never lets undo take the loaded text away.
TEST_F(QtOffscreen, StatementTextUndoesOneEdit) {
  QtPlatform platform(resources);
  WindowProcedure procedure;
  WindowSpec spec;
  spec.caption = "Tarsil";
  spec.visible = false;
  auto window = createWindow(spec, procedure);
  auto edit = platform.createEditControl(*window, 120);
  ASSERT_NE(edit, nullptr);
  QPlainTextEdit* widget = static_cast<QtEditControl*>(edit.get())->widget();
  const auto type = [widget](Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
  };
  const auto undoKey = [widget] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QApplication::sendEvent(widget, &press);
  };
  type(Qt::Key_A, "a");
  type(Qt::Key_B, "b");
  // A load replaces the whole text.
  edit->setSelection(0, -1);
  edit->replaceSelection("SER X = 1\nSER Y = 2");
  type(Qt::Key_Return, "\r");
  type(Qt::Key_Z, "z");
  type(Qt::Key_Backspace, "\b");
  type(Qt::Key_W, "w");
  EXPECT_EQ(edit->text(), "SER X = 1\nSER Y = 2\nw");
  edit->undo();  // the typing, as one edit
  EXPECT_EQ(edit->text(), "SER X = 1\nSER Y = 2");
  undoKey();  // undone again: the typing is back, the load stays
  EXPECT_EQ(edit->text(), "SER X = 1\nSER Y = 2\nw");
  edit->undo();
  edit->undo();
  edit->undo();
  EXPECT_EQ(edit->text(), "SER X = 1\nSER Y = 2");
  // Right after a load, undo takes back the load itself, and only it.
  edit->setSelection(0, -1);
  edit->replaceSelection("MC Y 1 X");
  edit->undo();
  EXPECT_EQ(edit->text(), "SER X = 1\nSER Y = 2");
}

// The statement text and a dialog's multi-line edit offer and take plain text only: a copy or
// a cut puts the selection on the clipboard as plain text alone, lines kept, never as a rich
// text the toolkit would render on demand; a paste of rich text takes its plain text, and one
// that brings no plain text inserts nothing.
TEST_F(QtOffscreen, TextEditsCopyAndPastePlainTextOnly) {
  QtPlatform platform(resources);
  WindowProcedure procedure;
  WindowSpec spec;
  spec.caption = "Tarsil";
  spec.visible = false;
  auto window = createWindow(spec, procedure);
  auto edit = platform.createEditControl(*window, 120);
  ASSERT_NE(edit, nullptr);
  QPlainTextEdit* statements = static_cast<QtEditControl*>(edit.get())->widget();
  LambdaDialogProcedure dialogProcedure([](DialogControls&) {},
                                        [](DialogControls&, int, Notification) { return false; });
  QtDialog dialog(nullptr, *resources.findDialog(954), dialogProcedure, resources);
  auto* multi = dialog.findChild<QPlainTextEdit*>();
  ASSERT_NE(multi, nullptr);
  QClipboard* board = QApplication::clipboard();
  const auto key = [](QWidget* widget, Qt::Key k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::ControlModifier);
    QApplication::sendEvent(widget, &press);
  };
  for (QPlainTextEdit* widget : {statements, multi}) {
    SCOPED_TRACE(widget == statements ? "statement text" : "dialog edit");
    const QString text = "SER X = 1\nSER Y = <b>2</b> & 3\nMC Y 1 X";
    widget->setPlainText(text);
    widget->selectAll();
    board->clear();
    key(widget, Qt::Key_C);
    const QMimeData* copied = board->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->formats(), QStringList{"text/plain"});
    EXPECT_EQ(copied->text(), text);
    key(widget, Qt::Key_X);
    EXPECT_EQ(widget->toPlainText(), "");
    EXPECT_EQ(board->mimeData()->formats(), QStringList{"text/plain"});
    EXPECT_EQ(board->text(), text);

    // Rich text from elsewhere: its plain text goes in.
    auto* rich = new QMimeData;
    rich->setHtml("<p><b>SER</b> Z = 4</p>");
    rich->setText("SER Z = 4");
    board->setMimeData(rich);
    key(widget, Qt::Key_V);
    EXPECT_EQ(widget->toPlainText(), "SER Z = 4");
    // Nothing but rich text: nothing goes in.
    auto* htmlOnly = new QMimeData;
    htmlOnly->setHtml("<i>nada</i>");
    board->setMimeData(htmlOnly);
    key(widget, Qt::Key_V);
    EXPECT_EQ(widget->toPlainText(), "SER Z = 4");
  }
  // The program's own paste command takes the same plain text.
  edit->setText("");
  auto* rich = new QMimeData;
  rich->setHtml("<p>CAL <u>A</u></p>");
  rich->setText("CAL A");
  board->setMimeData(rich);
  edit->paste();
  EXPECT_EQ(edit->text(), "CAL A");
}

// How a keyboard types: capitals with Shift pressed before them, an accented letter after a
// dead key. Those keys go on with the run of typing; a key that moves, a click, a command
// (the keyboard taken away by its menu) or a paste ends it. Deshacer then takes back the
// whole last run, and nothing before it.
TEST_F(QtOffscreen, StatementTextUndoesAWholeRunOfTyping) {
  QtPlatform platform(resources);
  WindowProcedure procedure;
  WindowSpec spec;
  spec.caption = "Tarsil";
  spec.visible = false;
  auto window = createWindow(spec, procedure);
  auto edit = platform.createEditControl(*window, 120);
  ASSERT_NE(edit, nullptr);
  QPlainTextEdit* widget = static_cast<QtEditControl*>(edit.get())->widget();
  const auto press = [widget](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                              const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &up);
  };
  // Each character as a keyboard sends it: Shift first for a capital.
  const auto typeText = [&press](const QString& text) {
    for (const QChar c : text) {
      if (c.isUpper()) {
        press(Qt::Key_Shift, Qt::ShiftModifier);
        press(c.unicode(), Qt::ShiftModifier, QString(c));
      } else if (c == QChar(u'\n')) {
        press(Qt::Key_Return, Qt::NoModifier, "\r");
      } else {
        press(c.toUpper().unicode(), Qt::NoModifier, QString(c));
      }
    }
  };
  const auto focusOut = [widget] {
    QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(widget, &out);
  };
  const auto click = [widget] {
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget->viewport(), &down);
  };
  const std::string loaded = "SER X = 1";
  struct Case {
    const char* what;
    std::function<void()> steps;
    std::string typed;     // the text after the steps
    std::string undone;    // after Deshacer
  };
  const std::vector<Case> cases = {
      {"capitals and a blank", [&] { typeText("ABCDE FG"); }, "SER X = 1ABCDE FG", loaded},
      {"capitals only", [&] { typeText("XYZ"); }, "SER X = 1XYZ", loaded},
      {"a new line, erasing, CapsLock and a tab",
       [&] {
         typeText("\nSER Z = 2");
         press(Qt::Key_Backspace, Qt::NoModifier, "\b");
         press(Qt::Key_CapsLock);
         press(Qt::Key_3, Qt::NoModifier, "3");
         press(Qt::Key_Tab, Qt::NoModifier, "\t");
         typeText("X");
       },
       "SER X = 1\nSER Z = 3\tX", loaded},
      {"a dead key before an accented letter",
       [&] {
         typeText("AN");
         press(Qt::Key_Dead_Tilde);
         press(0xd1, Qt::ShiftModifier, QString(QChar(0xd1)));
         typeText("O");
       },
       "SER X = 1AN\u00d1O", loaded},
      {"composed text from an input method",
       [&] {
         typeText("A");
         QInputMethodEvent composed;
         composed.setCommitString(QString(QChar(0xe9)));
         QApplication::sendEvent(widget, &composed);
         typeText("B");
       },
       "SER X = 1A\u00e9B", loaded},
      {"a key that moves ends the run",
       [&] {
         typeText("AB");
         press(Qt::Key_Left);
         typeText("C");
       },
       "SER X = 1ACB", "SER X = 1AB"},
      {"a command between ends the run",
       [&] {
         typeText("AB");
         focusOut();
         typeText("C");
       },
       "SER X = 1ABC", "SER X = 1AB"},
      {"a click ends the run",
       [&] {
         typeText("AB");
         click();
         edit->setSelection(-1, -1);
         typeText("C");
       },
       "SER X = 1ABC", "SER X = 1AB"},
      {"a paste is an edit of its own, and typing after it another",
       [&] {
         typeText("AB");
         edit->setSelection(-1, -1);
         QApplication::clipboard()->setText("PQ");
         edit->paste();
         typeText("C");
       },
       "SER X = 1ABPQC", "SER X = 1ABPQ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    edit->setText(loaded);
    edit->setSelection(-1, -1);
    widget->setFocus();
    c.steps();
    EXPECT_EQ(edit->text(), c.typed);
    edit->undo();
    EXPECT_EQ(edit->text(), c.undone);
    edit->undo();  // undone again, the edit comes back
    EXPECT_EQ(edit->text(), c.typed);
  }
}

}  // namespace
}  // namespace tarsil
