// Fixed-width text for report lines. Widths count characters (UTF-8 code points), so the
// accented literals of the layouts take one column each.
#pragma once

#include <string>
#include <string_view>

#include "platform/window_handle.h"

namespace tarsil {

int characterCount(std::string_view text);
// The first `count` characters of the text (all of it when shorter).
std::string firstCharacters(std::string_view text, int count);
// The same characters as a view into the text.
std::string_view firstCharactersOf(std::string_view text, int count);
// Blanks appended (padRight) or prepended (padLeft) up to `width`; never cut ("%-Ns", "%Ns").
std::string padRight(std::string_view text, int width);
std::string padLeft(std::string_view text, int width);
// Surrounding blanks removed.
std::string trimmedText(std::string_view text);
// Without surrounding blanks, centred in `width` (an odd blank goes to the right); a longer
// text keeps its first `width` characters.
std::string centredText(std::string_view text, int width);
// A label centred in `width` as centredText does, but in at most `width` - 1 characters, so
// that a blank always stands between it and the field that follows.
std::string centredLabel(std::string_view text, int width);
// A stored name field (blank-padded, terminated within `size` bytes) as text, blanks removed;
// the view is into the field.
std::string storedName(const char* field, int size);
std::string_view storedNameView(const char* field, int size);

// "%s. Pto %d" under "Proceso cancelado" with the information icon.
void showRefusal(WindowHandle owner, std::string_view text, int point);

}  // namespace tarsil
