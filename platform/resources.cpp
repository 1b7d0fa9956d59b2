/*
 * Reads resource scripts into a ResourceSet: DIALOG blocks become dialog templates keyed by
 * number, MENU blocks become trees of menu items keyed by name, and BITMAP lines tie a name to an
 * image file. A ScriptReader splits each non-blank, non-comment line into tokens, marks those
 * written in double quotes, and counts lines so that every failure throws a ResourceError carrying
 * "source:line". parseScript dispatches on the first word of each top-level line. parseDialog and
 * parseMenuItems then pull further lines from the same reader until their END, so the reader's
 * position is state they all share.
 */
#include "platform/resources.h"

#include <charconv>
#include <optional>
#include <set>
#include <utility>

namespace tarsil {
namespace {

// A word or a quoted text; keywords and numbers count only when unquoted, so "END" written in
// quotes is not END.
struct Token {
  std::string text;
  bool quoted = false;
};

// Holds views into the script text and its source name, so both must outlive the reader.
class ScriptReader {
 public:
  ScriptReader(std::string_view text, std::string_view source) : text_(text), source_(source) {}

  // The next line's tokens; false at the end. Blank and comment lines are skipped.
  bool nextLine(std::vector<Token>& tokens) {
    while (position_ < text_.size()) {
      const auto end = text_.find('\n', position_);
      // The line excludes its '\n', and a last line with no newline is still read.
      const auto line = text_.substr(position_, end == std::string_view::npos
                                                    ? std::string_view::npos
                                                    : end - position_);
      position_ = end == std::string_view::npos ? text_.size() : end + 1;
      // Skipped blank and comment lines are counted too, so where() names the line's real number
      // in the file.
      ++lineNumber_;
      tokens = tokenize(line);
      if (!tokens.empty()) return true;
    }
    return false;
  }

  // Names the last line read; when a block runs off the end of the file, that is the file's last
  // line.
  [[noreturn]] void fail(const std::string& message) const {
    throw ResourceError(where() + ": " + message);
  }
  std::string where() const { return std::string(source_) + ":" + std::to_string(lineNumber_); }

 private:
  std::vector<Token> tokenize(std::string_view line) const {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
      const char c = line[i];
      // '\r' counts as a blank, so files with CRLF line ends read the same.
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
      } else if (c == '#' && tokens.empty()) {
        break;  // a comment line
      } else if (c == '"') {
        Token token{"", true};
        ++i;
        bool closed = false;
        while (i < line.size()) {
          const char d = line[i++];
          if (d == '"') {
            closed = true;
            break;
          }
          if (d == '\\') {
            if (i >= line.size()) break;
            const char e = line[i++];
            if (e == 'n') token.text += '\n';
            else if (e == '"' || e == '\\') token.text += e;
            else fail(std::string("unknown escape \\") + e + " in a text");
          } else {
            token.text += d;
          }
        }
        if (!closed) fail("a text is not closed with \"");
        tokens.push_back(std::move(token));
      } else {
        const auto start = i;
        // A word also ends at a quote, so x"y" gives the word x and then the quoted text y.
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
               line[i] != '"')
          ++i;
        tokens.push_back(Token{std::string(line.substr(start, i - start)), false});
      }
    }
    return tokens;
  }

  std::string_view text_;
  std::string_view source_;
  std::size_t position_ = 0;
  int lineNumber_ = 0;
};

// Base ten: a leading '-' is accepted, but '+', trailing characters ("12px"), values outside int
// and quoted numbers all fail. "0x10" parses 0, stops at 'x' and fails.
int toNumber(const ScriptReader& reader, const Token& token, const char* what) {
  int value = 0;
  const char* first = token.text.data();
  const char* last = first + token.text.size();
  const auto [end, error] = std::from_chars(first, last, value);
  if (token.quoted || error != std::errc() || end != last)
    reader.fail(std::string(what) + " must be a whole number, not '" + token.text + "'");
  return value;
}

const Token& textToken(const ScriptReader& reader, const std::vector<Token>& tokens,
                       std::size_t index, const char* what) {
  if (index >= tokens.size() || !tokens[index].quoted)
    reader.fail(std::string(what) + " must be a text in double quotes");
  return tokens[index];
}

// Exact, case-sensitive match: "static" is unknown.
std::optional<ControlKind> controlKind(std::string_view word) {
  static const std::pair<std::string_view, ControlKind> kinds[] = {
      {"STATIC", ControlKind::kStatic},        {"EDIT", ControlKind::kEdit},
      {"MULTIEDIT", ControlKind::kMultiLineEdit}, {"UPPEREDIT", ControlKind::kUpperCaseEdit},
      {"LISTBOX", ControlKind::kListBox},      {"COMBOBOX", ControlKind::kComboBox},
      {"CHECKBOX", ControlKind::kCheckBox},    {"RADIO", ControlKind::kRadioButton},
      {"BUTTON", ControlKind::kPushButton},    {"GROUPBOX", ControlKind::kGroupBox},
      {"ICON", ControlKind::kIcon},
  };
  for (const auto& [name, kind] : kinds)
    if (name == word) return kind;
  return std::nullopt;
}

