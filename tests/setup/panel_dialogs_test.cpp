// Scripted runs of the panel dialogs inside the data-type command.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "services.h"
#include "setup_test_work.h"
#include "shell/setup/data_type.h"

namespace tarsil::testing {
namespace {

using Script = HeadlessPlatform::DialogScript;

Script choosePanel() {
  return [](HeadlessDialog& d) {
    d.type(101, "PANEL");
    d.press(4005);
    d.press(kIdOk);
  };
}

// Dialog 1118: the radio buttons given, then the periods dialog, then OK.
Script panelData(std::vector<int> radios, bool labels = false) {
  return [radios, labels](HeadlessDialog& d) {
    EXPECT_TRUE(d.isChecked(4057));
    EXPECT_TRUE(d.isChecked(4063));
    for (int radio : radios) d.press(radio);
    if (labels) {
      d.press(1018);
      d.press(5030);
    }
    d.press(5032);
    d.press(kIdOk);
  };
}

Script constantPeriods(std::string individuals, int radio, std::string start, std::string end) {
  return [=](HeadlessDialog& d) {
    d.type(251, individuals);
    d.press(radio);
    d.type(252, start);
    d.type(253, end);
    d.press(kIdOk);
  };
}

struct ConstantCase {
  std::vector<int> panelRadios;
  const char* individuals;
  int periodRadio;
  const char* start;
  const char* end;
  int count;
  const char* range;
  const char* first;
  const char* last;
};

TEST(ConstantPanelDialog, BuildsTheWorkWithItsDefaults) {
  const ConstantCase cases[] = {
      {{}, "3", 4059, "", "", 3999, "2001#3333", "2001-1", "3333-3"},
      {{}, "2", 4060, "", "", 4000, "2001#1#2500#4", "2001.1-1", "2500.4-2"},
      {{}, "1", 4061, "", "", 3996, "2001#01#2333#12", "2001.01-1", "2333.12-1"},
      {{4058}, "3", 4059, "1990", "1992", 9, "1990#1992", "1-1990", "3-1992"},
      {{}, "2", 4060, "1995.3", "1996", 12, "1995#3#1996#4", "1995.3-1", "1996.4-2"},
      // A derived end stops at 9999.
      {{}, "1", 4059, "9000", "", 1000, "9000#9999", "9000-1", "9999-1"},
      // Each box is cut to its width and read by its leading number.
      {{}, "2abc", 4059, "1990x", "19915", 4, "1990#1991", "1990-1", "1991-2"},
      {{}, "12345", 4059, "1990", "1990", 1234, "1990#1990", "1990-1", "1990-1234"},
      {{}, "2", 4061, "1995.123", "1995.12x", 2, "1995#12#1995#12", "1995.12-1", "1995.12-2"},
  };
  for (const ConstantCase& c : cases) {
    SetupWork w;
    w.platform.onDialog(1111, choosePanel());
    w.platform.onDialog(1118, panelData(c.panelRadios));
    w.platform.onDialog(1120, constantPeriods(c.individuals, c.periodRadio, c.start, c.end));
    onDataTypeCommand(w.work, kNoWindow);
    EXPECT_TRUE(w.platform.messages.empty()) << c.range;
    EXPECT_EQ(w.work.seriesStore.dataType, kPanel);
    EXPECT_EQ(w.rangeText(), c.range);
    EXPECT_EQ(w.work.seriesStore.observationCount, c.count) << c.range;
    EXPECT_EQ(w.label(0), c.first);
    EXPECT_EQ(w.label(c.count - 1), c.last);
    EXPECT_EQ(w.work.panelStructure.variableMode, 0);
    const std::string firstFour = std::string(c.individuals).substr(0, 4);
    EXPECT_EQ(w.work.panelStructure.count, std::atoi(firstFour.c_str()));
  }
}

TEST(ConstantPanelDialog, RefusalsKeepTheDialogOpen) {
  SetupWork w;
  w.platform.onDialog(1111, [](HeadlessDialog& d) {
    choosePanel()(d);
    d.press(kIdCancel);
  });
  w.platform.onDialog(1118, [](HeadlessDialog& d) {
    d.press(5032);
    d.press(kIdOk);  // 0 individuals
    EXPECT_TRUE(d.isOpen());
    d.press(kIdCancel);
  });
  w.platform.onDialog(1120, [](HeadlessDialog& d) {
    d.type(251, "-3");
    d.press(kIdOk);
    EXPECT_TRUE(d.isOpen());
    d.type(251, "0");
    d.type(252, "1850");
    d.press(kIdOk);
    EXPECT_TRUE(d.isOpen());
    d.type(251, "abc");  // no number: 0 individuals, accepted here
    d.type(252, "");
    d.press(kIdOk);
    EXPECT_FALSE(d.isOpen());
  });
  onDataTypeCommand(w.work, kNoWindow);
  EXPECT_EQ(w.messageTexts(),
            (std::vector<std::string>{"Individuos ha de ser mayor de cero", "Año mínimo no válido",
                                      "Introduzca datos"}));
  EXPECT_EQ(w.platform.messages[1].caption, "Proceso cancelado");
  EXPECT_EQ(w.platform.messages[2].caption, "Aviso");
  EXPECT_EQ(w.work.seriesStore.dataType, kNoDataType);
}

TEST(PeriodFirstPanelDialog, AddsSortsAndBuildsTheWork) {
  SetupWork w;
  w.platform.onDialog(1111, choosePanel());
  w.platform.onDialog(1118, panelData({4064}));
  w.platform.onDialog(1121, [](HeadlessDialog& d) {
    d.type(252, "1996");
    d.type(251, "3");
    d.press(5036);
    d.type(252, "1995");
    d.type(251, "2");
    d.press(5036);
    EXPECT_EQ(d.items(3001), (std::vector<std::string>{"1995", "1996"}));
    d.type(252, "999");
    d.press(5036);
    d.type(251, "0");
    d.press(5036);
    d.type(251, "x1");
    d.press(5036);
    d.type(251, "1");
    d.type(252, "1997.1.2");
    d.press(5036);
    d.choose(3001, 1);
    EXPECT_EQ(d.text(184), "3");
    d.press(kIdOk);
  });
  onDataTypeCommand(w.work, kNoWindow);
  EXPECT_EQ(w.messageTexts(),
            (std::vector<std::string>{"Período ha de ser mayor de mil",
                                      "Individuos ha de ser mayor de cero",
                                      "Individuos ha de ser mayor de cero",
                                      "Período ha de ser mayor de mil"}));
  EXPECT_EQ(w.rangeText(), "1995#1996");
  ASSERT_EQ(w.work.seriesStore.observationCount, 5);
  const char* expected[] = {"1995-1", "1995-2", "1996-1", "1996-2", "1996-3"};
  for (int t = 0; t < 5; ++t) EXPECT_EQ(w.label(t), expected[t]);
}

TEST(PeriodFirstPanelDialog, DeleteGivesTheEntryBackToTheBoxes) {
  SetupWork w;
  w.platform.onDialog(1111, choosePanel());
  w.platform.onDialog(1118, panelData({4064}));
  w.platform.onDialog(1121, [](HeadlessDialog& d) {
    for (const char* period : {"1990", "1991", "1992"}) {
      d.type(252, period);
      d.type(251, "2");
      d.press(5036);
    }
    d.choose(3001, 1);
    d.press(5037);
    EXPECT_EQ(d.text(252), "1991");
    EXPECT_EQ(d.text(251), "2");
    EXPECT_EQ(d.items(3001), (std::vector<std::string>{"1990", "1992"}));
    d.press(kIdOk);
  });
  onDataTypeCommand(w.work, kNoWindow);
  EXPECT_EQ(w.rangeText(), "1990#1992");
  EXPECT_EQ(w.work.seriesStore.observationCount, 4);
  EXPECT_EQ(w.label(2), "1992-1");
}

TEST(PeriodFirstPanelDialog, A4001stPeriodIsRefusedAndNothingWritten) {
  SetupWork w;
  for (PanelStructure* panel : {&w.work.panelStructure, &w.work.panelScratch}) {
    panel->variableMode = 1;
    panel->firstConcept = 0;
    panel->count = 4000;
    for (int e = 0; e < 4000; ++e) {
      panel->periodEntries[e].individualCount = 1;
      std::snprintf(panel->periodEntries[e].period, 12, "%d", 1000 + e);
    }
  }
  w.work.panelKindLast = 1;  // the period-first dialog was the last one opened
  w.platform.onDialog(1111, [](HeadlessDialog& d) {
    choosePanel()(d);
    d.press(kIdCancel);
  });
  w.platform.onDialog(1118, [](HeadlessDialog& d) {
    d.press(4064);
    d.press(5032);
    d.press(kIdCancel);
  });
  w.platform.onDialog(1121, [&w](HeadlessDialog& d) {
    EXPECT_EQ(d.items(3001).size(), 4000u);
    d.type(252, "9999");
    d.type(251, "7");
    d.press(5036);
    EXPECT_EQ(d.items(3001).size(), 4000u);
    EXPECT_EQ(w.work.panelScratch.periodEntries[3999].individualCount, 1);
    EXPECT_STREQ(w.work.panelScratch.periodEntries[3999].period, "4999");
    d.press(kIdCancel);
  });
  onDataTypeCommand(w.work, kNoWindow);
  EXPECT_EQ(w.messageTexts(), (std::vector<std::string>{"No se pueden introducir más periodos"}));
}

TEST(IndividualFirstPanelDialog, AddsIndividualsAndTheirPeriods) {
  SetupWork w;
  w.platform.onDialog(1111, choosePanel());
  w.platform.onDialog(1118, panelData({4058, 4064}));
  w.platform.onDialog(1122, [](HeadlessDialog& d) {
    d.type(251, "2");
    d.press(5036);
    d.type(251, "1");
    d.press(5036);
    EXPECT_EQ(d.items(3001), (std::vector<std::string>{"1", "2"}));
    d.choose(3001, 0);
    d.type(252, "1991");
    d.press(5038);
    d.type(252, "1990");
    d.press(5038);
    d.type(252, "500");
    d.press(5038);
    EXPECT_EQ(d.items(3006), (std::vector<std::string>{"1990", "1991"}));
    d.choose(3001, 1);
    EXPECT_TRUE(d.items(3006).empty());
    d.type(252, "1995");
    d.press(5038);
    d.type(251, "2");
    d.press(5036);  // already listed
    d.press(kIdOk);
  });
  onDataTypeCommand(w.work, kNoWindow);
  EXPECT_EQ(w.messageTexts(), (std::vector<std::string>{"Período ha de ser mayor de 1000",
                                                        "Individúo repetido"}));
  EXPECT_EQ(w.rangeText(), "1990#1995");
  ASSERT_EQ(w.work.seriesStore.observationCount, 3);
  EXPECT_EQ(w.label(0), "1-1990");
  EXPECT_EQ(w.label(1), "1-1991");
  EXPECT_EQ(w.label(2), "2-1995");
  EXPECT_EQ(w.work.panelStructure.firstConcept, 1);
  EXPECT_EQ(w.work.panelStructure.count, 2);
}

TEST(IndividualFirstPanelDialog, CapacitiesOf25PeriodsAnd50Individuals) {
  SetupWork w;
  w.platform.onDialog(1111, [](HeadlessDialog& d) {
    choosePanel()(d);
    d.press(kIdCancel);
  });
  w.platform.onDialog(1118, [](HeadlessDialog& d) {
    d.press(4064);
    d.press(4058);
    d.press(5032);
    d.press(kIdCancel);
  });
  w.platform.onDialog(1122, [](HeadlessDialog& d) {
    for (int i = 1; i <= 51; ++i) {
      d.type(251, std::to_string(i));
      d.press(5036);
    }
    EXPECT_EQ(d.items(3001).size(), 50u);
    d.choose(3001, 0);
    for (int year = 1990; year <= 2015; ++year) {
      d.type(252, std::to_string(year));
      d.press(5038);
    }
    EXPECT_EQ(d.items(3006).size(), 25u);
    d.choose(3006, 0);
    d.press(5039);
    EXPECT_EQ(d.text(252), "1990");
    EXPECT_EQ(d.items(3006).size(), 24u);
    d.press(kIdCancel);
  });
  onDataTypeCommand(w.work, kNoWindow);
  EXPECT_EQ(w.messageTexts(), (std::vector<std::string>{"No se pueden introducir más individúos",
                                                        "No se pueden introducir más periodos"}));
  EXPECT_EQ(w.work.seriesStore.dataType, kNoDataType);
}

TEST(PanelLabelsDialog, LabelsGoToTheIndividualsObservations) {
  SetupWork w;
  w.platform.onDialog(1111, choosePanel());
  w.platform.onDialog(1118, panelData({4058}, true));
  w.platform.onDialog(1119, [](HeadlessDialog& d) {
    EXPECT_EQ(d.text(251), "1");
    EXPECT_EQ(d.items(3001).size(), 50u);
    EXPECT_EQ(d.items(3001)[0], " 1---\"            \"");
    d.type(251, "51");
    d.type(252, "X");
    d.press(5036);
    d.type(251, "2");
    d.type(252, "NOMBRE MUY LARGO");
    d.press(5036);
    d.type(251, "1");
    d.type(252, " Uno ");
    d.press(5036);
    EXPECT_EQ(d.items(3001)[1], " 2---\"NOMBRE MUY L\"");
    // Twelve characters whatever their bytes: cut and padded by characters.
    d.type(251, "3");
    d.type(252, "Año último €uro");
    d.press(5036);
    d.type(251, "4");
    d.type(252, "Ñandú");
    d.press(5036);
    EXPECT_EQ(d.items(3001)[2], " 3---\"Año último €\"");
    EXPECT_EQ(d.items(3001)[3], " 4---\"Ñandú       \"");
    d.press(kIdOk);
  });
  w.platform.onDialog(1120, constantPeriods("4", 4059, "2000", "2001"));
  onDataTypeCommand(w.work, kNoWindow);
  EXPECT_EQ(w.messageTexts(), (std::vector<std::string>{"Orden de individúo no correcto"}));
  EXPECT_EQ(w.work.settings.observationLabelsFlag, 1);
  ASSERT_EQ(w.work.seriesStore.observationCount, 8);
  EXPECT_EQ(w.observationLabel(0), "Uno         ");
  EXPECT_EQ(w.observationLabel(2), "NOMBRE MUY L");
  EXPECT_EQ(w.observationLabel(4), "Año último €");
  EXPECT_EQ(w.observationLabel(6), "Ñandú       ");
}

TEST(PanelLabelsDialog, ALabelTheWorkFileCannotHoldIsRefused) {
  SetupWork w;
  w.platform.onDialog(1111, choosePanel());
  w.platform.onDialog(1118, panelData({4058}, true));
  w.platform.onDialog(1119, [](HeadlessDialog& d) {
    d.type(251, "1");
    d.type(252, "北京");
    d.press(5036);
    EXPECT_EQ(d.items(3001)[0], " 1---\"            \"") << "nothing is stored";
    d.type(252, "Pekín");
    d.press(5036);
    d.press(kIdOk);
  });
  w.platform.onDialog(1120, constantPeriods("4", 4059, "2000", "2001"));
  onDataTypeCommand(w.work, kNoWindow);
  EXPECT_EQ(w.messageTexts(),
            (std::vector<std::string>{
                "El fichero de trabajo no puede guardar el carácter \"北\": escriba otro"}));
  EXPECT_EQ(w.observationLabel(0), "Pekín       ");
}

// Letters typed as a base and a combining mark are composed before the label is cut and
// checked.
TEST(PanelLabelsDialog, DecomposedLettersAreComposed) {
  SetupWork w;
  w.platform.onDialog(1111, choosePanel());
  w.platform.onDialog(1118, panelData({4058}, true));
  w.platform.onDialog(1119, [](HeadlessDialog& d) {
    d.type(251, "1");
    d.type(252, "Prze\u0328dzyn");
    d.press(5036);
    EXPECT_EQ(d.items(3001)[0], " 1---\"            \"") << "nothing is stored";
    d.type(252, "A\u0301vila Ma\u0301laga");
    d.press(5036);
    EXPECT_EQ(d.items(3001)[0], " 1---\"Ávila Málaga\"");
    d.press(kIdOk);
  });
  w.platform.onDialog(1120, constantPeriods("4", 4059, "2000", "2001"));
  onDataTypeCommand(w.work, kNoWindow);
  EXPECT_EQ(w.messageTexts(),
            (std::vector<std::string>{
                "El fichero de trabajo no puede guardar el carácter \"ę\": escriba otro"}));
  EXPECT_EQ(w.observationLabel(0), "Ávila Málaga");
}

TEST(PanelLabelsDialog, NothingWhileTheLabelsBoxIsClear) {
  SetupWork w;
  w.platform.onDialog(1111, [](HeadlessDialog& d) {
    choosePanel()(d);
    d.press(kIdCancel);
  });
  w.platform.onDialog(1118, [](HeadlessDialog& d) {
    d.press(5030);
    d.press(kIdCancel);
  });
  onDataTypeCommand(w.work, kNoWindow);
  EXPECT_EQ(w.platform.dialogIds(), (std::vector<int>{1111, 1118}));
}

TEST(PanelLabelsDialog, CancelledLabelsEndTheCommandWithoutANewWork) {
  SetupWork w;
  w.work.seriesStore.dataType = kAnnual;
  w.setRangeText("1990#2000");
  initNewWork(w.work, kNoWindow);
  w.platform.onDialog(1111, choosePanel());
  w.platform.onDialog(1118, [](HeadlessDialog& d) {
    d.press(5032);
    d.press(1018);
    d.press(5030);
    d.press(kIdOk);  // accepted, but the labels dialog was cancelled
  });
  w.platform.onDialog(1120, constantPeriods("2", 4059, "", ""));
  w.platform.onDialog(1119, [](HeadlessDialog& d) { d.press(kIdCancel); });
  onDataTypeCommand(w.work, kNoWindow);
  EXPECT_EQ(w.work.seriesStore.dataType, kAnnual);
  EXPECT_EQ(w.rangeText(), "1990#2000");
  EXPECT_EQ(w.work.seriesStore.observationCount, 11);
  EXPECT_EQ(w.work.panelStructure.count, 0);  // panelStructure unchanged
  EXPECT_STREQ(w.work.seriesStore.workName, "Proyec01");
}

}  // namespace
}  // namespace tarsil::testing
