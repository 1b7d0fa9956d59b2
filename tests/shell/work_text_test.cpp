// Text the work file holds: Windows-1252 printable characters only.
#include <gtest/gtest.h>

#include "shell/work_text.h"

namespace tarsil::testing {
namespace {

TEST(WorkText, HoldsTheCodePagesPrintableCharactersOnly) {
  struct Case {
    const char* name;
    std::string text;
    std::string held;       // as the file holds it
    std::string notHeld;    // the first character it cannot hold
  };
  const Case cases[] = {
      {"Ascii", "PIB 2000 ~^_", "PIB 2000 ~^_", ""},
      {"Latin1", "Cádiz año ÿ", "Cádiz año ÿ", ""},
      {"HighControlsOfTheCodePage", "€ ‚ ƒ „ … † ‡ ˆ ‰ Š ‹ Œ Ž ‘ ’ “ ” • – — ˜ ™ š › œ ž Ÿ",
       "€ ‚ ƒ „ … † ‡ ˆ ‰ Š ‹ Œ Ž ‘ ’ “ ” • – — ˜ ™ š › œ ž Ÿ", ""},
      {"Polish", "Łódź", "?ód?", "Ł"},
      {"Chinese", "北京", "??", "北"},
      {"Emoji", "a😀b", "a?b", "😀"},
      {"Tab", "a\tb", "a?b", "\t"},
      {"Delete", "a\x7F", "a?", "\x7F"},
      {"UnassignedC1", "a\xC2\x81", "a?", "\xC2\x81"},
      {"StrayByte", "a\xE9z", "a?z", "\xE9"},
      {"Empty", "", "", ""},
      // Composed first: a base and its combining mark are the letter they show.
      {"Decomposed", "Ma\u0301laga N\u0303andu\u0301", "Málaga Ñandú", ""},
      {"SignThatComposesToALetter", "\u212B", "Å", ""},  // the angstrom sign
      {"ComposesOutsideTheCodePage", "Prze\u0328dzyn", "Prz?dzyn", "ę"},
      {"MarkWithNothingToComposeWith", "x\u0301", "x?", "\u0301"},
      {"StrayByteBesideADecomposedLetter", "\xE9" "e\u0301", "?é", "\xE9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(asWorkFileHolds(c.text), c.held) << c.name;
    EXPECT_EQ(firstCharacterNotHeld(c.text), c.notHeld) << c.name;
    EXPECT_EQ(workFileHolds(c.text), c.notHeld.empty()) << c.name;
  }
}

TEST(WorkText, TheRefusalNamesTheFirstCharacter) {
  EXPECT_EQ(characterNotHeldMessage("Cádiz"), "");
  EXPECT_EQ(characterNotHeldMessage("Gdańsk Łódź"),
            "El fichero de trabajo no puede guardar el carácter \"ń\": escriba otro");
  EXPECT_EQ(characterNotHeldMessage("a\tb"),
            "El fichero de trabajo no puede guardar el carácter \"0x09\": escriba otro");
  // Composed, the refusal names the letter shown, not its combining mark.
  EXPECT_EQ(characterNotHeldMessage("Ma\u0301laga"), "");
  EXPECT_EQ(characterNotHeldMessage("Prze\u0328dzyn"),
            "El fichero de trabajo no puede guardar el carácter \"ę\": escriba otro");
}

}  // namespace
}  // namespace tarsil::testing
