// Fixed-width text of the report lines: the first characters of a text.
#include "reports/report_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tarsil {
namespace {

TEST(ReportText, FirstCharactersCountCharactersNotBytes) {
  const std::string accented = "\xC3\xA9";  // é, two bytes
  struct Case {
    std::string text;
    int count;
    std::string expected;
  };
  const Case cases[] = {
      {"", 3, ""},
      {"abc", 0, ""},
      {"abc", -1, ""},
      {"abc", 2, "ab"},
      {"abc", 3, "abc"},
      {"abc", 5, "abc"},
      {accented + accented + accented, 2, accented + accented},
      {accented + accented + accented, 3, accented + accented + accented},
      {accented + accented + accented, 6, accented + accented + accented},
      {"a" + accented + "b", 2, "a" + accented},
      {std::string(70, 'a') + accented, 70, std::string(70, 'a')},
      {std::string(69, 'a') + accented, 70, std::string(69, 'a') + accented},
      {accented + std::string(70, 'b'), 70, accented + std::string(69, 'b')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + std::to_string(c.count));
    EXPECT_EQ(firstCharacters(c.text, c.count), c.expected);
    EXPECT_EQ(std::string(firstCharactersOf(c.text, c.count)), c.expected);
  }
}

}  // namespace
}  // namespace tarsil
