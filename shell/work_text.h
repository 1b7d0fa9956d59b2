// Text the work file can hold. Its text fields are single-byte Windows-1252, and a reader
// takes only printable text back: a character outside that set, or a control character,
// would be changed by a save. Text enters the work only in characters the file holds, and
// composed (workfile::composedText): a letter typed or read as a base and a combining mark is
// the one character it shows, and is held when the file holds that character. A caller
// stores the composed text it checked.
#pragma once

#include <string>
#include <string_view>

namespace tarsil {

// A refusal of typed text: %s is the first character the work file cannot hold.
inline constexpr std::string_view kCharacterNotHeld =
    "El fichero de trabajo no puede guardar el carácter \"%s\": escriba otro";

// Whether every character of the UTF-8 text, composed, is one the work file holds.
bool workFileHolds(std::string_view text);

// The first character of the composed text that the work file cannot hold (a byte that is
// not UTF-8 counts as one), or an empty text when it holds them all.
std::string firstCharacterNotHeld(std::string_view text);

// The refusal of a text the work file cannot hold, naming its first such character; empty
// when the file holds the text.
std::string characterNotHeldMessage(std::string_view text);

// The text, composed, as the work file holds it: each character it cannot hold becomes "?".
std::string asWorkFileHolds(std::string_view text);

}  // namespace tarsil
