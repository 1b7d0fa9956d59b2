// The resource data: dialog templates by number, menus by name, read from resource scripts.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarsil {

enum class ControlKind {
  kStatic,          // fixed text
  kEdit,            // one-line edit box
  kMultiLineEdit,   // multi-line edit box with scroll bars
  kUpperCaseEdit,   // one-line edit box that upper-cases what is typed
  kListBox,
  kComboBox,
  kCheckBox,
  kRadioButton,
  kPushButton,
  kGroupBox,        // a frame with a caption
  kIcon,            // the program's icon
};

// Control styles (bit set).
enum ControlStyle : uint32_t {
  kStyleNone = 0,
  kStyleGroup = 1u << 0,       // a radio button that starts a new radio group
  kStyleCentre = 1u << 1,      // centred text
  kStyleRight = 1u << 2,       // right-aligned text
  kStyleNotify = 1u << 3,      // a list box that reports selection changes and double-clicks
  kStyleSorted = 1u << 4,      // a list or combo box that keeps its items sorted
  kStyleDisabled = 1u << 5,
  kStyleHidden = 1u << 6,
  kStyleReadOnly = 1u << 7,
  kStyleDefault = 1u << 8,     // the default push button (Return presses it)
  kStyleEditable = 1u << 9,    // a combo box whose text can be typed
  kStyleMultiSelect = 1u << 10,
  kStyleChecked = 1u << 11,    // check box or radio button initially checked
  kStyleFixedFont = 1u << 12,  // text in the fixed-pitch font (columns line up)
  kStyleUpperCase = 1u << 13,  // an edit box that upper-cases what is typed
};

// Identifiers the platform gives meaning to: Return presses the default button (or
// kIdOk), the close box and Escape send kIdCancel.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdStatic = -1;  // a control no procedure addresses

struct ControlTemplate {
  int id = kIdStatic;
  ControlKind kind = ControlKind::kStatic;
  std::string text;
  int x = 0;  // position and size in dialog units
  int y = 0;
  int width = 0;
  int height = 0;
  uint32_t style = kStyleNone;
  bool has(ControlStyle s) const { return (style & s) != 0; }
  // An edit box that upper-cases what is typed into it.
  bool upperCase() const { return kind == ControlKind::kUpperCaseEdit || has(kStyleUpperCase); }
};

struct DialogTemplate {
  int id = 0;
  std::string caption;
  int width = 0;  // dialog units: a quarter of the average character width, an eighth
  int height = 0; // of the character height of the dialog font
  std::vector<ControlTemplate> controls;
  std::string menuName;  // the dialog's own menu bar ("MENU4"), or none
  std::string source;  // "file:line" of its definition, for messages

  const ControlTemplate* findControl(int controlId) const;
};

struct MenuItem {
  std::string text;             // "&" marks the keyboard letter
  int id = 0;                   // command identifier; 0 for a submenu or a separator
  bool separator = false;
  bool right = false;           // a bar entry that stands at the bar's right end
  std::vector<MenuItem> items;  // a submenu when not empty
};

struct Menu {
  std::string name;
  std::vector<MenuItem> items;  // the bar's entries (each normally a submenu)
};

struct Bitmap {
  std::string name;
  std::string file;  // the image file (PNG) beside the scripts
};

// A malformed script: the message names the file and the line.
class ResourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ResourceSet {
 public:
  // Adds the definitions of one script; throws ResourceError naming source:line on a
  // malformed line or on a dialog number or menu name defined twice.
  void parseScript(std::string_view text, std::string_view sourceName);

  const DialogTemplate* findDialog(int id) const;
  const Menu* findMenu(std::string_view name) const;
  const std::map<int, DialogTemplate>& dialogs() const { return dialogs_; }
  const std::map<std::string, Menu, std::less<>>& menus() const { return menus_; }
  const std::map<std::string, Bitmap, std::less<>>& bitmaps() const { return bitmaps_; }

 private:
  std::map<int, DialogTemplate> dialogs_;
  std::map<std::string, Menu, std::less<>> menus_;
  std::map<std::string, Bitmap, std::less<>> bitmaps_;
};

// Every command identifier of a menu, in menu order (submenus included).
std::vector<int> menuCommandIds(const Menu& menu);

}  // namespace tarsil
