/*
 * Exercises the headless platform that stands in for the windowing system. It loads dialog
 * templates from a script, runs a DialogProcedure against a scripted HeadlessDialog, answers
 * message boxes from a queue, records canvas drawing, fakes a printer and file dialogs, and
 * shortens long paths for display. While a HeadlessPlatform is alive, the free functions
 * runDialog, showMessage, openDefaultPrinter and the file dialogs reach it; with none alive they
 * return their failure values. A script registered with onDialog runs when its template opens, and
 * each dialog, message, document and file dialog is appended to the platform's record vectors for
 * the checks.
 */
#include "tests/support/headless_platform.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/message_box.h"

namespace tarsil {
namespace {

// A dialog with every kind of control.
const char* const kScript = R"(
DIALOG 900 "Todos los controles" 240 160
  GROUPBOX -1 "Marco" 4 4 232 60
  STATIC 101 "Nombre:" 8 14 40 10
  EDIT 102 "" 50 12 80 12
  UPPEREDIT 103 "" 50 26 80 12
  MULTIEDIT 104 "" 140 12 90 40
  CHECKBOX 105 "Constante" 8 40 60 10 CHECKED
  RADIO 106 "Anual" 8 70 50 10 GROUP
  RADIO 107 "Trimestral" 8 82 50 10
  RADIO 108 "Mensual" 8 94 50 10
  RADIO 109 "Sí" 70 70 30 10 GROUP
  RADIO 110 "No" 70 82 30 10
  LISTBOX 111 "" 110 70 60 50 NOTIFY
  COMBOBOX 112 "" 180 70 50 60
  LISTBOX 113 "" 110 124 60 30
  BUTTON 1 "OK" 180 110 40 14 DEFAULT
  BUTTON 2 "Cancelar" 180 128 40 14
  BUTTON 120 "Ayuda" 180 144 40 14 DISABLED
END
MENU MENUP
  ITEM "&Decimales" 2007
END
DIALOG 901 "Con menú" 100 40 MENU MENUP
  BUTTON 1 "OK" 40 20 40 14 DEFAULT
END
)";

// Fills the lists, mirrors the list selection into the static, and on OK composes a
// line from every control.
class AllControlsProcedure final : public DialogProcedure {
 public:
  // Selection texts and the double-click marker, in the order onCommand saw them; the first test
  // expects exactly three entries.
  std::vector<std::string> notifications;
  // Set only on OK, so it stays empty when the dialog ends any other way.
  std::string composed;

