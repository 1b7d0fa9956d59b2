/*
 * Copies the accepted sign, digits and single point into a separate string before strtod, so
 * strtod never sees the exponents or other forms it would otherwise read past the point where this
 * scan stops.
 */
#include "shell/typed_number.h"

#include <cstdlib>
#include <string>

namespace tarsil {

double readTypedNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string number;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) number += text[i++];
  bool point = false;
  bool digits = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    number += c;
  }
  if (!digits) return 0.0;
  return std::strtod(number.c_str(), nullptr);
}

}  // namespace tarsil
