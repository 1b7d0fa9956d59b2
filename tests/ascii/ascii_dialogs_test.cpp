// The format dialogs: what each control gives the transfer's options, and the checks of the
// fixed-format field table.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "shell/ascii/ascii_dialogs.h"
#include "tests/ascii/ascii_test_work.h"

namespace tarsil::testing {
namespace {

// The list control whose items are the field entries. The tests read it with items() and choose
// from it with choose().
constexpr int kFieldList = 3005;

// Each test builds its own work of 20 observations. state receives what the dialog procedures
// write, and each run method registers its script before running the dialog, so the headless
// platform plays it when the dialog opens.
struct Dialogs : AsciiWork {
  AsciiTransferState state;
  explicit Dialogs(DataType type = kUndated) : AsciiWork(20, type) {}
  void runVariable(HeadlessPlatform::DialogScript script) {
    platform.onDialog(kAsciiVariableDialog, std::move(script));
    // The procedure is built on the stack over work and state and lives only for this run.
    AsciiVariableFormatDialogProc procedure(work, state);
    runDialog(kNoWindow, kAsciiVariableDialog, procedure);
  }
  void runFixed(HeadlessPlatform::DialogScript script) {
    platform.onDialog(kAsciiFixedDialog, std::move(script));
    AsciiFixedFormatDialogProc procedure(work, state);
    runDialog(kNoWindow, kAsciiFixedDialog, procedure);
  }
};

// Fills the four boxes in the order the tests use for a field (code, type, start, length), then
// presses the button that adds the field. A refused field shows a message instead.
void addField(HeadlessDialog& d, const std::string& code, const std::string& type,
              const std::string& start, const std::string& length) {
  d.type(132, code);
  d.type(133, type);
  d.type(134, start);
  d.type(135, length);
  d.press(5020);
}

// A radio value of 0 leaves the radios as the dialog opens them. Text is typed in every case, so
// the cases also show when the typed text counts.
TEST(AsciiVariableDialog, SeparatorAndDelimiterChoices) {
  struct Case {
    const char* name;
    int separatorRadio;
    std::string separatorText;
    int delimiterRadio;
    std::string delimiterText;
    char separator;
    char delimiter;
  };
  // "OtherSemicolon" shows that blanks before the typed character are skipped. Empty text or a
  // control character as the other separator gives a blank, and "TabsNoDelimiter" gives a
  // delimiter of 0.
  const Case cases[] = {
      {"Defaults", 0, "", 0, "", ',', '"'},
      {"TabsNoDelimiter", 4002, "", 4005, "", '\t', 0},
      {"OtherSemicolon", 4003, "  ;", 4006, " '", ';', '\''},
      {"OtherEmptyIsBlank", 4003, "", 4006, "", ' ', 0},
      {"OtherControlIsBlank", 4003, "\x01", 4004, "", ' ', '"'},
  };
  for (const Case& c : cases) {
    Dialogs w;
    w.runVariable([&c](HeadlessDialog& d) {
      // Three controls open checked and the separator text opens as one blank. Every case starts
      // from that state.
      EXPECT_TRUE(d.isChecked(4001) && d.isChecked(4004) && d.isChecked(4115));
      EXPECT_EQ(d.text(161), " ");
      if (c.separatorRadio != 0) d.press(c.separatorRadio);
      if (c.delimiterRadio != 0) d.press(c.delimiterRadio);
      d.type(161, c.separatorText);
      d.type(162, c.delimiterText);
      d.press(kIdOk);
    });
    EXPECT_EQ(w.state.options.separator, c.separator) << c.name;
    EXPECT_EQ(w.state.options.delimiter, c.delimiter) << c.name;
    // Accepting the dialog marks the options valid and in variable format.
    EXPECT_EQ(w.state.options.optionsValid, 1);
    EXPECT_EQ(w.state.options.variableFormat, 1);
  }
}

// The same six presses give the same options for undated and panel data, except for where the
// label field sits.
TEST(AsciiVariableDialog, CheckBoxesAndPanelFields) {
  for (const DataType type : {kUndated, kPanel}) {
    Dialogs w(type);
    // Mode 0 exports, as the caption checked below confirms.
    w.state.options.importMode = 0;
    w.runVariable([](HeadlessDialog& d) {
      // Each control is pressed once, which toggles it from its opening state.
      for (int box : {1014, 1015, 1016, 1021, 1022, 4206}) d.press(box);
      d.press(kIdOk);
    });
    const AsciiTransferOptions& o = w.state.options;
    EXPECT_EQ(w.platform.dialogs.back().caption, "Exportación de Series: Formato variable");
    EXPECT_EQ(o.firstRecordCodes, 1);
    EXPECT_EQ(o.decimalComma, 1);
    EXPECT_EQ(o.onlyLabelsDelimited, 0);
    // A panel record begins with its period and individual cells, so the label is the third field
    // and labelsField is 2 instead of 1.
    EXPECT_EQ(o.labelsField, type == kPanel ? 2 : 1) << "the third field wins in a panel";
    EXPECT_EQ(o.panelFields, type == kPanel ? 1 : 0);
  }
}

TEST(AsciiVariableDialog, CancelInvalidatesAnEarlierFormat) {
  Dialogs w;
  // Set beforehand, so the test shows Cancel turning it off rather than merely leaving it off.
  w.state.options.optionsValid = 1;
  w.runVariable([](HeadlessDialog& d) { d.press(kIdCancel); });
  EXPECT_EQ(w.state.options.optionsValid, 0);
}

TEST(AsciiFixedDialog, AddingFieldsProposesTheNextStart) {
  Dialogs w;
  w.runFixed([](HeadlessDialog& d) {
    // The start box opens at 1.
    EXPECT_EQ(d.text(134), "1");
    addField(d, "X", "n", "1", "10");
    EXPECT_EQ(d.text(132), "");
    EXPECT_EQ(d.text(133), "n");
    // After adding a field at 1 with length 10, the code and length are emptied and the type is
    // kept. The next start is proposed as 1 + 10 = 11.
    EXPECT_EQ(d.text(134), "11");
    EXPECT_EQ(d.text(135), "");
    // The type is accepted in lowercase and in uppercase.
    addField(d, "Y", "N", "11", "8");
    d.press(kIdOk);
  });
  ASSERT_EQ(w.state.fixedFieldTable.size(), 2u);
  EXPECT_EQ(w.state.fixedFieldTable[1].code, "Y");
  EXPECT_EQ(w.state.fixedFieldTable[1].start, 11);
  EXPECT_EQ(w.state.fixedFieldTable[1].length, 8);
  // The fixed dialog sets variableFormat to 0 and marks the options valid.
  EXPECT_EQ(w.state.options.variableFormat, 0);
  EXPECT_EQ(w.state.options.optionsValid, 1);
}

TEST(AsciiFixedDialog, FieldChecksOutsideAPanel) {
  struct Case {
    const char* name;
    bool exporting;
    std::vector<std::vector<std::string>> fields;  // code, type, start, length
    std::string message;
  };
  // In the two-field cases the first field is accepted and the second refused: a label field DENO
  // must come first, type A is allowed only in the first field, and a code may not repeat. DENO
  // itself must have type A. A start of 0 and a length that is not a number are refused.
  const std::vector<Case> cases = {
      {"NoCode", false, {{"  ", "N", "1", "2"}}, "Introduzca nombre de serie"},
      {"ExportUnknownSeries", true, {{"ZZ", "N", "1", "2"}}, "Nombre de serie no existe"},
      {"LabelsLater", false, {{"X", "N", "1", "2"}, {"DENO", "A", "3", "2"}},
       "Las Etiquetas deben estar en el primer campo"},
      {"Repeated", false, {{"X", "N", "1", "2"}, {"X", "N", "3", "2"}}, "Nombre de serie repetido"},
      {"BadType", false, {{"X", "P", "1", "2"}}, "Tipo debe ser 'A' ó 'N'"},
      {"TypeALater", false, {{"X", "N", "1", "2"}, {"L", "A", "3", "2"}}, "Tipo debe ser 'N'"},
      {"BadStart", false, {{"X", "N", "0", "2"}}, "Posición de inicio no válida"},
      {"BadLength", false, {{"X", "N", "1", "x"}}, "Longitud no válida"},
      {"DenoNotA", false, {{"DENO", "N", "1", "2"}}, "Tipo debe ser 'A'"},
  };
  for (const Case& c : cases) {
    Dialogs w;
    w.addSeries("X", {1});
    // Mode 0 exports, so codes are checked against the work's series. Mode 1 imports.
    w.state.options.importMode = c.exporting ? 0 : 1;
    w.runFixed([&c](HeadlessDialog& d) {
      if (c.exporting) d.press(5021);  // leaves the default layout empty of its field X
      for (const auto& f : c.fields) addField(d, f[0], f[1], f[2], f[3]);
      // Every case cancels. The messages come from the refused additions, and only the last one is
      // compared.
      d.press(kIdCancel);
    });
    // An ASSERT, so the checks below never read back() of an empty list.
    ASSERT_FALSE(w.platform.messages.empty()) << c.name;
    EXPECT_EQ(w.platform.messages.back().text, c.message) << c.name;
    EXPECT_EQ(w.platform.messages.back().caption, "Aviso") << c.name;
    EXPECT_EQ(w.platform.messages.back().icon, MessageIcon::kInformation) << c.name;
  }
}

// With labels on and 100 series, the export layout starts from the whole work: one DENO field plus
// one field per series, each 18 columns wide.
TEST(AsciiFixedDialog, ExportStartsFromTheWholeWorkAndHoldsLargeStarts) {
  Dialogs w;
  w.work.settings.observationLabelsFlag = 1;
  for (int j = 0; j < 100; ++j) w.addSeries("S" + std::to_string(j), {1});
  w.state.options.importMode = 0;
  w.runFixed([](HeadlessDialog& d) {
    EXPECT_EQ(d.items(kFieldList).size(), 101u);
    // An entry joins type, start, length and code with "---". DENO is type A at start 1 with
    // length 18.
    EXPECT_EQ(d.items(kFieldList)[0], "A---  1--- 18---DENO");
    // The hundredth series starts at 1 + 18 * 100 = 1801, a start four digits wide.
    EXPECT_EQ(d.items(kFieldList)[100], "N---1801--- 18---S99");
    // S1 is already in the layout, so this addition is refused as repeated and the table keeps its
    // 101 fields.
    addField(d, "S1", "N", "1", "1");  // already there
    d.press(kIdOk);
  });
  EXPECT_EQ(w.platform.messages.back().text, "Nombre de serie repetido");
  ASSERT_EQ(w.state.fixedFieldTable.size(), 101u);
  EXPECT_EQ(w.state.fixedFieldTable[100].start, 1801) << "starts past 999 are read back whole";
  EXPECT_EQ(w.state.fixedFieldTable[100].seriesIndex, 99);
  // DENO in first place gives labelsField 1.
  EXPECT_EQ(w.state.options.labelsField, 1);
}

TEST(AsciiFixedDialog, AtMostOneHundredAndThreeFields) {
  Dialogs w;
  // Fills the table to kMaxFixedFields before the dialog opens, with 5-column fields at 1, 6, 11
  // and so on.
  for (int i = 0; i < kMaxFixedFields; ++i)
    w.state.fixedFieldTable.push_back({"F" + std::to_string(i), 'N', 1 + 5 * i, 5, 0});
  w.runFixed([](HeadlessDialog& d) {
    addField(d, "LAST", "N", "600", "5");
    d.press(kIdOk);
  });
  // One field more is refused, and the table keeps its size.
  EXPECT_EQ(w.platform.messages.back().text, "Demasiadas Series");
  EXPECT_EQ(w.state.fixedFieldTable.size(), static_cast<std::size_t>(kMaxFixedFields));
}

TEST(AsciiFixedDialog, CodesWithDashesAndRemovingAField) {
  Dialogs w;
  w.runFixed([](HeadlessDialog& d) {
    // The code holds a dash even though entries use dashes as separators. It must still read back
    // whole.
    addField(d, "A-B", "N", "1", "4");
    addField(d, "C", "N", "5", "4");
    // Chooses C, the second entry, and removes it. Its code and start return to the boxes.
    d.choose(kFieldList, 1);
    d.press(5021);
    EXPECT_EQ(d.text(132), "C");
    EXPECT_EQ(d.text(134), "5");
    EXPECT_EQ(d.items(kFieldList).size(), 1u);
    d.press(kIdOk);
  });
  ASSERT_EQ(w.state.fixedFieldTable.size(), 1u);
  EXPECT_EQ(w.state.fixedFieldTable[0].code, "A-B");
}

TEST(AsciiFixedDialog, ExportRefusesAnEntryThatNamesNoSeries) {
  Dialogs w;
  w.addSeries("A", {1});
  w.state.options.importMode = 0;
  w.runFixed([&w](HeadlessDialog& d) {
    // Turns the series name A into Z while the dialog is open, so the layout names a series the
    // work no longer holds.
    w.store.seriesNames[0][0] = 'Z';  // the series was renamed while the list was open
    d.press(kIdOk);
    // OK is refused, and the dialog stays open until Cancel.
    EXPECT_TRUE(d.isOpen());
    d.press(kIdCancel);
  });
  EXPECT_EQ(w.platform.messages.back().text, "Nombre de serie no existe");
}

TEST(AsciiFixedDialog, PanelImportWithIndividualsFirst) {
  Dialogs w(kPanel);
  // A firstConcept of 1 puts individuals first in a panel record.
  w.work.panelStructure.firstConcept = 1;
  w.runFixed([](HeadlessDialog& d) {
    addField(d, "V", "N", "14", "6");
    // INDI as the second field is refused, so V is the only entry in the list.
    addField(d, "INDI", "I", "1", "3");
    EXPECT_EQ(d.items(kFieldList).size(), 1u);
    d.choose(kFieldList, 0);
    // Removes V so the fields can be added again in the required order: individual, period, label,
    // series.
    d.press(5021);
    addField(d, "INDI", "I", "1", "3");
    addField(d, "PERI", "P", "4", "4");
    addField(d, "DENO", "A", "8", "6");
    addField(d, "V", "N", "14", "6");
    d.press(kIdOk);
  });
  // front() is the refusal of INDI, the first message shown.
  EXPECT_EQ(w.platform.messages.front().text, "Los individúos deben estar en el primer campo");
  EXPECT_EQ(w.state.options.panelFields, 1);
  // DENO as the third field gives labelsField 2, as in the variable dialog's panel case.
  EXPECT_EQ(w.state.options.labelsField, 2);
  EXPECT_EQ(w.state.fixedFieldTable.size(), 4u);
}

TEST(AsciiFixedDialog, PanelOrderIsCheckedAtOk) {
  Dialogs w(kPanel);  // period first
  // The table is set before opening, so the order is checked only when OK is pressed, never as
  // fields are added.
  w.state.fixedFieldTable = {{"PERI", 'P', 1, 4, 0}, {"V", 'N', 5, 4, 0}};
  w.runFixed([](HeadlessDialog& d) {
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  EXPECT_EQ(w.platform.messages.back().text, "El segundo campo deben ser los individuos");
  EXPECT_EQ(w.platform.messages.back().caption, "Aviso");
  // The refused OK and the Cancel after it leave the options invalid.
  EXPECT_EQ(w.state.options.optionsValid, 0);
}

TEST(AsciiFixedDialog, EntriesReadBackWhole) {
  // A start of four digits and a code holding a dash.
  const FixedFieldRecord field{"X-1", 'N', 1234, 56, 0};
  FixedFieldRecord back;
  ASSERT_TRUE(parseFixedFieldEntry(fixedFieldEntry(field), back));
  EXPECT_EQ(back.code, "X-1");
  EXPECT_EQ(back.start, 1234);
  EXPECT_EQ(back.length, 56);
  EXPECT_FALSE(parseFixedFieldEntry("", back));
  // Empty text, and text that does not hold a whole entry, are refused.
  EXPECT_FALSE(parseFixedFieldEntry("N-1-2", back));
}

}  // namespace
}  // namespace tarsil::testing