  // Runs before the script acts. checkRadio(106, 108, 107) checks 107 within the group 106–108,
  // and 110 starts checked in the second group, so the script's press on 109 must clear 110.
  void onInit(DialogControls& d) override {
    d.setCaption("Controles");
    d.checkRadio(106, 108, 107);
    d.setChecked(110, true);
    for (const char* name : {"PIB", "CONSUMO", "RENTA"}) d.addItem(111, name);
    for (const char* name : {"uno", "dos"}) d.addItem(112, name);
    d.addItem(113, "silencio");
    d.setFocus(102);
  }
  bool onCommand(DialogControls& d, int id, Notification n) override {
    // Copies the newly selected row into static 101, then records what the static now holds, so
    // the entry also proves that setText took effect.
    if (id == 111 && n == Notification::kSelectionChanged) {
      d.setText(101, d.itemText(111, d.selectedIndex(111)));
      notifications.push_back("sel " + d.text(101));
      return true;
    }
    if (id == 111 && n == Notification::kDoubleClicked) {
      notifications.push_back("dbl");
      return true;
    }
    // List 113 is declared without NOTIFY, so the test expects this entry never to appear.
    if (id == 113) notifications.push_back("silent list notified");
    // Keeps button 120 enabled exactly while 105 is checked; the template starts with 105 CHECKED
    // and 120 DISABLED, and this runs only on a press.
    if (id == 105) {
      d.enable(120, d.isChecked(105));
      return true;
    }
    if (id == kIdOk) {
      // Finds the first checked radio of the first group, stopping at 109 if none is checked; with
      // 108 pressed it yields 108.
      int radio = 106;
      while (radio <= 108 && !d.isChecked(radio)) ++radio;
      // Joins the fields with '|'; the combo box contributes the text of its chosen item, "dos" in
      // the test.
      composed = d.text(102) + "|" + d.text(103) + "|" + d.text(104) + "|" +
                 (d.isChecked(105) ? "C" : "-") + "|" + std::to_string(radio) + "|" +
                 (d.isChecked(109) ? "si" : "no") + "|" + d.text(112);
      // 7 becomes runDialog's return value, which lets the test tell OK from Cancel.
      d.endDialog(7);
      return true;
    }
    if (id == kIdCancel) {
      d.endDialog(kIdCancel);
      return true;
    }
    return false;
  }
};

class HeadlessDialogTest : public ::testing::Test {
 protected:
  // Each test parses its own ResourceSet; the fixture member outlives the HeadlessPlatform that
  // points at it.
  HeadlessDialogTest() { resources.parseScript(kScript, "test.txt"); }
  ResourceSet resources;
};

TEST_F(HeadlessDialogTest, ProcedureReadsWhatTheUserDid) {
  HeadlessPlatform headless(&resources);
  AllControlsProcedure procedure;
  headless.onDialog(900, [](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Controles");
    EXPECT_EQ(d.focusedControl(), 102);
    EXPECT_TRUE(d.isChecked(107));
    EXPECT_FALSE(d.isEnabled(120));
    d.press(120);  // disabled: nothing happens
    d.type(102, "x = log(y)");
    // UPPEREDIT upper-cases what is typed, non-ASCII letters included, giving "SERIE ÑANDÚ".
    d.type(103, "serie ñandú");
    d.type(104, "línea 1\nlínea 2");
    d.press(105);  // clears the check box; the procedure disables 120 again
    d.press(108);
    d.press(109);
    // Choosing row 2 records "sel RENTA"; the double click on row 0 first changes the selection
    // ("sel PIB") and then adds "dbl".
    d.choose(111, 2);
    d.doubleClick(111, 0);
    // Neither this choice nor the combo box choice adds an entry: 113 does not notify, and the
    // procedure ignores 112.
    d.choose(113, 0);
    d.choose(112, 1);
    EXPECT_FALSE(d.isChecked(107));
    EXPECT_TRUE(d.isChecked(109));
    EXPECT_FALSE(d.isChecked(110));
    d.press(kIdOk);
    EXPECT_FALSE(d.isOpen());
  });
  EXPECT_EQ(runDialog(kNoWindow, 900, procedure), 7);
  EXPECT_EQ(procedure.composed, "x = log(y)|SERIE ÑANDÚ|línea 1\nlínea 2|-|108|si|dos");
  EXPECT_EQ(procedure.notifications, (std::vector<std::string>{"sel RENTA", "sel PIB", "dbl"}));
  ASSERT_EQ(headless.dialogs.size(), 1u);
  EXPECT_EQ(headless.dialogs[0].caption, "Controles");
  // False because the procedure ended the dialog itself.
  EXPECT_FALSE(headless.dialogs[0].leftOpen);
}

TEST_F(HeadlessDialogTest, OnlyTheDialogsOwnMenuItemsReachItsProcedure) {
  HeadlessPlatform headless(&resources);
  std::vector<int> commands;
  LambdaDialogProcedure procedure([](DialogControls&) {},
                                  [&commands](DialogControls& d, int id, Notification) {
                                    commands.push_back(id);
                                    if (id == kIdOk) d.endDialog(1);
                                    return true;
                                  });
  headless.onDialog(901, [](HeadlessDialog& d) {
    // 2046 is not in MENUP, so it never reaches the procedure; only 2007 and OK arrive.
    d.menu(2046);  // not in its menu
    d.menu(2007);
    d.press(kIdOk);
  });
  EXPECT_EQ(runDialog(kNoWindow, 901, procedure), 1);
  EXPECT_EQ(commands, (std::vector<int>{2007, kIdOk}));
}

TEST_F(HeadlessDialogTest, CloseBoxSendsCancelAndUnscriptedDialogsAreCancelled) {
  HeadlessPlatform headless(&resources);
  AllControlsProcedure procedure;
  // The close box reaches the procedure as a Cancel command.
  headless.onDialog(900, [](HeadlessDialog& d) { d.close(); });
  EXPECT_EQ(runDialog(kNoWindow, 900, procedure), kIdCancel);
  EXPECT_TRUE(procedure.composed.empty());

  // A procedure that ignores Cancel: the test platform ends the dialog and says so.
  LambdaDialogProcedure stubborn([](DialogControls&) {},
                                 [](DialogControls&, int, Notification) { return false; });
  // An empty script leaves the dialog open, so the platform cancels it itself and marks the record
  // leftOpen.
  headless.onDialog(900, [](HeadlessDialog&) {});
  EXPECT_EQ(runDialog(kNoWindow, 900, stubborn), kIdCancel);
  EXPECT_TRUE(headless.dialogs.back().leftOpen);
  EXPECT_EQ(runDialog(kNoWindow, 4242, stubborn), -1);  // no such template
}

TEST_F(HeadlessDialogTest, ListItemsSortedRemovedAndMultiSelected) {
  ResourceSet set;
  set.parseScript(R"(DIALOG 901 "L" 100 100
  LISTBOX 1 "" 0 0 50 50 SORT
  LISTBOX 2 "" 50 0 50 50 MULTISELECT
END
)",
                  "l.txt");
  HeadlessPlatform headless(&set);
  headless.onDialog(901, [](HeadlessDialog& d) {
    // SORT ignores case: in byte order 'C' comes before 'a', yet the expected order is a, b, C.
    for (const char* name : {"b", "C", "a"}) d.addItem(1, name);
    EXPECT_EQ(d.items(1), (std::vector<std::string>{"a", "b", "C"}));
    d.selectItem(1, 2);
    // Removing "a" moves the selected "C" from index 2 to 1, and the selection follows it.
    d.removeItem(1, 0);
    EXPECT_EQ(d.selectedIndex(1), 1);
    EXPECT_EQ(d.itemText(1, 1), "C");
    // An index past the end reads as an empty string.
    EXPECT_EQ(d.itemText(1, 5), "");
    for (const char* name : {"x", "y", "z"}) d.addItem(2, name);
    d.setItemSelected(2, 0, true);
    d.setItemSelected(2, 2, true);
    EXPECT_TRUE(d.isItemSelected(2, 0));
    EXPECT_FALSE(d.isItemSelected(2, 1));
    EXPECT_TRUE(d.isItemSelected(2, 2));
    // The script ends the dialog itself, so the procedure, which handles nothing, never has to.
    d.endDialog(1);
  });
  LambdaDialogProcedure procedure([](DialogControls&) {},
                                  [](DialogControls&, int, Notification) { return false; });
  EXPECT_EQ(runDialog(kNoWindow, 901, procedure), 1);
}

