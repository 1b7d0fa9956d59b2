// validateName: the name rule shared by the editor and the statement language.
#include "shell/name_rule.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "letrix.h"
#include "workspace.h"

namespace tarsil {
namespace {

constexpr std::string_view kMatrixFunctionNames[] = {
    "DET", "LNDET", "TRAZA", "MIN", "MAX", "SUMA", "NFILA", "NCOLU",
    "DIAG", "ESCAL", "VECT", "NOBS", "NREG", "MINC", "LNMT", "RCMT"};

constexpr std::string_view kFunctionNames[] = {
    "LOG", "RCUAD", "LN", "ABS", "EXP", "-LOG", "-RCUAD", "-LN", "-ABS", "-EXP",
    "-POT", "POT", "-TEND", "TEND", "-PROG", "PROG", "PROBT", "PROBF", "PROBN", "PROBC",
    "SUMSER", "MEDSER", "DESSER", "MAXSER", "MINSER", "RND", "RNDN", "NOT"};

template <std::size_t N>
int isOneOf(const char* word, const std::string_view (&names)[N]) {
  const std::string_view text(word);
  for (std::string_view name : names) {
    if (text == name) return 1;
  }
  return 0;
}

// Characters refused inside a name although they lie between the blank and "z".
bool isRefusedSign(char c) {
  return std::strchr(":;<=>?@[\\]`", c) != nullptr;
}

}  // namespace

int isCodeLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ' ? 1 : 0;
}

int isMatrixFunctionName(const char* word) { return isOneOf(word, kMatrixFunctionNames); }

int isFunctionName(const char* word) { return isOneOf(word, kFunctionNames); }

void upperCaseLetters(std::string& text) {
  // Plain letters first, eight bytes at a time (no byte of a UTF-8 sequence is a plain
  // letter); the letters of two bytes only when the text holds a byte above ASCII.
  constexpr std::uint64_t kEach = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  char* const bytes = text.data();
  const std::size_t whole = text.size() & ~std::size_t{7};
  std::uint64_t any = 0;
  for (std::size_t i = 0; i < whole; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    any |= word;
    // Per byte, its high bit set where the low seven bits are at least 'a' and not past 'z',
    // and the byte itself is ASCII.
    const std::uint64_t low = word & ~kHigh;
    const std::uint64_t fromA = low + (0x80 - 'a') * kEach;
    const std::uint64_t pastZ = low + (0x80 - 'z' - 1) * kEach;
    const std::uint64_t letters = fromA & ~pastZ & ~word & kHigh;
    word ^= letters >> 2;  // clears 0x20
    std::memcpy(bytes + i, &word, 8);
  }
  for (std::size_t i = whole; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    any |= c;
    if (c >= 'a' && c <= 'z') bytes[i] = static_cast<char>(c - 'a' + 'A');
  }
  if ((any & kHigh) == 0) return;
  const std::size_t size = text.size();
  for (std::size_t i = 0; i + 1 < size; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) continue;
    const auto next = static_cast<unsigned char>(text[i + 1]);
    if (c == 0xC3 && next >= 0xA0 && next <= 0xBE && next != 0xB7) {
      text[i + 1] = static_cast<char>(next - 0x20);  // à..þ (U+00E0..U+00FE) to À..Þ
      ++i;
    } else if (c == 0xC3 && next == 0xBF) {
      text[i] = static_cast<char>(0xC5);  // ÿ (U+00FF) to Ÿ (U+0178)
      text[i + 1] = static_cast<char>(0xB8);
      ++i;
    } else if (c == 0xC5 && (next == 0xA1 || next == 0x93 || next == 0xBE)) {
      text[i + 1] = static_cast<char>(next - 1);  // š, œ, ž to Š, Œ, Ž
      ++i;
    }
  }
}

int validateName(char* name) {
  if (isMatrixFunctionName(name) || isFunctionName(name)) return 0;
  padWithBlanks(name, kNameFieldSize);
  if (!isCodeLetter(name[0]) && name[0] != '_') return 0;
  for (int i = 8; i < kNameLength; ++i) {
    if (name[i] != ' ') return 0;
  }
  char copy[kNameFieldSize];
  trimBlanks(name, copy, 3);
  for (int i = 0; i < 9 && copy[i] != '\0'; ++i) {
    const unsigned char c = static_cast<unsigned char>(copy[i]);
    if (c < ' ' || c > 'z') return 0;
    if (c < '0' && c != ' ') return 0;
    if (isRefusedSign(static_cast<char>(c))) return 0;
    if (c == '_' && i != 0) return 0;
  }
  for (int i = 0; i < kNameLength; ++i) {
    if (name[i] >= 'a' && name[i] <= 'z') name[i] = static_cast<char>(name[i] - 'a' + 'A');
  }
  return 1;
}

std::string ruledName(std::string_view typed) {
  const auto first = typed.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::string_view word = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
  if (word.size() > static_cast<std::size_t>(kNameLength) ||
      word.find('\0') != std::string_view::npos)
    return {};
  char field[kNameFieldSize] = {};
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    field[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (validateName(field) == 0) return {};
  std::string name(field, kNameLength);
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

}  // namespace tarsil
