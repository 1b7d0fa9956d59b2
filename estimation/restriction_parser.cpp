// The restriction parser: one linear restriction on the coefficients, written with BETA(i),
// becomes a row of R and an element of r. "3*BETA(1)+4+BETA(2) = 8" gives the row 3, 1 and
// r = 4: a number on the left without "*" is a constant that moves to the right side, the
// right side is a sum of signed numbers, and terms of one coefficient add.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "estimation/restriction_test.h"
#include "platform/message_box.h"

namespace tarsil {
namespace {

constexpr std::string_view kCaption = "Proceso cancelado";

int refuse(WindowHandle owner, std::string_view text) {
  showMessage(owner, text, kCaption, MessageIcon::kInformation, MessageButtons::kOk);
  return 1;
}

int refuseAt(WindowHandle owner, char delimiter, std::string_view token) {
  char text[160];
  std::snprintf(text, sizeof text, "Sec. no válida[%c][%.*s]", delimiter,
                static_cast<int>(std::min<std::size_t>(token.size(), 100)), token.data());
  return refuse(owner, text);
}

// Digits with at most one decimal point and at least one digit.
bool isPlainNumber(std::string_view token) {
  bool digit = false;
  bool point = false;
  for (char c : token) {
    if (c >= '0' && c <= '9') digit = true;
    else if (c == '.' && !point) point = true;
    else return false;
  }
  return digit;
}

double numberValue(std::string_view token) { return std::strtod(std::string(token).c_str(), nullptr); }

struct Scanner {
  std::string_view text;
  std::size_t at = 0;
  // The token up to the next delimiter, and the delimiter (a blank at the end of the text).
  std::string_view token;
  char delimiter = ' ';
  bool atEnd = false;
  void next() {
    std::size_t end = at;
    while (end < text.size() && isRestrictionDelimiter(text[end]) == 0) ++end;
    token = text.substr(at, end - at);
    atEnd = end >= text.size();
    delimiter = atEnd ? ' ' : text[end];
    at = atEnd ? end : end + 1;
  }
};

}  // namespace

int isRestrictionDelimiter(char c) {
  switch (c) {
    case ' ': case '(': case ')': case '+': case '-': case '*': case '=': return 1;
    default: return 0;
  }
}

int parseRestriction(std::string_view input, int coefficientCount, WindowHandle owner,
                     ParsedRestriction& parsed) {
  parsed = ParsedRestriction{};
  parsed.row.assign(static_cast<std::size_t>(std::max(coefficientCount, 0)), 0.0);
  for (char c : input)
    if (c != ' ') parsed.text += c;

  Scanner s;
  s.text = parsed.text;
  double sign = 1;
  double multiplier = 1;
  bool multiplied = false;   // a "number *" waits for its coefficient
  bool termPending = false;  // a sign was read and no term has followed it yet
  bool coefficientSeen = false;
  bool equals = false;
  bool rightNumber = false;
  double leftConstant = 0;
  double rightSum = 0;

  while (!s.atEnd || s.at < parsed.text.size()) {
    s.next();
    const std::string_view token = s.token;
    const char d = s.delimiter;
    if (!equals) {
      if (token == "BETA" || token == "beta") {
        if (d != '(') return refuse(owner, "Secuencia no válida.P4");
        s.next();
        const std::string_view index = s.token;
        int j = 0;
        std::size_t digits = 0;
        while (digits < index.size() && std::isdigit(static_cast<unsigned char>(index[digits]))) {
          j = std::min(j * 10 + (index[digits] - '0'), 100000);
          ++digits;
        }
        if (j < 1) return refuse(owner, "Coeficiente menor de 1.P5");
        if (s.delimiter != ')') return refuse(owner, "Falta parentesis");
        if (digits != index.size()) return refuseAt(owner, s.delimiter, index);
        if (j > parsed.highestIndex) parsed.highestIndex = j;
        if (j <= coefficientCount) parsed.row[static_cast<std::size_t>(j - 1)] += sign * multiplier;
        coefficientSeen = true;
        termPending = false;
        multiplied = false;
        multiplier = 1;
        sign = 1;
        // What follows the bracket: a sign, "=" or the end.
        if (s.at >= parsed.text.size()) break;
        const char after = parsed.text[s.at];
        if (after == '+' || after == '-') {
          sign = after == '-' ? -1 : 1;
          termPending = true;
          ++s.at;
        } else if (after == '=') {
          equals = true;
          ++s.at;
        } else {
          return refuseAt(owner, after, "BETA");
        }
        continue;
      }
      if (multiplied) return refuseAt(owner, d, token);  // "number *" needs BETA next
      if (token.empty()) {
        if ((d == '+' || d == '-') && !termPending) {
          sign *= d == '-' ? -1 : 1;
          termPending = true;
          continue;
        }
        if (d == '=' && !termPending) {
          equals = true;
          continue;
        }
        if (s.atEnd && d == ' ') break;
        if (termPending && (d == '=' || s.atEnd)) return refuse(owner, "Secuencia no válida.P9");
        return refuseAt(owner, d, token);
      }
      if (!isPlainNumber(token)) return refuseAt(owner, d, token);
      if (d == '*') {
        multiplier = numberValue(token);
        multiplied = true;
        continue;
      }
      if (d != '+' && d != '-' && d != '=' && !s.atEnd) return refuseAt(owner, d, token);
      leftConstant += sign * numberValue(token);
      termPending = false;
      sign = 1;
      if (d == '+' || d == '-') {
        sign = d == '-' ? -1 : 1;
        termPending = true;
      } else if (d == '=') {
        equals = true;
      } else {
        break;  // the end of the text on the left side
      }
      continue;
    }
    // The right side: signed numbers.
    if (token.empty()) {
      if ((d == '+' || d == '-') && !termPending) {
        sign *= d == '-' ? -1 : 1;
        termPending = true;
        continue;
      }
      if (s.atEnd && d == ' ' && !termPending) break;
      if (s.atEnd || termPending) return refuse(owner, "Secuencia no válida.P9");
      return refuseAt(owner, d, token);
    }
    if (!isPlainNumber(token)) return refuseAt(owner, d, token);
    if (d != '+' && d != '-' && !s.atEnd) return refuseAt(owner, d, token);
    rightSum += sign * numberValue(token);
    rightNumber = true;
    termPending = false;
    sign = 1;
    if (d == '+' || d == '-') {
      sign = d == '-' ? -1 : 1;
      termPending = true;
    }
    if (s.atEnd) break;
  }
  if (!coefficientSeen || !equals || !rightNumber || termPending || multiplied)
    return refuse(owner, "Secuencia no válida.P9");
  if (parsed.highestIndex > coefficientCount) return refuse(owner, "Nº de regresores no válido");
  parsed.value = rightSum - leftConstant;
  return 0;
}

}  // namespace tarsil
