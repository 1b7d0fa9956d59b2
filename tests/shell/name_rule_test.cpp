#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/name_rule.h"

namespace tarsil {
namespace {

struct NameCase {
  const char* text;
  int valid;
  const char* stored;  // the stored form of an accepted name
};

TEST(NameRule, AcceptsAndRefusesNames) {
  const NameCase cases[] = {
      {"x1", 1, "X1          "},
      {"A B", 1, "A B         "},
      {"_X", 1, "_X          "},
      {"X^2", 1, "X^2         "},
      {"ABCDEFGH", 1, "ABCDEFGH    "},
      {" LEAD", 1, " LEAD       "},  // leading blanks stay in the stored name
      {"log", 1, "LOG         "},    // compared exactly as passed: lower case is not LOG
      {"ABCDEFGHI", 0, nullptr},       // nine characters
      {"X_", 0, nullptr},
      {"1X", 0, nullptr},
      {"LOG", 0, nullptr},
      {"DET", 0, nullptr},
      {"-POT", 0, nullptr},
      {"PROBF", 0, nullptr},
      {"RCMT", 0, nullptr},
      {"A-B", 0, nullptr},
      {"A.B", 0, nullptr},
      {"A=B", 0, nullptr},
      {"A[1]", 0, nullptr},
      {"A{", 0, nullptr},
      {"\xC3\x91U", 0, nullptr},  // an accented letter
  };
  for (const NameCase& c : cases) {
    char name[64] = {};
    std::strncpy(name, c.text, sizeof name - 1);
    EXPECT_EQ(validateName(name), c.valid) << '"' << c.text << '"';
    if (c.valid) {
      EXPECT_STREQ(name, c.stored) << '"' << c.text << '"';
    }
  }
}

TEST(NameRule, LongTextIsCutToTheFieldBeforeTheLengthCheck) {
  char name[64] = "ABCDEFGH            trailing";
  EXPECT_EQ(validateName(name), 1);
  EXPECT_STREQ(name, "ABCDEFGH    ");
}

// A typed name (a dialog's field) goes through the same rule after its blanks are dropped and
// it is upper-cased, so that a function name is refused in any case.
TEST(NameRule, RuledNameOfATypedField) {
  const std::pair<const char*, const char*> cases[] = {
      {"  pred ", "PRED"},  {"_dtpvm", "_DTPVM"}, {"A B", "A B"},     {"ABCDEFGH", "ABCDEFGH"},
      {"ABCDEFGHI", ""},    {"A_B", ""},          {"log", ""},        {"Det", ""},
      {"2A", ""},           {"", ""},             {"   ", ""},        {"A.B", ""},
      {"ABCDEFGHIJKLMN", ""}};
  for (const auto& [typed, ruled] : cases) EXPECT_EQ(ruledName(typed), ruled) << '"' << typed << '"';
  EXPECT_EQ(ruledName(std::string_view("A\0B", 3)), "");
}

// The letters of the 8-bit set upper-cased in UTF-8 text; nothing else changes, and no text
// changes its length in bytes.
TEST(NameRule, UpperCaseLettersOfThe8BitSet) {
  const std::pair<std::string, std::string> cases[] = {
      {"año", "AÑO"},
      {"ñandú", "ÑANDÚ"},
      {"àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþ", "ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞ"},
      {"šœžÿ", "ŠŒŽŸ"},
      {"÷ ß µ ª º", "÷ ß µ ª º"},  // a sign, and letters without a capital in the set
      {"ÀÑŸŠ ABC 123 _[]", "ÀÑŸŠ ABC 123 _[]"},
      {"€ ā ŀ ő ſ ǆ", "€ ā ŀ ő ſ ǆ"},  // outside the set
      {"a\xC3", "A\xC3"},                // a lead byte at the end
      {"\xC3" "z" "\xC5" "a", "\xC3" "Z" "\xC5" "A"},  // lead bytes before ASCII
      {"\xB1\xA1", "\xB1\xA1"},          // continuation bytes alone
      {std::string("n\0ñ", 4), std::string("N\0Ñ", 4)},
  };
  for (const auto& [text, upper] : cases) {
    std::string changed = text;
    upperCaseLetters(changed);
    EXPECT_EQ(changed, upper) << text;
    EXPECT_EQ(changed.size(), text.size()) << text;
  }
}

// Every ASCII byte, at every offset within a word of eight: only a to z change, each to its
// capital, and an accented letter after the words is still found.
TEST(NameRule, UpperCaseLettersTakesEveryAsciiByteAtEveryOffset) {
  for (int offset = 0; offset < 8; ++offset) {
    std::string text(static_cast<std::size_t>(offset), '.');
    for (int c = 0; c < 128; ++c) text += static_cast<char>(c);
    std::string expected = text;
    for (char& c : expected)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    upperCaseLetters(text);
    EXPECT_EQ(text, expected) << offset;
    std::string accented = text + "ñ";
    upperCaseLetters(accented);
    EXPECT_EQ(accented, expected + "Ñ") << offset;
  }
}

TEST(NameRule, CodeLetters) {
  EXPECT_EQ(isCodeLetter('a'), 1);
  EXPECT_EQ(isCodeLetter('Z'), 1);
  EXPECT_EQ(isCodeLetter(' '), 1);
  EXPECT_EQ(isCodeLetter('_'), 0);
  EXPECT_EQ(isCodeLetter('1'), 0);
}

}  // namespace
}  // namespace tarsil