TEST(HeadlessMessages, AnswersComeFromTheQueueThenTheDefault) {
  ResourceSet none;
  HeadlessPlatform headless(&none);
  // Queued answers go, oldest first, to boxes that can use them.
  headless.queueAnswer(MessageAnswer::kNo);
  headless.queueAnswer(MessageAnswer::kCancel);
  // An OK box takes no queued answer.
  EXPECT_EQ(showMessage(kNoWindow, "Hecho", "Aviso"), MessageAnswer::kOk);
  EXPECT_EQ(showMessage(kNoWindow, "¿Desea guardar su trabajo?", "Aviso", MessageIcon::kQuestion,
                        MessageButtons::kYesNoCancel),
            MessageAnswer::kNo);
  // Cancel on a Yes/No box becomes No.
  EXPECT_EQ(showMessage(kNoWindow, "¿Desea ver la regresion?", "Aviso", MessageIcon::kQuestion,
                        MessageButtons::kYesNo),
            MessageAnswer::kNo);
  // The queue is empty by now, so this box gets the platform's default answer.
  EXPECT_EQ(showMessage(kNoWindow, "¿Sobreescribir?", "Aviso", MessageIcon::kStop,
                        MessageButtons::kOkCancel),
            MessageAnswer::kOk);  // the default Yes
  headless.setDefaultAnswer(MessageAnswer::kCancel);
  EXPECT_EQ(showMessage(kNoWindow, "?", "Aviso", MessageIcon::kQuestion,
                        MessageButtons::kYesNoCancel),
            MessageAnswer::kCancel);
  // The OK box is recorded too, so there are five entries; entry 1 is the save question.
  ASSERT_EQ(headless.messages.size(), 5u);
  EXPECT_EQ(headless.messages[1].text, "¿Desea guardar su trabajo?");
  EXPECT_EQ(headless.messages[1].icon, MessageIcon::kQuestion);
  // Cursor changes and beeps are only recorded, in call order.
  setCursor(CursorShape::kHourglass);
  setCursor(CursorShape::kArrow);
  beep();
  EXPECT_EQ(headless.cursors, (std::vector{CursorShape::kHourglass, CursorShape::kArrow}));
  EXPECT_EQ(headless.beeps, 1);
}

