#include <gtest/gtest.h>

#include "platform/resources.h"
#include "resources/embedded.h"

namespace tarsil {
namespace {

TEST(ResourceScript, ReadsDialogsMenusAndBitmaps) {
  ResourceSet set;
  set.parseScript(R"(# a comment
DIALOG 500 "Prueba \"uno\"" 200 100
  STATIC -1 "Línea 1\nLínea 2" 5 5 100 20 CENTER
  RADIO 10 "A" 5 30 40 10 GROUP CHECKED
  LISTBOX 20 "" 60 30 80 50 NOTIFY SORT
  MULTIEDIT 30 "" 5 85 150 12 UPPER
END
MENU M
  POPUP "&Uno"
    ITEM "&Dos" 7
    SEPARATOR
    POPUP "Tres"
      ITEM "Cuatro" 8
    END
  END
  ITEM "&Ayuda" 9 RIGHT
END
BITMAP imagen "imagen.png"
DIALOG 501 "Con menú" 100 50 MENU M
END
)",
                  "test.txt");
  const DialogTemplate* dialog = set.findDialog(500);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->caption, "Prueba \"uno\"");
  EXPECT_EQ(dialog->width, 200);
  ASSERT_EQ(dialog->controls.size(), 4u);
  EXPECT_EQ(dialog->controls[0].text, "Línea 1\nLínea 2");
  EXPECT_TRUE(dialog->controls[0].has(kStyleCentre));
  EXPECT_EQ(dialog->controls[1].kind, ControlKind::kRadioButton);
  EXPECT_TRUE(dialog->controls[1].has(kStyleChecked));
  EXPECT_EQ(dialog->findControl(20)->kind, ControlKind::kListBox);
  ASSERT_NE(set.findMenu("M"), nullptr);
  EXPECT_TRUE(dialog->findControl(30)->upperCase());
  EXPECT_FALSE(dialog->findControl(20)->upperCase());
  EXPECT_EQ(menuCommandIds(*set.findMenu("M")), (std::vector<int>{7, 8, 9}));
  EXPECT_FALSE(set.findMenu("M")->items[0].right);
  EXPECT_TRUE(set.findMenu("M")->items[1].right);
  EXPECT_EQ(set.bitmaps().at("imagen").file, "imagen.png");
  EXPECT_EQ(dialog->menuName, "");
  EXPECT_EQ(set.findDialog(501)->menuName, "M");
}

TEST(ResourceScript, MalformedLinesNameTheirLine) {
  struct Case {
    const char* script;
    const char* where;
    const char* what;
  };
  const Case cases[] = {
      {"DIALOG 1 \"A\" 10\nEND\n", "x.txt:1", "DIALOG <number>"},
      {"DIALOG 1 \"A\" 10 10 MENU\nEND\n", "x.txt:1", "[MENU <name>]"},
      {"DIALOG 1 \"A\" 10 10 MEN M\nEND\n", "x.txt:1", "[MENU <name>]"},
      {"DIALOG 1 \"A\" 10 10\n  SLIDER 3 \"\" 1 1 1 1\nEND\n", "x.txt:2", "SLIDER"},
      {"DIALOG 1 \"A\" 10 10\n  EDIT x \"\" 1 1 1 1\nEND\n", "x.txt:2", "'x'"},
      {"DIALOG 1 \"A\" 10 10\n  EDIT 3 \"\" 1 1 1 1 BLINK\nEND\n", "x.txt:2", "BLINK"},
      {"DIALOG 1 \"A\" 10 10\n  EDIT 3 \"\" 1 1 1 1\n  EDIT 3 \"\" 1 1 1 1\nEND\n", "x.txt:3",
       "twice"},
      {"DIALOG 1 \"A\" 10 10\n  STATIC -1 \"open 1 1 1 1\nEND\n", "x.txt:2", "not closed"},
      {"DIALOG 1 \"A\" 10 10\n  STATIC -1 \"x\" 1 1 1 1\n", "x.txt:2", "no END"},
      {"MENU M\n  ITEM \"a\" b\nEND\n", "x.txt:2", "'b'"},
      {"MENU M\n  ITEM \"a\" 3 LEFT\nEND\n", "x.txt:2", "[RIGHT]"},
      {"MENU M\n  POPUP \"a\"\n  END\nEND\n", "x.txt:3", "empty"},
      {"\n\nWINDOW 3\n", "x.txt:3", "WINDOW"},
      {"DIALOG 1 \"A\" 10 10\nEND\nDIALOG 1 \"B\" 10 10\nEND\n", "x.txt:3", "already defined"},
  };
  for (const auto& c : cases) {
    ResourceSet set;
    try {
      set.parseScript(c.script, "x.txt");
      ADD_FAILURE() << "accepted: " << c.script;
    } catch (const ResourceError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind(std::string(c.where) + ":", 0), 0u) << message;
      EXPECT_NE(message.find(c.what), std::string::npos) << message;
    }
  }
}