// The words map to bits that the caller ORs together, so repeating a style is harmless.
std::optional<ControlStyle> controlStyle(std::string_view word) {
  static const std::pair<std::string_view, ControlStyle> styles[] = {
      {"GROUP", kStyleGroup},       {"CENTER", kStyleCentre},     {"RIGHT", kStyleRight},
      {"NOTIFY", kStyleNotify},     {"SORT", kStyleSorted},       {"DISABLED", kStyleDisabled},
      {"HIDDEN", kStyleHidden},     {"READONLY", kStyleReadOnly}, {"DEFAULT", kStyleDefault},
      {"EDITABLE", kStyleEditable}, {"MULTISELECT", kStyleMultiSelect},
      {"CHECKED", kStyleChecked},   {"FIXED", kStyleFixedFont},
      {"UPPER", kStyleUpperCase},
  };
  for (const auto& [name, style] : styles)
    if (name == word) return style;
  return std::nullopt;
}

DialogTemplate parseDialog(ScriptReader& reader, const std::vector<Token>& header) {
  // DIALOG id "caption" width height [MENU name]
  const bool withMenu = header.size() == 7 && !header[5].quoted && header[5].text == "MENU" &&
                        !header[6].quoted;
  // MENU <name> is recognised only as the sixth and seventh tokens; any other count fails.
  if (header.size() != 5 && !withMenu)
    reader.fail("expected: DIALOG <number> \"<caption>\" <width> <height> [MENU <name>]");
  DialogTemplate dialog;
  // Taken before the control lines are read, so it names the DIALOG line.
  dialog.source = reader.where();
  dialog.id = toNumber(reader, header[1], "the dialog number");
  dialog.caption = textToken(reader, header, 2, "the caption").text;
  dialog.width = toNumber(reader, header[3], "the width");
  dialog.height = toNumber(reader, header[4], "the height");
  // The dialog must have a size, while a control may have zero width or height.
  if (dialog.width <= 0 || dialog.height <= 0) reader.fail("the dialog size must be positive");
  if (withMenu) dialog.menuName = header[6].text;
  std::set<int> ids;
  std::vector<Token> tokens;
  while (reader.nextLine(tokens)) {
    // END is checked before the kind lookup, and it must stand alone.
    if (!tokens[0].quoted && tokens[0].text == "END") {
      if (tokens.size() != 1) reader.fail("END takes nothing after it");
      return dialog;
    }
    // KIND id "text" x y width height [STYLE...]
    const auto kind = tokens[0].quoted ? std::nullopt : controlKind(tokens[0].text);
    if (!kind) reader.fail("unknown control kind '" + tokens[0].text + "'");
    if (tokens.size() < 7)
      reader.fail("expected: " + tokens[0].text + " <id> \"<text>\" <x> <y> <width> <height>");
    ControlTemplate control;
    control.kind = *kind;
    control.id = toNumber(reader, tokens[1], "the control id");
    control.text = textToken(reader, tokens, 2, "the control text").text;
    control.x = toNumber(reader, tokens[3], "x");
    control.y = toNumber(reader, tokens[4], "y");
    control.width = toNumber(reader, tokens[5], "the width");
    control.height = toNumber(reader, tokens[6], "the height");
    if (control.width < 0 || control.height < 0) reader.fail("a control size cannot be negative");
    // Every token after the seventh must be a style word.
    for (std::size_t i = 7; i < tokens.size(); ++i) {
      const auto style = tokens[i].quoted ? std::nullopt : controlStyle(tokens[i].text);
      if (!style) reader.fail("unknown style '" + tokens[i].text + "'");
      control.style |= *style;
    }
    // Controls with kIdStatic may repeat. Other ids must be unique within this dialog but may
    // recur in other dialogs.
    if (control.id != kIdStatic && !ids.insert(control.id).second)
      reader.fail("control id " + std::to_string(control.id) + " is used twice in dialog " +
                  std::to_string(dialog.id));
    dialog.controls.push_back(std::move(control));
  }
  // Reached only when the file ends before END. fail never returns.
  reader.fail("DIALOG " + std::to_string(dialog.id) + " has no END");
}

