// Scripted runs of the data-type command: dialog "Tipos de datos" and the range dialogs.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "services.h"
#include "setup_test_work.h"
#include "shell/setup/data_type.h"

namespace tarsil::testing {
namespace {

using Script = HeadlessPlatform::DialogScript;

// Dialog 1111 filled with a name and a type radio, then OK.
Script chooseType(std::string name, int radio) {
  return [name, radio](HeadlessDialog& d) {
    d.type(101, name);
    d.press(radio);
    d.press(kIdOk);
  };
}

Script typeRange(std::string start, std::string end) {
  return [start, end](HeadlessDialog& d) {
    d.type(104, start);
    d.type(105, end);
    d.press(kIdOk);
  };
}

// A work that already holds an annual work named OLD with one series.
struct ExistingWork : SetupWork {
  ExistingWork() {
    std::strcpy(work.seriesStore.workName, "OLD");
    work.seriesStore.dataType = kAnnual;
    setRangeText("1990#2000");
    initNewWork(work, kNoWindow);
    addSeries(0, 10);
  }
  void expectUnchanged() const {
    EXPECT_STREQ(work.seriesStore.workName, "OLD");
    EXPECT_EQ(work.seriesStore.dataType, kAnnual);
    EXPECT_EQ(rangeText(), "1990#2000");
    EXPECT_EQ(work.seriesStore.seriesCount, 1);
    EXPECT_EQ(work.seriesStore.observationCount, 11);
  }
};

TEST(DataTypeCommand, AnnualWorkFromTheDialogs) {
  SetupWork w;
  w.platform.onDialog(1111, chooseType("  ECON  ", 4002));
  w.platform.onDialog(1124, typeRange("1995", "2005"));
  EXPECT_EQ(onDataTypeCommand(w.work, kNoWindow), 1);
  EXPECT_EQ(w.platform.dialogIds(), (std::vector<int>{1111, 1124}));
  EXPECT_STREQ(w.work.seriesStore.workName, "ECON");
  EXPECT_EQ(w.work.seriesStore.dataType, kAnnual);
  EXPECT_EQ(w.rangeText(), "1995#2005");
  EXPECT_EQ(w.work.seriesStore.observationCount, 11);
  EXPECT_EQ(w.label(10), "2005");
  EXPECT_EQ(w.work.settings.observationLabelsFlag, 0);
  EXPECT_TRUE(w.platform.messages.empty());
}

TEST(DataTypeCommand, EachTypeBuildsItsWork) {
  struct Case {
    int radio;
    int rangeDialog;
    const char* start;
    const char* end;
    int count;
    const char* range;
    const char* lastLabel;
  } cases[] = {
      {4002, 1124, "", "", 4000, "2001#6000", "6000"},
      {4002, 1124, "", "1950", 2, "2001#2002", "2002"},
      {4003, 1116, "1995", "2000", 24, "1995.1#2000.4", "2000.4"},
      {4003, 1116, "1995.3", "", 4000, "1995.3#2995.2", "2995.2"},
      {4004, 1117, "1995.3", "1995.10", 8, "1995.03#1995.10", "1995.10"},
      {4004, 1117, "", "", 4000, "2001.01#2334.04", "2334.04"},
  };
  for (const Case& c : cases) {
    SetupWork w;
    w.platform.onDialog(1111, chooseType("W", c.radio));
    w.platform.onDialog(c.rangeDialog, typeRange(c.start, c.end));
    onDataTypeCommand(w.work, kNoWindow);
    EXPECT_EQ(w.work.seriesStore.observationCount, c.count) << c.start << " " << c.end;
    EXPECT_EQ(w.rangeText(), c.range);
    EXPECT_EQ(w.label(c.count - 1), c.lastLabel);
  }
}

TEST(DataTypeCommand, UndatedWithLabelsAsked) {
  SetupWork w;
  w.platform.onDialog(1111, chooseType("SINFECHA", 4001));
  w.platform.onDialog(1115, [](HeadlessDialog& d) {
    EXPECT_FALSE(d.isChecked(1018));
    d.press(1018);
    d.press(kIdOk);
  });
  onDataTypeCommand(w.work, kNoWindow);
  EXPECT_EQ(w.work.seriesStore.dataType, kUndated);
  EXPECT_EQ(w.work.seriesStore.observationCount, 4000);
  EXPECT_EQ(w.rangeText(), " 1 # 4000");
  EXPECT_EQ(w.work.settings.observationLabelsFlag, 1);
  EXPECT_EQ(w.label(3999), "4000");
  EXPECT_EQ(w.work.editorCells.firstEditableCell, 18);
}

TEST(DataTypeCommand, ProposesPROYEC01AndCancelBringsTheOldNameBack) {
  ExistingWork w;
  w.platform.onDialog(1111, [](HeadlessDialog& d) {
    EXPECT_EQ(d.text(101), "PROYEC01");
    EXPECT_TRUE(d.isChecked(4002));  // the work's type is selected
    d.type(101, "OTRO");
    d.press(4004);
    d.press(kIdCancel);
  });
  onDataTypeCommand(w.work, kNoWindow);
  // With series in the work, the warning comes first, even though the user then cancels.
  ASSERT_EQ(w.platform.messages.size(), 1u);
  EXPECT_EQ(w.platform.messages[0].text, "Guarde el fichero ó se perderán todos los datos");
  EXPECT_EQ(w.platform.messages[0].caption, "Aviso");
  w.expectUnchanged();
}

TEST(DataTypeCommand, RangeCancelledThenTypeCancelledLeavesTheWork) {
  ExistingWork w;
  w.platform.onDialog(1111, [](HeadlessDialog& d) {
    d.type(101, "NUEVO");
    d.press(4003);
    d.press(kIdOk);  // the quarterly dialog is cancelled: 1111 stays open
    EXPECT_TRUE(d.isOpen());
    EXPECT_EQ(d.focusedControl(), 101);
    d.press(kIdCancel);
  });
  w.platform.onDialog(1116, [](HeadlessDialog& d) { d.press(kIdCancel); });
  onDataTypeCommand(w.work, kNoWindow);
  w.expectUnchanged();
}

TEST(DataTypeCommand, RefusedRangeStaysOpenAndKeepsTheTypedTexts) {
  ExistingWork w;
  w.platform.onDialog(1111, [](HeadlessDialog& d) {
    d.type(101, "NUEVO");
    d.press(4002);
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  w.platform.onDialog(1111, chooseType("X", 4003));  // the second command
  w.platform.onDialog(1124, [](HeadlessDialog& d) {
    d.type(104, "1850");
    d.press(kIdOk);
    EXPECT_TRUE(d.isOpen());
    d.type(104, "2005");
    d.type(105, "1995");
    d.press(kIdOk);
    d.type(104, "");
    d.type(105, "18x9");  // read as 18
    d.press(kIdOk);
    d.type(105, "-1995");  // cut to 4 characters: -199
    d.press(kIdOk);
    EXPECT_TRUE(d.isOpen());
    d.press(kIdCancel);
  });
  onDataTypeCommand(w.work, kNoWindow);
  EXPECT_EQ(w.messageTexts(),
            (std::vector<std::string>{"Guarde el fichero ó se perderán todos los datos",
                                      "Año mínimo no válido", "Rango de años no válidos",
                                      "Año máximo no válido", "Año máximo no válido"}));
  EXPECT_EQ(w.platform.messages[1].caption, "Proceso cancelado");
  w.expectUnchanged();
  // The next range dialog shows the last years typed, refused ones too.
  w.platform.onDialog(1116, [](HeadlessDialog& d) {
    EXPECT_EQ(d.text(104), "");
    EXPECT_EQ(d.text(105), "-199");
    d.press(kIdCancel);
  });
  onDataTypeCommand(w.work, kNoWindow);
}

TEST(DataTypeCommand, NameAndTypeAreRequiredAndTheNameIsCutTo8) {
  SetupWork w;
  w.platform.onDialog(1111, [](HeadlessDialog& d) {
    d.type(101, "   ");
    d.press(4002);
    d.press(kIdOk);
    EXPECT_TRUE(d.isOpen());
    d.type(101, "PRESUPUESTOS");
    d.press(kIdOk);
  });
  w.platform.onDialog(1124, typeRange("1995", "1996"));
  onDataTypeCommand(w.work, kNoWindow);
  EXPECT_EQ(w.messageTexts(), (std::vector<std::string>{"Introduzca nombre fichero"}));
  EXPECT_STREQ(w.work.seriesStore.workName, "PRESUPUE");

  SetupWork none;
  none.platform.onDialog(1111, [](HeadlessDialog& d) {
    d.type(101, "W");
    d.press(kIdOk);  // the no-work state has no type selected
    EXPECT_TRUE(d.isOpen());
    d.press(kIdCancel);
  });
  onDataTypeCommand(none.work, kNoWindow);
  EXPECT_EQ(none.messageTexts(), (std::vector<std::string>{"Introduzca tipo de datos"}));
  EXPECT_EQ(none.work.seriesStore.dataType, kNoDataType);
  EXPECT_STREQ(none.work.seriesStore.workName, "Proyec01");
}

// The work name goes into the work file: a character its code page cannot hold is refused
// with a message and the dialog stays open; Latin letters pass.
TEST(DataTypeCommand, ANameTheWorkFileCannotHoldIsRefused) {
  SetupWork w;
  w.platform.onDialog(1111, [](HeadlessDialog& d) {
    d.type(101, "Łódź");
    d.press(4002);
    d.press(kIdOk);
    EXPECT_TRUE(d.isOpen());
    d.type(101, "Cádiz");
    d.press(kIdOk);
  });
  w.platform.onDialog(1124, typeRange("1995", "1996"));
  onDataTypeCommand(w.work, kNoWindow);
  EXPECT_EQ(w.messageTexts(),
            (std::vector<std::string>{
                "El fichero de trabajo no puede guardar el carácter \"Ł\": escriba otro"}));
  EXPECT_STREQ(w.work.seriesStore.workName, "Cádiz");
}

// A letter typed as a base and a combining mark is the letter it shows: held when the work
// file holds that letter, refused by its name otherwise.
TEST(DataTypeCommand, DecomposedLettersAreTheLettersTheyShow) {
  SetupWork w;
  w.platform.onDialog(1111, [](HeadlessDialog& d) {
    d.type(101, "Prze\u0328dzyn");
    d.press(4002);
    d.press(kIdOk);
    EXPECT_TRUE(d.isOpen());
    d.type(101, "Ma\u0301laga");
    d.press(kIdOk);
  });
  w.platform.onDialog(1124, typeRange("1995", "1996"));
  onDataTypeCommand(w.work, kNoWindow);
  EXPECT_EQ(w.messageTexts(),
            (std::vector<std::string>{
                "El fichero de trabajo no puede guardar el carácter \"ę\": escriba otro"}));
  EXPECT_STREQ(w.work.seriesStore.workName, "Málaga");
}

TEST(DataTypeCommand, NameIsCutTo8CharactersWhateverTheirBytes) {
  // Typed name and the name kept: 8 characters, each of one to three bytes in UTF-8.
  const std::pair<const char*, const char*> cases[] = {
      {"ÑANDÚ123", "ÑANDÚ123"},
      {"AÑOÑÑÑÑÑÑ", "AÑOÑÑÑÑÑ"},
      {"€€€€€€€€€", "€€€€€€€€"},
      // Composed before the cut: a combining mark is no character of its own.
      {"N\u0303ANDU\u0301123", "ÑANDÚ123"},
  };
  for (const auto& [typed, kept] : cases) {
    SetupWork w;
    w.platform.onDialog(1111, chooseType(typed, 4002));
    w.platform.onDialog(1124, typeRange("", ""));
    onDataTypeCommand(w.work, kNoWindow);
    EXPECT_STREQ(w.work.seriesStore.workName, kept) << typed;
  }
}

TEST(DataTypeCommand, HelpOpensTheRangePage) {
  SetupWork w;
  w.platform.onDialog(1111, [](HeadlessDialog& d) {
    d.press(5023);
    d.press(kIdCancel);
  });
  onDataTypeCommand(w.work, kNoWindow);
  EXPECT_EQ(w.platform.dialogIds(), (std::vector<int>{1111, 1114}));
}

}  // namespace
}  // namespace tarsil::testing