TEST(ProgramResources, EveryScriptParsesAndMenuOneIsComplete) {
  const ResourceSet& resources = programResources();
  const Menu* menu = resources.findMenu("MENU1");
  ASSERT_NE(menu, nullptr);
  const std::vector<int> ids = menuCommandIds(*menu);
  const int expected[] = {2055, 2056, 2057, 2021, 2047, 2048, 2049, 2050, 2020, 2035, 2054,
                          2065, 2064, 2066, 2085, 2038, 2006, 2039, 2007, 2036, 2094, 2013,
                          2023, 2004, 2081, 2002, 2086, 2012, 2075, 2078, 2080, 2079, 2082,
                          2083, 2073, 2093, 2087, 2002, 2071, 2072, 2002, 2088, 2092, 2091,
                          2090, 2067, 2101, 2051, 2068, 2053, 2069, 2084, 2089, 2096, 2097,
                          2098, 2102, 2100, 2046};
  EXPECT_EQ(ids, std::vector<int>(std::begin(expected), std::end(expected)));
  for (const auto& [name, bitmap] : resources.bitmaps())
    EXPECT_FALSE(embeddedFile(bitmap.file).empty()) << name;
}

// The equation boxes upper-case what is typed; the series selection dialogs of the graphs
// carry the dialog menu of decimals and help (help at the bar's right end), not buttons.
TEST(ProgramResources, EquationBoxesAndGraphSelectionMenus) {
  const ResourceSet& resources = programResources();
  for (const int id : {1146, 1147, 1148}) {
    const ControlTemplate* equation = resources.findDialog(id)->findControl(189);
    ASSERT_NE(equation, nullptr) << id;
    EXPECT_EQ(equation->kind, ControlKind::kMultiLineEdit) << id;
    EXPECT_TRUE(equation->upperCase()) << id;
  }
  const Menu* menu = resources.findMenu("MENU4");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->items.size(), 2u);
  EXPECT_EQ(menu->items[0].text, "&Decimales");
  EXPECT_EQ(menu->items[0].id, 2007);
  EXPECT_FALSE(menu->items[0].right);
  EXPECT_EQ(menu->items[1].text, "&Ayuda");
  EXPECT_EQ(menu->items[1].id, 2046);
  EXPECT_TRUE(menu->items[1].right);
  for (const int id : {1185, 1186}) {
    const DialogTemplate* dialog = resources.findDialog(id);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->menuName, "MENU4") << id;
    EXPECT_EQ(dialog->findControl(2007), nullptr) << id;
    EXPECT_EQ(dialog->findControl(2046), nullptr) << id;
  }
}

// Boxes a user types into or picks from keep a margin from the dialog's sides, and columns
// of text that line up by their blanks are shown in the fixed-pitch font: the histogram's
// title box, the weighted dialog's line of examples (in the dialog's own font, as its
// neighbours) and the panel's list of individuals and labels.
TEST(ProgramResources, BoxesKeepTheirMarginAndColumnsTheirFont) {
  const ResourceSet& resources = programResources();
  std::vector<std::string> crowded;
  for (const auto& [id, dialog] : resources.dialogs()) {
    for (const ControlTemplate& c : dialog.controls) {
      const bool box = c.kind == ControlKind::kEdit || c.kind == ControlKind::kUpperCaseEdit ||
                       c.kind == ControlKind::kMultiLineEdit || c.kind == ControlKind::kListBox ||
                       c.kind == ControlKind::kComboBox || c.kind == ControlKind::kPushButton;
      if (box && (c.x < 4 || c.x + c.width > dialog.width - 6))
        crowded.push_back(std::to_string(id) + " control " + std::to_string(c.id));
    }
  }
  EXPECT_EQ(crowded, std::vector<std::string>{});
  const ControlTemplate* labels = resources.findDialog(1119)->findControl(3001);
  ASSERT_NE(labels, nullptr);
  EXPECT_TRUE(labels->has(kStyleFixedFont));
  for (const ControlTemplate& c : resources.findDialog(1148)->controls) {
    if (c.text.rfind("Ejemplos:", 0) == 0) {
      EXPECT_FALSE(c.has(kStyleFixedFont));
    }
  }
}

}  // namespace
}  // namespace tarsil
