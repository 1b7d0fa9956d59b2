// Fixed-width text helpers on ordinary, empty, exact-fit and over-long texts.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "letrix.h"

namespace tarsil {
namespace {

// Every buffer is larger than the routine may use and filled with '#' beyond that, so that a
// write past the allowed bytes shows up as a changed '#'.
constexpr std::size_t bufferSize = 40;
using Buffer = std::array<char, bufferSize>;

Buffer bufferWith(const std::string& text) {
  Buffer buffer;
  buffer.fill('#');
  std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
  return buffer;
}

Buffer untouched() {
  Buffer buffer;
  buffer.fill('#');
  return buffer;
}

// Bytes from `from` on are still '#'.
bool guardIntact(const Buffer& buffer, std::size_t from) {
  for (std::size_t i = from; i < buffer.size(); ++i) {
    if (buffer[i] != '#') return false;
  }
  return true;
}

struct PadCase {
  const char* text;
  int size;
  const char* expected;
};

TEST(PadWithBlanks, PadsOrCutsToSizeMinusOne) {
  const PadCase cases[] = {
      {"ABC", 13, "ABC         "},
      {"", 13, "            "},
      {"ABCDEFGHIJKL", 13, "ABCDEFGHIJKL"},     // exact fit
      {"ABCDEFGHIJKLMNO", 13, "ABCDEFGHIJKL"},  // cut
      {"  X ", 6, "  X  "},                     // existing blanks kept
      {"ABC", 1, ""},
  };
  for (const auto& c : cases) {
    Buffer buffer = bufferWith(c.text);
    padWithBlanks(buffer.data(), c.size);
    EXPECT_STREQ(buffer.data(), c.expected) << '"' << c.text << "\" size " << c.size;
  }
}

TEST(PadWithBlanks, NeverTouchesBytesPastSize) {
  // An unterminated field of 5 characters inside a larger buffer: only the first size bytes
  // may be read or written.
  Buffer buffer = untouched();
  std::memcpy(buffer.data(), "ABCDEFGH", 8);
  padWithBlanks(buffer.data(), 6);
  EXPECT_STREQ(buffer.data(), "ABCDE");
  EXPECT_EQ(std::string(buffer.data() + 6, 2), "GH");
  EXPECT_TRUE(guardIntact(buffer, 8));
}

TEST(PadWithBlanks, RefusesSizesBelowOne) {
  for (int size : {0, -1, -100}) {
    Buffer buffer = bufferWith("AB");
    padWithBlanks(buffer.data(), size);
    EXPECT_STREQ(buffer.data(), "AB");
    EXPECT_TRUE(guardIntact(buffer, 3));
  }
  padWithBlanks(nullptr, 13);
}

struct TrimCase {
  const char* text;
  int mode;
  const char* expected;
};

TEST(TrimBlanks, ModesOneTwoThree) {
  const TrimCase cases[] = {
      {"  AB C  ", 1, "  AB C"},
      {"  AB C  ", 2, "AB C"},
      {"  AB C  ", 3, "AB C    "},
      {"ABC", 1, "ABC"},
      {"ABC", 2, "ABC"},
      {"ABC", 3, "ABC"},
      {"", 1, ""},
      {"", 2, ""},
      {"", 3, ""},
      {"    ", 1, ""},
      {"    ", 2, ""},
      {"    ", 3, "    "},
      {"  AB C  ", 7, "  AB C  "},  // unknown mode copies
  };
  for (const auto& c : cases) {
    Buffer buffer = untouched();
    trimBlanks(c.text, buffer.data(), c.mode);
    EXPECT_STREQ(buffer.data(), c.expected) << '"' << c.text << "\" mode " << c.mode;
    EXPECT_TRUE(guardIntact(buffer, std::strlen(c.text) + 1));
  }
}

TEST(TrimBlanks, WorksInPlace) {
  for (int mode : {1, 2, 3}) {
    Buffer buffer = bufferWith("   NAME  ");
    trimBlanks(buffer.data(), buffer.data(), mode);
    const char* expected = mode == 1 ? "   NAME" : mode == 2 ? "NAME" : "NAME     ";
    EXPECT_STREQ(buffer.data(), expected) << "mode " << mode;
  }
}

struct AlignCase {
  const char* text;
  int size;
  int mode;
  const char* expected;
};

TEST(AlignInField, RightCentredLeft) {
  const AlignCase cases[] = {
      {" 12.5 ", 10, 1, "     12.5"},
      {" 12.5 ", 10, 2, "  12.5   "},  // odd slack: the extra blank goes right
      {" 12.5 ", 10, 3, "12.5     "},
      {"ABCD", 9, 2, "  ABCD  "},
      {"", 6, 1, "     "},
      {"     ", 6, 2, "     "},
      {"123456789", 10, 1, "123456789"},  // exact fit
      {"123456789", 10, 2, "123456789"},
      {" -12345.678 ", 10, 1, "-12345.67"},  // over-long: first size-1 characters kept
      {"-12345.678", 10, 3, "-12345.67"},
      {"ABC", 1, 1, ""},
  };
  for (const auto& c : cases) {
    Buffer buffer = untouched();
    alignInField(c.text, buffer.data(), c.size, c.mode);
    EXPECT_STREQ(buffer.data(), c.expected)
        << '"' << c.text << "\" size " << c.size << " mode " << c.mode;
    EXPECT_TRUE(guardIntact(buffer, static_cast<std::size_t>(c.size)));
  }
}

TEST(AlignInField, CentresALineOverItself) {
  Buffer buffer = bufferWith("AB      ");
  alignInField(buffer.data(), buffer.data(), 9, 2);
  EXPECT_STREQ(buffer.data(), "   AB   ");
}

TEST(AlignInField, RefusesSizesBelowOne) {
  Buffer buffer = untouched();
  alignInField("ABC", buffer.data(), 0, 1);
  alignInField("ABC", buffer.data(), -5, 2);
  EXPECT_TRUE(guardIntact(buffer, 0));
}

TEST(IsAllChar, EveryCharacterMustMatch) {
  struct Case {
    const char* text;
    char c;
    int expected;
  };
  const Case cases[] = {
      {"            ", ' ', 1}, {"     A      ", ' ', 0}, {"A", ' ', 0},
      {"", ' ', 1},             {"***", '*', 1},          {"**-", '*', 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isAllChar(c.text, c.c), c.expected) << '"' << c.text << '"';
  }
  EXPECT_EQ(isAllChar(nullptr, ' '), 0);
}

TEST(FillChars, WritesSizeMinusOneCopies) {
  struct Case {
    char c;
    int size;
    const char* expected;
  };
  const Case cases[] = {{' ', 6, "     "}, {'-', 2, "-"}, {'x', 1, ""}};
  for (const auto& c : cases) {
    Buffer buffer = untouched();
    fillChars(buffer.data(), c.c, c.size);
    EXPECT_STREQ(buffer.data(), c.expected);
    EXPECT_TRUE(guardIntact(buffer, static_cast<std::size_t>(c.size)));
  }
  Buffer buffer = untouched();
  fillChars(buffer.data(), ' ', 0);
  fillChars(buffer.data(), ' ', -3);
  EXPECT_TRUE(guardIntact(buffer, 0));
}

TEST(CopySubstring, CopiesFirstToLastInclusive) {
  struct Case {
    const char* text;
    int first;
    int last;
    const char* expected;
  };
  const Case cases[] = {
      {"ABCDEFGHIJ", 0, 7, "ABCDEFGH"},
      {"ABCDEFGHIJ", 2, 4, "CDE"},
      {"ABCDEFGHIJ", 9, 9, "J"},
      {"ABCDEFGHIJ", 0, 9, "ABCDEFGHIJ"},  // exact fit
      {"ABCDEFGHIJ", 5, 30, "FGHIJ"},      // source ends earlier
      {"ABC", 3, 8, ""},                   // starts at the terminator
      {"ABC", 10, 20, ""},                 // starts past the source
      {"", 0, 7, ""},
  };
  for (const auto& c : cases) {
    Buffer buffer = untouched();
    copySubstring(c.text, buffer.data(), c.first, c.last);
    EXPECT_STREQ(buffer.data(), c.expected) << '"' << c.text << "\" " << c.first << ".." << c.last;
    EXPECT_TRUE(guardIntact(buffer, std::strlen(c.expected) + 1));
  }
}

TEST(CopySubstring, RefusesNegativeOrReversedRanges) {
  struct Range {
    int first;
    int last;
  };
  for (const auto r : {Range{-1, 3}, Range{5, 4}, Range{-4, -2}}) {
    Buffer buffer = untouched();
    copySubstring("ABCDEFGH", buffer.data(), r.first, r.last);
    EXPECT_TRUE(guardIntact(buffer, 0)) << r.first << ".." << r.last;
  }
}

TEST(CopySubstring, ReadsNoFurtherThanLast) {
  // The source need only be readable up to `last`: a field without a terminator.
  const char field[4] = {'W', 'X', 'Y', 'Z'};
  Buffer buffer = untouched();
  copySubstring(field, buffer.data(), 1, 3);
  EXPECT_STREQ(buffer.data(), "XYZ");
}

}  // namespace
}  // namespace tarsil
