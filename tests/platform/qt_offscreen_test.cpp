// The Qt platform itself, on the offscreen platform plugin (QT_QPA_PLATFORM=offscreen).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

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
  static QApplication app(argc, argv);
  return app;
}

const char* const kScript = R"(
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
DIALOG 951 "Con menú" 200 60 MENU MENUP
  EDIT 11 "" 4 4 80 12
  BUTTON 1 "OK" 140 40 40 14 DEFAULT
END
)";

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

  // The size follows the dialog units of the dialog's font.
  const QFontMetrics metrics(dialog.font());
  EXPECT_EQ(dialog.width(), 200 * metrics.averageCharWidth() / 4);
  EXPECT_EQ(dialog.height(), 120 * metrics.height() / 8);
  ASSERT_NE(qobject_cast<QLineEdit*>(dialog.control(11)), nullptr);
  EXPECT_EQ(qobject_cast<QLabel*>(dialog.control(10))->text(), "Nombre:");
  EXPECT_EQ(dialog.control(11)->x(), 50 * metrics.averageCharWidth() / 4);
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

}  // namespace
}  // namespace tarsil