// owner appears only in the message for a missing END. A POPUP recurses here and consumes lines up
// to its own END, so the ENDs pair with the nesting.
std::vector<MenuItem> parseMenuItems(ScriptReader& reader, const std::string& owner) {
  std::vector<MenuItem> items;
  std::vector<Token> tokens;
  while (reader.nextLine(tokens)) {
    // A quoted first token gives an empty word, which matches no keyword and reaches the error
    // below.
    const std::string& word = tokens[0].quoted ? std::string() : tokens[0].text;
    if (word == "END") {
      if (tokens.size() != 1) reader.fail("END takes nothing after it");
      return items;
    }
    MenuItem item;
    if (word == "ITEM") {
      // RIGHT is recognised only as a fourth token.
      item.right = tokens.size() == 4 && !tokens[3].quoted && tokens[3].text == "RIGHT";
      if (tokens.size() != 3 && !item.right)
        reader.fail("expected: ITEM \"<text>\" <id> [RIGHT]");
      item.text = textToken(reader, tokens, 1, "the item text").text;
      item.id = toNumber(reader, tokens[2], "the item id");
      // Ids must be positive, but duplicate ids within a menu are not checked.
      if (item.id <= 0) reader.fail("a menu item id must be positive");
    } else if (word == "SEPARATOR") {
      if (tokens.size() != 1) reader.fail("SEPARATOR takes nothing after it");
      item.separator = true;
    } else if (word == "POPUP") {
      if (tokens.size() != 2) reader.fail("expected: POPUP \"<text>\"");
      item.text = textToken(reader, tokens, 1, "the submenu text").text;
      item.items = parseMenuItems(reader, item.text);
      // A submenu must have items. A top-level MENU followed directly by END gives a menu with no
      // items.
      if (item.items.empty()) reader.fail("the submenu \"" + item.text + "\" is empty");
    } else {
      reader.fail("expected ITEM, SEPARATOR, POPUP or END, not '" + tokens[0].text + "'");
    }
    items.push_back(std::move(item));
  }
  reader.fail("\"" + owner + "\" has no END");
}

// Depth first, in menu order: a submenu contributes only its items' ids, and a separator
// contributes none. POPUP File {ITEM 10, SEPARATOR, ITEM 11} followed by ITEM 20 gives 10, 11, 20.
void collectIds(const std::vector<MenuItem>& items, std::vector<int>& ids) {
  for (const auto& item : items) {
    if (!item.items.empty()) collectIds(item.items, ids);
    else if (!item.separator) ids.push_back(item.id);
  }
}

}  // namespace

// Linear search returning the first match; with several kIdStatic controls it returns the first of
// them.
const ControlTemplate* DialogTemplate::findControl(int controlId) const {
  for (const auto& control : controls)
    if (control.id == controlId) return &control;
  return nullptr;
}

// Definitions build up across calls, so a dialog number or menu name repeated in another script
// also fails. Definitions stored before a failure stay in the set.
void ResourceSet::parseScript(std::string_view text, std::string_view sourceName) {
  ScriptReader reader(text, sourceName);
  std::vector<Token> tokens;
  while (reader.nextLine(tokens)) {
    const std::string& word = tokens[0].quoted ? std::string() : tokens[0].text;
    if (word == "DIALOG") {
      auto dialog = parseDialog(reader, tokens);
      const int id = dialog.id;
      // The message names both definitions, because each dialog keeps its own source.
      if (const auto* earlier = findDialog(id))
        throw ResourceError(dialog.source + ": dialog " + std::to_string(id) +
                            " is already defined at " + earlier->source);
      dialogs_.emplace(id, std::move(dialog));
    } else if (word == "MENU") {
      if (tokens.size() != 2 || tokens[1].quoted) reader.fail("expected: MENU <name>");
      // Taken before parseMenuItems moves the reader on, so a duplicate is reported at the MENU
      // line, not at its END.
      const auto where = reader.where();
      Menu menu{tokens[1].text, parseMenuItems(reader, tokens[1].text)};
      if (findMenu(menu.name))
        throw ResourceError(where + ": menu " + menu.name + " is already defined");
      menus_.emplace(menu.name, std::move(menu));
    } else if (word == "BITMAP") {
      if (tokens.size() != 3 || tokens[1].quoted) reader.fail("expected: BITMAP <name> \"<file>\"");
      Bitmap bitmap{tokens[1].text, textToken(reader, tokens, 2, "the file").text};
      // The reader is still on the BITMAP line, so fail names that line.
      if (bitmaps_.count(bitmap.name) != 0)
        reader.fail("bitmap " + bitmap.name + " is already defined");
      bitmaps_.emplace(bitmap.name, std::move(bitmap));
    } else {
      reader.fail("expected DIALOG, MENU or BITMAP, not '" + tokens[0].text + "'");
    }
  }
}

const DialogTemplate* ResourceSet::findDialog(int id) const {
  const auto it = dialogs_.find(id);
  return it == dialogs_.end() ? nullptr : &it->second;
}

const Menu* ResourceSet::findMenu(std::string_view name) const {
  // The transparent std::less<> comparator lets the string_view be looked up without building a
  // std::string.
  const auto it = menus_.find(name);
  return it == menus_.end() ? nullptr : &it->second;
}

std::vector<int> menuCommandIds(const Menu& menu) {
  std::vector<int> ids;
  collectIds(menu.items, ids);
  return ids;
}

}  // namespace tarsil
