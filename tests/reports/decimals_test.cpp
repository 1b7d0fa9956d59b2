#include "reports/decimals.h"

#include <gtest/gtest.h>

#include "services.h"
#include "tests/support/headless_platform.h"

namespace tarsil {
namespace {

struct DeciCase {
  const char* statement;
  int expected;
};

TEST(DeciStatement, SetsTheWordAfterTheVerb) {
  const DeciCase cases[] = {
      {"DECI 4", 4},     {"DECI 9", 2},          {"DECI -1", 2},       {"DECI ABC", 0},
      {"DECI   3   ", 3}, {"DECI 4X", 4},        {"DECI 0", 0},        {"DECI 6", 6},
      {"DECI 7", 2},     {"DECI 99999999999999999999", 2}, {"DECI +5", 5}, {"DECI", 5},
      {"DECI    ", 5},
  };
  for (const DeciCase& c : cases) {
    SCOPED_TRACE(c.statement);
    Workspace work;
    work.settings.decimalsSetting = 5;
    dialogDecimals() = 5;
    parseDecimalsArgument(work, c.statement);
    EXPECT_EQ(work.settings.decimalsSetting, c.expected);
    EXPECT_EQ(dialogDecimals(), c.expected);  // the dialog's copy follows
  }
}

TEST(DecimalsDialog, OpensOnTheValueHandedIn) {
  HeadlessPlatform platform;
  int decimals = 5;
  platform.onDialog(kDecimalsDialog, [](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Formato decimal");
    EXPECT_TRUE(d.isChecked(6006));
    EXPECT_FALSE(d.isChecked(6003));
    d.press(kIdOk);
  });
  EXPECT_EQ(chooseDecimals(&decimals, kNoWindow), 0);
  EXPECT_EQ(decimals, 5);  // OK on an untouched dialog changes nothing
}

TEST(DecimalsDialog, OkTakesTheCheckedButtonCancelAndCloseKeep) {
  HeadlessPlatform platform;
  int decimals = 5;
  platform.onDialog(kDecimalsDialog, [](HeadlessDialog& d) {
    d.press(6001);
    d.press(kIdOk);
  });
  chooseDecimals(&decimals, kNoWindow);
  EXPECT_EQ(decimals, 0);

  platform.onDialog(kDecimalsDialog, [](HeadlessDialog& d) {
    d.press(6007);
    d.press(kIdCancel);
  });
  chooseDecimals(&decimals, kNoWindow);
  EXPECT_EQ(decimals, 0);

  platform.onDialog(kDecimalsDialog, [](HeadlessDialog& d) {
    d.press(6004);
    d.close();
  });
  chooseDecimals(&decimals, kNoWindow);
  EXPECT_EQ(decimals, 0);
  EXPECT_EQ(chooseDecimals(nullptr, kNoWindow), 0);
}

}  // namespace
}  // namespace tarsil