TEST(HeadlessMessages, NothingInstalledAnswersCancel) {
  // No HeadlessPlatform is alive here, so each call returns its failure value: kCancel, -1 and a
  // null printer.
  EXPECT_EQ(showMessage(kNoWindow, "x", "y", MessageIcon::kQuestion, MessageButtons::kYesNo),
            MessageAnswer::kCancel);
  LambdaDialogProcedure procedure([](DialogControls&) {},
                                  [](DialogControls&, int, Notification) { return false; });
  EXPECT_EQ(runDialog(kNoWindow, 1125, procedure), -1);
  EXPECT_EQ(openDefaultPrinter(), nullptr);
}

TEST(RecordingCanvasTest, RecordsPrimitivesWithTheirPensAndFonts) {
  RecordingCanvas canvas({640, 480});
  EXPECT_EQ(canvas.textMetrics().averageCharWidth, 8);
  // Widths count characters, not bytes: "año" is four bytes but three characters, 3 × 8 = 24.
  EXPECT_EQ(canvas.textWidth("año"), 24);
  canvas.setPen({{255, 0, 0}, 2, PenStyle::kDash});
  // Only drawing calls append ops, five here; pen, brush and text settings are carried on the ops
  // drawn after them.
  canvas.line(10, 20, 110, 20);
  // Starts at the previous line's end, (110, 20), and counts as a second kLine op.
  canvas.lineTo(110, 120);
  canvas.setBrush({kLightGrey, false});
  canvas.rectangle({5, 5, 50, 50});
  canvas.setTransparentText(true);
  canvas.setTextColour({0, 0, 255});
  canvas.textOut(12, 30, "Coeficiente");
  canvas.drawBitmap("imagen", 50, 10);
  ASSERT_EQ(canvas.ops.size(), 5u);
  EXPECT_EQ(canvas.ops[0].rect, (Rect{10, 20, 110, 20}));
  EXPECT_EQ(canvas.ops[0].pen, (Pen{{255, 0, 0}, 2, PenStyle::kDash}));
  EXPECT_EQ(canvas.ops[1].rect, (Rect{110, 20, 110, 120}));  // from the current position
  EXPECT_EQ(canvas.ops[2].brush.colour, kLightGrey);
  EXPECT_TRUE(canvas.ops[3].transparent);
  EXPECT_EQ(canvas.ops[3].colour, (Colour{0, 0, 255}));
  // Right edge is x plus the text width: 12 + 11 characters × 8 = 100.
  EXPECT_EQ(canvas.ops[3].rect.right, 12 + 11 * 8);
  EXPECT_TRUE(canvas.hasText("Coef"));
  EXPECT_EQ(canvas.count(RecordingCanvas::OpKind::kLine), 2);
  EXPECT_EQ(canvas.ops[4].text, "imagen");
}

