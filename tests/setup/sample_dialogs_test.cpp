// Scripted runs of the sample dialog (1208) and of the current-sample dialog (1123).
#include <gtest/gtest.h>

#include "services.h"
#include "setup_test_work.h"
#include "shell/setup/sample_dialogs.h"

namespace tarsil::testing {
namespace {

struct QuarterlyWork : SetupWork {
  QuarterlyWork() {
    work.seriesStore.dataType = kQuarterly;
    setRangeText("1990#1#    # ");
    initNewWork(work, kNoWindow);
  }
};

TEST(SampleDialog, ShowsClearedBoundsAndOkOnThemSetsNone) {
  QuarterlyWork w;
  w.platform.onDialog(1208, [](HeadlessDialog& d) {
    EXPECT_EQ(d.text(177), "0.0");
    EXPECT_EQ(d.text(178), "0.0");
    d.press(kIdOk);
  });
  EXPECT_EQ(openSampleDialog(w.work, kNoWindow), 0);
  EXPECT_EQ(w.work.sampleBounds.startYear, 0);
  EXPECT_EQ(w.work.sampleBounds.endYear, 0);
  EXPECT_EQ(w.work.settings.sampleFirst, 0);
  EXPECT_EQ(w.work.settings.sampleLast, 3999);
}

TEST(SampleDialog, OkSetsTheBoundsAndRecomputes) {
  QuarterlyWork w;
  w.platform.onDialog(1208, [](HeadlessDialog& d) {
    d.type(177, " 1991 ");
    d.type(178, "1992.2");
    d.press(kIdOk);
  });
  openSampleDialog(w.work, kNoWindow);
  EXPECT_EQ(w.work.sampleBounds.startYear, 1991);
  EXPECT_EQ(w.work.sampleBounds.startSubPeriod, 0);
  EXPECT_EQ(w.work.sampleBounds.endYear, 1992);
  EXPECT_EQ(w.work.sampleBounds.endSubPeriod, 2);
  EXPECT_STREQ(w.work.sampleBounds.startLabel, "1991");
  EXPECT_EQ(w.work.settings.sampleFirst, 4);
  EXPECT_EQ(w.work.settings.sampleLast, 9);
}

TEST(SampleDialog, CancelKeepsTheBounds) {
  QuarterlyWork w;
  parseSampleStatement(w.work, "MUEST 1991.2 1992");
  w.platform.onDialog(1208, [](HeadlessDialog& d) {
    EXPECT_EQ(d.text(177), "1991.2");
    EXPECT_EQ(d.text(178), "1992.0");
    d.type(177, "2000");
    d.press(5023);
    d.press(kIdCancel);
  });
  openSampleDialog(w.work, kNoWindow);
  EXPECT_EQ(w.work.sampleBounds.startYear, 1991);
  EXPECT_EQ(w.work.sampleBounds.startSubPeriod, 2);
  EXPECT_EQ(w.platform.dialogIds(), (std::vector<int>{1208, 1114}));
}

TEST(SampleDialogs, RefusedWithoutADataType) {
  SetupWork w;
  EXPECT_EQ(openSampleDialog(w.work, kNoWindow), 1);
  EXPECT_TRUE(w.platform.dialogIds().empty());
  showCurrentSample(w.work, kNoWindow);
  EXPECT_EQ(w.messageTexts(),
            (std::vector<std::string>{"Tipo de datos no válidos", "Tipo de datos no válidos"}));
  EXPECT_EQ(w.platform.messages[0].caption, "Proceso cancelado");
  ASSERT_EQ(w.platform.dialogs.size(), 1u);
  EXPECT_FALSE(w.platform.dialogs[0].leftOpen);  // 1123 closed itself
}

TEST(CurrentSampleDialog, ShowsTheSampleInForce) {
  QuarterlyWork w;
  parseSampleStatement(w.work, "MUEST 1991 1992");
  w.platform.onDialog(1123, [](HeadlessDialog& d) {
    EXPECT_EQ(d.text(183), "Período inicial: 1991.1");
    EXPECT_EQ(d.text(184), "Período final: 1992.4");
    EXPECT_EQ(d.text(185), "Muestra máxima: 1990.1#2989.4");
    EXPECT_EQ(d.text(186), "Número máximo datos: 4000");
    d.press(kIdOk);
  });
  EXPECT_EQ(showCurrentSample(w.work, kNoWindow), 0);
  EXPECT_EQ(w.platform.dialogs.at(0).result, kIdOk);
}

}  // namespace
}  // namespace tarsil::testing
