// Unicode composition of the program's UTF-8 texts.
#pragma once

#include <string>
#include <string_view>

namespace tarsil::workfile {

// The text in Unicode normalisation form C: a letter followed by combining marks ("a" and
// U+0301, as file names of some systems and text copied from documents hold it) becomes the
// one character it shows ("á") wherever Unicode has one. Bytes that are not UTF-8 stay as
// they are, and the UTF-8 around them is composed on its own.
std::string composedText(std::string_view text);

}  // namespace tarsil::workfile