TEST(FakePrinter, DocumentsPagesAndInjectedFailures) {
  ResourceSet none;
  HeadlessPlatform headless(&none);
  {
    // The device counts as open until its unique_ptr is destroyed at the end of this block.
    auto device = openDefaultPrinter();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(headless.openPrinterDevices, 1);
    ASSERT_TRUE(device->startDocument("Imprime1: Imprimiendo"));
    ASSERT_TRUE(device->startPage());
    device->canvas().textOut(0, 0, "página 1");
    ASSERT_TRUE(device->endPage());
    ASSERT_TRUE(device->endDocument());
    EXPECT_EQ(device->pageSize(), (Size{2480, 3508}));
  }
  EXPECT_EQ(headless.openPrinterDevices, 0);
  headless.failStartPageAt = 1;  // the second page start of the test fails
  {
    auto device = openDefaultPrinter();
    // failStartPageAt counts startPage calls from zero over the platform's life; the first block
    // made call 0, so this start is call 1 and fails.
    ASSERT_TRUE(device->startDocument("Imprime: Imprimiendo"));
    EXPECT_FALSE(device->startPage());
  }  // released with the document open: aborted
  // The first document ended normally; the second is marked aborted because its device was
  // destroyed with the document still open.
  ASSERT_EQ(headless.documents.size(), 2u);
  EXPECT_EQ(headless.documents[0].name, "Imprime1: Imprimiendo");
  EXPECT_EQ(headless.documents[0].pages.at(0).texts(), std::vector<std::string>{"página 1"});
  EXPECT_TRUE(headless.documents[0].ended);
  EXPECT_TRUE(headless.documents[1].aborted);
  headless.hasDefaultPrinter = false;
  EXPECT_EQ(openDefaultPrinter(), nullptr);
}

// A printout of three pages the way the print service makes it: the first page in the
// document "Imprime1: Imprimiendo", each further page a one-page continuation document
// "Imprime: Imprimiendo" that ends the one before it.
TEST(FakePrinter, CapturesAPrintoutWithContinuationDocuments) {
  ResourceSet none;
  HeadlessPlatform headless(&none);
  // The first device stays open while each continuation is opened, ended and replaced, so two
  // devices are live at once.
  auto first = openDefaultPrinter();
  ASSERT_TRUE(first->startDocument("Imprime1: Imprimiendo"));
  ASSERT_TRUE(first->startPage());
  first->canvas().textOut(100, 100, "Listado de Series");
  std::unique_ptr<PrinterDevice> continuation;
  for (int page = 2; page <= 3; ++page) {
    if (continuation) {
      continuation->endPage();
      continuation->endDocument();
    }
    continuation = openDefaultPrinter();
    ASSERT_TRUE(continuation->startDocument("Imprime: Imprimiendo"));
    ASSERT_TRUE(continuation->startPage());
    continuation->canvas().textOut(100, 100, "página " + std::to_string(page));
  }
  // Everything is ended before release, the continuation first, so no document is aborted.
  continuation->endPage();
  continuation->endDocument();
  continuation.reset();
  first->endPage();
  first->endDocument();
  first.reset();

  // Documents are recorded in the order startDocument was called, so the first device's document
  // comes first.
  ASSERT_EQ(headless.documents.size(), 3u);
  EXPECT_EQ(headless.documents[0].name, "Imprime1: Imprimiendo");
  EXPECT_EQ(headless.documents[1].name, "Imprime: Imprimiendo");
  EXPECT_EQ(headless.documents[2].name, "Imprime: Imprimiendo");
  for (const auto& document : headless.documents) {
    EXPECT_TRUE(document.ended);
    EXPECT_FALSE(document.aborted);
    EXPECT_EQ(document.pages.size(), 1u);
  }
  EXPECT_EQ(headless.documents[2].pages[0].texts(), std::vector<std::string>{"página 3"});
  EXPECT_EQ(headless.openPrinterDevices, 0);
}

TEST(HeadlessFiles, QueuedNamesThenCancel) {
  ResourceSet none;
  HeadlessPlatform headless(&none);
  headless.queueFileName("/tmp/a.txt");
  FileDialogRequest request{{{"Archivos de texto (*.TXT)", "*.txt"}}, "txt", "", true, false, {}};
  EXPECT_EQ(askOpenFileName(kNoWindow, request), "/tmp/a.txt");
  // The queue is spent after one name, so the save dialog is cancelled; both dialogs are still
  // recorded.
  EXPECT_EQ(askSaveFileName(kNoWindow, request), std::nullopt);
  ASSERT_EQ(headless.fileDialogs.size(), 2u);
  EXPECT_TRUE(headless.fileDialogs[1].save);
  EXPECT_EQ(headless.fileDialogs[0].request.filters[0].pattern, "*.txt");
}

TEST(HeadlessFiles, OnlyASlashEndsAFolder) {
  // Only '/' separates folders: a backslash is an ordinary character, and a path ending in '/' has
  // an empty title.
  const std::pair<const char*, const char*> cases[] = {
      {"/tmp/dir/b.TR2", "b.TR2"},
      {"b.TR2", "b.TR2"},
      {"/tmp/dir/Q1.2024\\datos", "Q1.2024\\datos"},
      {"/tmp/a\\b/c\\", "c\\"},
      {"/tmp/dir/", ""},
  };
  for (const auto& [path, title] : cases) EXPECT_EQ(fileTitle(path), title) << path;
}

}  // namespace
}  // namespace tarsil

// A path in a box: whole up to 160 characters; longer, its first 50 and its last 100
// characters with "…" between, cut between characters (the "ñ" are two bytes each).
TEST(ShownPath, ALongPathShowsItsStartAndEnd) {
  // 1 + 150 + 9 = 160 characters, the longest shown whole; one more character gives 161, shown as
  // the first 50, "…" and substr(61), the last 100.
  const std::string folder160 = "/" + std::string(150, 'c') + "/DATOS.TR";  // 160 characters
  const std::string name = "/" + std::string(95, 'n') + ".TR2";              // 100 characters
  // 6 + 4990 + 100 characters, so its last 100 are exactly name.
  const std::string longPath = "/home/" + std::string(4990, 'a') + name;
  // 261 characters: the first 50 are "/" and 49 x, the last 100 all y.
  const std::string wide = "/" + std::string(60, 'x') + std::string(200, 'y');
  std::string accented;  // 300 characters, "ñ" throughout
  // 300 characters in 450 bytes; the expected start is 25 "añ" pairs and the end 50 pairs, so no
  // "ñ" is split.
  for (int i = 0; i < 150; ++i) accented += "añ";
  const struct {
    std::string path;
    std::string shown;
  } cases[] = {
      {"/tmp/DATOS.TR2", "/tmp/DATOS.TR2"},
      {folder160, folder160},
      {folder160 + "2", folder160.substr(0, 50) + "…" + (folder160 + "2").substr(61)},
      {longPath, longPath.substr(0, 50) + "…" + name},
      {wide, wide.substr(0, 50) + "…" + std::string(100, 'y')},
      {accented, [] {
         std::string start, end;
         for (int i = 0; i < 25; ++i) start += "añ";
         for (int i = 0; i < 50; ++i) end += "añ";
         return start + "…" + end;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.size());
    EXPECT_EQ(tarsil::shownPath(c.path), c.shown);
  }
  // withShownPath fills %s with the shortened path.
  EXPECT_EQ(tarsil::withShownPath("La ruta del fichero es demasiado larga: %s", longPath),
            "La ruta del fichero es demasiado larga: " + longPath.substr(0, 50) + "…" + name);
}
