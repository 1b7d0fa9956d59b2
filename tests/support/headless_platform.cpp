/*
 * Implements the test platform: canvases that record drawing, simulated dialogs, edit controls and
 * windows, a fake printer, and message and file boxes answered from queues. `runDialog` builds a
 * `HeadlessDialog` from a resource template and registers it in `openDialogs_`. It then runs the
 * procedure's `onInit`, `onEveryDialog` and the queued script, and cancels whatever is still open.
 * A test action on a dialog first updates the control's state, then reaches the procedure through
 * `send`, which drops everything once the dialog has ended. Windows add themselves to the
 * platform's `windows` list on construction and remove themselves on destruction. Printer devices
 * append to `documents` and count calls so that failures can be injected.
 */
#include "tests/support/headless_platform.h"

#include <algorithm>
#include <cctype>

#include "resources/embedded.h"

namespace tarsil {
namespace {

// Pixel widths per character for the fixed and system fonts, and the cell height both share. The
// canvas, `HeadlessWindow::textMetrics` and `drawingOutside` all measure with these, so changing
// one moves every recorded text rectangle.
constexpr int kFixedWidth = 8;
constexpr int kSystemWidth = 7;
constexpr int kFontHeight = 16;

// Code points in a UTF-8 text.
int codePointCount(std::string_view text) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). The two bytes C3 A9 count
  // as 1 and "ab" counts as 2; a stray lead byte in malformed input still counts as one.
  int count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

// Byte offset of code point `index` (clamped to the end).
std::size_t byteOffset(std::string_view text, int index) {
  // Returns the byte index of the index-th lead byte. For bytes 61 C3 A9 62, index 2 returns 3,
  // because the continuation byte at 2 is skipped. A negative or too-large index never matches, so
  // it yields the text's size.
  int seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == index) return i;
      ++seen;
    }
  }
  return text.size();
}

// Upper-cases ASCII letters and the accented Latin-1 lower-case letters.
std::string upperCase(std::string_view text) {
  // ASCII bytes go through `std::toupper`. For a two-byte sequence led by C3, a second byte from
  // A0 to BE, except B7, drops by 0x20; for example C3 A9 becomes C3 89. All other multi-byte
  // sequences pass through unchanged.
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = out[i];
    if (c < 0x80) {
      out[i] = static_cast<char>(std::toupper(c));
    } else if (c == 0xC3 && i + 1 < out.size()) {
      const unsigned char d = out[i + 1];
      if (d >= 0xA0 && d <= 0xBE && d != 0xB7) out[i + 1] = static_cast<char>(d - 0x20);
      // Skips the second byte so it is not examined again as a lead byte. A C3 that is the last
      // byte is left as it is.
      ++i;
    }
  }
  return out;
}

// Sort key for sorted lists. `tolower` is applied to every byte, so in the default C locale only
// ASCII letters change.
std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Whether the box's button set can produce `answer`. Yes/No/Cancel accepts everything except OK.
// Values outside the enum fall through to false.
bool offersAnswer(MessageButtons buttons, MessageAnswer answer) {
  switch (buttons) {
    case MessageButtons::kOk: return answer == MessageAnswer::kOk;
    case MessageButtons::kOkCancel:
      return answer == MessageAnswer::kOk || answer == MessageAnswer::kCancel;
    case MessageButtons::kYesNo:
    case MessageButtons::kYesNoDefaultNo:
      return answer == MessageAnswer::kYes || answer == MessageAnswer::kNo;
    case MessageButtons::kYesNoCancel: return answer != MessageAnswer::kOk;
  }
  return false;
}

// The answer a box can give for the one asked: Yes and OK agree, No and Cancel agree.
MessageAnswer fitAnswer(MessageButtons buttons, MessageAnswer answer) {
  if (offersAnswer(buttons, answer)) return answer;
  const bool positive = answer == MessageAnswer::kYes || answer == MessageAnswer::kOk;
  switch (buttons) {
    case MessageButtons::kOk: return MessageAnswer::kOk;
    case MessageButtons::kOkCancel: return positive ? MessageAnswer::kOk : MessageAnswer::kCancel;
    case MessageButtons::kYesNo:
    case MessageButtons::kYesNoDefaultNo:
      return positive ? MessageAnswer::kYes : MessageAnswer::kNo;
    case MessageButtons::kYesNoCancel: return MessageAnswer::kYes;
  }
  return answer;
}

}  // namespace

// ---------------------------------------------------------------- RecordingCanvas

RecordingCanvas::RecordingCanvas(Size size, int dotsPerInch)
    : size_(size), dotsPerInch_(dotsPerInch) {}

// The rectangle width comes from `textWidth` in the current font, with a fixed 16-pixel height.
// Text "abc" at (10, 20) in the fixed font records 10,20 to 34,36. Colour, font and transparency
// are captured as they are at this call; the background colour is not recorded.
void RecordingCanvas::textOut(int x, int y, std::string_view text) {
  Op op;
  op.kind = OpKind::kText;
  op.rect = {x, y, x + textWidth(text), y + kFontHeight};
  op.text = std::string(text);
  op.colour = textColour_;
  op.font = font_;
  op.transparent = transparent_;
  ops.push_back(std::move(op));
}

TextMetrics RecordingCanvas::textMetrics() const {
  // Only the average width depends on the current font; the other three values are the same for
  // both fonts.
  return {kFontHeight, 13, 2, font_ == FontKind::kFixed ? kFixedWidth : kSystemWidth};
}

int RecordingCanvas::textWidth(std::string_view text) const {
  // Counts code points, not bytes, so a two-byte letter takes one cell. Five letters in the system
  // font measure 35 pixels.
  return codePointCount(text) * (font_ == FontKind::kFixed ? kFixedWidth : kSystemWidth);
}

// Records a segment from the current position, then moves the position to the end point, so
// successive `lineTo` calls draw a connected path.
void RecordingCanvas::lineTo(int x, int y) {
  Op op;
  op.kind = OpKind::kLine;
  op.rect = {position_.x, position_.y, x, y};
  op.pen = pen_;
  ops.push_back(std::move(op));
  position_ = {x, y};
}

// Shapes capture both the current pen and brush; `fillRect` below records only its own colour.
void RecordingCanvas::rectangle(const Rect& rect) {
  Op op;
  op.kind = OpKind::kRectangle;
  op.rect = rect;
  op.pen = pen_;
  op.brush = brush_;
  ops.push_back(std::move(op));
}

void RecordingCanvas::ellipse(const Rect& rect) {
  Op op;
  op.kind = OpKind::kEllipse;
  op.rect = rect;
  op.pen = pen_;
  op.brush = brush_;
  ops.push_back(std::move(op));
}

void RecordingCanvas::fillRect(const Rect& rect, Colour colour) {
  Op op;
  op.kind = OpKind::kFill;
  op.rect = rect;
  op.colour = colour;
  ops.push_back(std::move(op));
}

// The bitmap's size is unknown here, so its rectangle is empty, and `drawingOutside` checks only
// its top-left corner.
void RecordingCanvas::drawBitmap(std::string_view name, int x, int y) {
  Op op;
  op.kind = OpKind::kBitmap;
  op.rect = {x, y, x, y};
  op.text = std::string(name);
  ops.push_back(std::move(op));
}

std::vector<std::string> RecordingCanvas::texts() const {
  std::vector<std::string> result;
  for (const auto& op : ops)
    if (op.kind == OpKind::kText) result.push_back(op.text);
  return result;
}

// Matches `part` within a single text op; it never spans two separate `textOut` calls.
bool RecordingCanvas::hasText(std::string_view part) const {
  for (const auto& op : ops)
    if (op.kind == OpKind::kText && op.text.find(part) != std::string::npos) return true;
  return false;
}

int RecordingCanvas::count(OpKind kind) const {
  return static_cast<int>(std::count_if(ops.begin(), ops.end(),
                                        [kind](const Op& op) { return op.kind == kind; }));
}

// Same filter as `RecordingCanvas::texts`, applied to the ops copied into a finished page.
std::vector<std::string> PrintedPage::texts() const {
  std::vector<std::string> result;
  for (const auto& op : ops)
    if (op.kind == RecordingCanvas::OpKind::kText) result.push_back(op.text);
  return result;
}

// Builds one description per op whose box leaves [0, width] × [0, height]. Edges are inclusive, so
// a right edge equal to the width still counts as inside.
std::vector<std::string> drawingOutside(const std::vector<RecordingCanvas::Op>& ops, Size size) {
  std::vector<std::string> outside;
  const auto inside = [&](const Rect& r) {
    return r.left >= 0 && r.top >= 0 && r.right <= size.width && r.bottom <= size.height;
  };
  for (const auto& op : ops) {
    Rect r = op.rect;
    std::string what;
    switch (op.kind) {
      case RecordingCanvas::OpKind::kText: {
        // Leading and trailing spaces are trimmed so that padding alone cannot push a text
        // outside, and an all-space text is skipped. For example, "  ab " at left 100 in the fixed
        // font gives first 2 and last 3, so the box runs from 116 to 132. The byte offsets from
        // `find` are safe to pass to `codePointCount` because a space is one byte.
        std::string_view text = op.text;
        const auto first = text.find_first_not_of(' ');
        if (first == std::string_view::npos) continue;
        const auto last = text.find_last_not_of(' ');
        // Uses the font recorded in the op, not the canvas's current font.
        const int width = op.font == FontKind::kFixed ? kFixedWidth : kSystemWidth;
        r.left += codePointCount(text.substr(0, first)) * width;
        r.right = r.left + codePointCount(text.substr(first, last - first + 1)) * width;
        r.bottom = r.top + kFontHeight;
        what = "text \"" + op.text + "\"";
        break;
      }
      case RecordingCanvas::OpKind::kLine:
        // Normalises the corners so that a line drawn right-to-left or bottom-to-top compares
        // correctly.
        r = Rect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom)};
        what = "line";
        break;
      default:
        what = "shape";
        break;
    }
    if (!inside(r))
      outside.push_back(what + " at " + std::to_string(r.left) + "," + std::to_string(r.top) +
                        " .. " + std::to_string(r.right) + "," + std::to_string(r.bottom));
  }
  return outside;
}

// ---------------------------------------------------------------- HeadlessDialog

HeadlessDialog::HeadlessDialog(const DialogTemplate& dialogTemplate, DialogProcedure& procedure,
                               WindowHandle handle, std::vector<int> menuIds)
    : template_(dialogTemplate),
      procedure_(procedure),
      handle_(handle),
      caption_(dialogTemplate.caption),
      menuIds_(std::move(menuIds)) {
  // Radio buttons share a group while they follow each other. A new group starts after a non-radio
  // control or at a radio with `kStyleGroup`. For example, radio, radio, check box, radio gives
  // groups 0, 0, none, 1. The counter advances even for radios with `kIdStatic`, which are then
  // skipped.
  int group = -1;
  bool previousRadio = false;
  for (const auto& spec : dialogTemplate.controls) {
    const bool radio = spec.kind == ControlKind::kRadioButton;
    if (radio && (!previousRadio || spec.has(kStyleGroup))) ++group;
    previousRadio = radio;
    if (spec.id == kIdStatic) continue;
    Control control;
    control.spec = spec;
    // List and combo boxes start with an empty text; they are filled through `addItem`.
    if (spec.kind != ControlKind::kListBox && spec.kind != ControlKind::kComboBox)
      control.text = spec.text;
    control.checked = spec.has(kStyleChecked);
    control.enabled = !spec.has(kStyleDisabled);
    control.visible = !spec.has(kStyleHidden);
    control.radioGroup = radio ? group : -1;
    // `emplace` keeps the first control when two share an id.
    controls_.emplace(spec.id, std::move(control));
  }
  // Initial focus goes to the first control that can take it: not static, group box or icon, and
  // neither disabled nor hidden. If there is none, `focus_` stays 0.
  for (const auto& spec : dialogTemplate.controls) {
    if (spec.id != kIdStatic && spec.kind != ControlKind::kStatic &&
        spec.kind != ControlKind::kGroupBox && spec.kind != ControlKind::kIcon &&
        !spec.has(kStyleDisabled) && !spec.has(kStyleHidden)) {
      focus_ = spec.id;
      break;
    }
  }
}

// Returns null for unknown ids. Every accessor below then does nothing or returns an empty value.
HeadlessDialog::Control* HeadlessDialog::find(int id) {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : &it->second;
}

const HeadlessDialog::Control* HeadlessDialog::find(int id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : &it->second;
}

void HeadlessDialog::send(int id, Notification notification) {
  // After `endDialog`, commands are dropped, so the procedure never sees input for a dialog that
  // has ended.
  if (ended_) return;
  procedure_.onCommand(*this, id, notification);
}

void HeadlessDialog::press(int id) {
  if (ended_) return;
  if (Control* control = find(id)) {
    // A disabled or hidden control is ignored and the procedure is not told.
    if (!control->enabled || !control->visible) return;  // a user cannot press it
    // The state changes before `kClicked` is sent, so the procedure reads the new check state. A
    // radio becomes the only checked member of its `radioGroup`. Non-radios have group -1 and are
    // never touched, because a radio's group is at least 0.
    if (control->spec.kind == ControlKind::kCheckBox) {
      control->checked = !control->checked;
    } else if (control->spec.kind == ControlKind::kRadioButton) {
      for (auto& [otherId, other] : controls_)
        if (other.radioGroup == control->radioGroup) other.checked = otherId == id;
    }
  } else if (id != kIdOk && id != kIdCancel) {
    return;  // no such control
  }
  send(id, Notification::kClicked);
}

void HeadlessDialog::menu(int id) {
  // Only commands of the dialog's own menu bar are sent; any other id is dropped.
  if (ended_ || std::find(menuIds_.begin(), menuIds_.end(), id) == menuIds_.end()) return;
  send(id, Notification::kClicked);
}

// Replaces the whole text, upper-cased if the spec asks, puts the caret at its end and moves the
// focus there. Hidden controls still accept text. Only edit kinds and combo boxes notify; other
// kinds change silently.
void HeadlessDialog::type(int id, std::string_view text) {
  Control* control = find(id);
  if (ended_ || control == nullptr || !control->enabled) return;
  const auto kind = control->spec.kind;
  if (control->spec.upperCase()) control->text = upperCase(text);
  else control->text = std::string(text);
  control->selectionStart = control->selectionEnd = codePointCount(control->text);
  focus_ = id;
  if (kind == ControlKind::kEdit || kind == ControlKind::kMultiLineEdit ||
      kind == ControlKind::kUpperCaseEdit || kind == ControlKind::kComboBox)
    send(id, Notification::kTextChanged);
}

// The selection is normalised before the replacement. For example, "abcd" with selection (3, 1)
// and typed "X" becomes "aXd" with the caret at 2. Unlike `type`, this notifies for every kind of
// control.
void HeadlessDialog::typeKeys(int id, std::string_view text) {
  Control* control = find(id);
  if (ended_ || control == nullptr || !control->enabled) return;
  const std::string typed = control->spec.upperCase() ? upperCase(text) : std::string(text);
  const int start = std::min(control->selectionStart, control->selectionEnd);
  const int end = std::max(control->selectionStart, control->selectionEnd);
  const std::size_t first = byteOffset(control->text, start);
  control->text.replace(first, byteOffset(control->text, end) - first, typed);
  control->selectionStart = control->selectionEnd = start + codePointCount(typed);
  focus_ = id;
  send(id, Notification::kTextChanged);
}

std::pair<int, int> HeadlessDialog::textSelection(int id) const {
  const Control* control = find(id);
  // An unknown id reports an empty selection at 0.
  if (control == nullptr) return {0, 0};
  return {control->selectionStart, control->selectionEnd};
}

void HeadlessDialog::choose(int id, int index) {
  Control* control = find(id);
  if (ended_ || control == nullptr || !control->enabled) return;
  // An index outside the list is ignored, without a notification.
  if (index < 0 || index >= static_cast<int>(control->items.size())) return;
  selectItem(id, index);
  // Combo boxes always notify; list boxes notify only with `kStyleNotify`. Hidden controls can
  // still be chosen.
  if (control->spec.kind == ControlKind::kComboBox) control->text = control->items[index];
  if (control->spec.kind == ControlKind::kComboBox || control->spec.has(kStyleNotify))
    send(id, Notification::kSelectionChanged);
}

void HeadlessDialog::chooseText(int id, std::string_view text) {
  if (const Control* control = find(id)) {
    // Takes the first exact, case-sensitive match; if nothing matches, nothing happens. The result
    // goes through `choose`, so its enable and notify rules apply.
    const auto it = std::find(control->items.begin(), control->items.end(), text);
    if (it != control->items.end())
      choose(id, static_cast<int>(it - control->items.begin()));
  }
}

// Only for list boxes, and without checking whether the control is enabled. Without
// `kStyleNotify`, the selection changes silently.
void HeadlessDialog::doubleClick(int id, int index) {
  Control* control = find(id);
  if (ended_ || control == nullptr || control->spec.kind != ControlKind::kListBox) return;
  if (index < 0 || index >= static_cast<int>(control->items.size())) return;
  selectItem(id, index);
  if (control->spec.has(kStyleNotify)) {
    // The selection notification comes before the double-click, in this order.
    send(id, Notification::kSelectionChanged);
    send(id, Notification::kDoubleClicked);
  }
}

void HeadlessDialog::leave(int id) {
  // Sends the notification only; `focus_` is left unchanged.
  if (find(id) != nullptr) send(id, Notification::kFocusLost);
}

// Acts as a Cancel click; the procedure decides whether the dialog ends.
void HeadlessDialog::close() { send(kIdCancel, Notification::kClicked); }

std::vector<std::string> HeadlessDialog::items(int id) const {
  const Control* control = find(id);
  return control != nullptr ? control->items : std::vector<std::string>{};
}

RecordingCanvas HeadlessDialog::paint() {
  // Dialog units to pixels with the 8 × 16 fixed font: x × 2, y × 2.
  RecordingCanvas canvas({template_.width * 2, template_.height * 2});
  procedure_.onPaint(*this, canvas);
  return canvas;
}

// The procedure's own change: no notification is sent, unlike `type`. The caret goes to the end.
void HeadlessDialog::setText(int id, std::string_view text) {
  if (Control* control = find(id)) {
    control->text = std::string(text);
    control->selectionStart = control->selectionEnd = codePointCount(control->text);
  }
}

void HeadlessDialog::selectAllText(int id) {
  if (Control* control = find(id)) {
    control->selectionStart = 0;
    // Selects every code point of the text, not every byte.
    control->selectionEnd = codePointCount(control->text);
  }
}

std::string HeadlessDialog::text(int id) const {
  const Control* control = find(id);
  return control != nullptr ? control->text : std::string();
}

void HeadlessDialog::setChecked(int id, bool checked) {
  if (Control* control = find(id)) control->checked = checked;
}

bool HeadlessDialog::isChecked(int id) const {
  const Control* control = find(id);
  return control != nullptr && control->checked;
}

// Acts on every control whose id lies in [first, last], whatever its kind. An `id` outside that
// range unchecks them all.
void HeadlessDialog::checkRadio(int first, int last, int id) {
  for (auto& [controlId, control] : controls_)
    if (controlId >= first && controlId <= last) control.checked = controlId == id;
}

void HeadlessDialog::enable(int id, bool enabled) {
  if (Control* control = find(id)) control->enabled = enabled;
}

bool HeadlessDialog::isEnabled(int id) const {
  const Control* control = find(id);
  return control != nullptr && control->enabled;
}

void HeadlessDialog::show(int id, bool visible) {
  if (Control* control = find(id)) control->visible = visible;
}

bool HeadlessDialog::isVisible(int id) const {
  const Control* control = find(id);
  return control != nullptr && control->visible;
}

void HeadlessDialog::clearItems(int id) {
  if (Control* control = find(id)) {
    control->items.clear();
    control->selected.clear();
    // No selection remains once the list is emptied.
    control->selection = -1;
  }
}

// Returns the new item's index, or -1 for an unknown control.
int HeadlessDialog::addItem(int id, std::string_view text) {
  Control* control = find(id);
  if (control == nullptr) return -1;
  auto position = control->items.end();
  // A sorted list inserts before the first item whose lower-cased text is greater, so equal keys
  // go after existing ones. For example, adding "banana" to "apple", "Cherry" gives index 1.
  if (control->spec.has(kStyleSorted)) {
    const auto key = lowerAscii(text);
    position = std::find_if(control->items.begin(), control->items.end(),
                            [&](const std::string& item) { return lowerAscii(item) > key; });
  }
  const auto index = position - control->items.begin();
  control->items.insert(position, std::string(text));
  // `selected` is kept the same length as `items`, and the current selection moves with its item.
  control->selected.insert(control->selected.begin() + index, false);
  if (control->selection >= index) ++control->selection;
  return static_cast<int>(index);
}

void HeadlessDialog::removeItem(int id, int index) {
  Control* control = find(id);
  if (control == nullptr || index < 0 || index >= static_cast<int>(control->items.size())) return;
  control->items.erase(control->items.begin() + index);
  control->selected.erase(control->selected.begin() + index);
  // Removing the selected item clears the selection; later selections shift down by one.
  if (control->selection == index) control->selection = -1;
  else if (control->selection > index) --control->selection;
}

int HeadlessDialog::itemCount(int id) const {
  const Control* control = find(id);
  return control != nullptr ? static_cast<int>(control->items.size()) : 0;
}

std::string HeadlessDialog::itemText(int id, int index) const {
  const Control* control = find(id);
  // An index out of range yields an empty string.
  if (control == nullptr || index < 0 || index >= static_cast<int>(control->items.size()))
    return {};
  return control->items[index];
}

void HeadlessDialog::selectItem(int id, int index) {
  Control* control = find(id);
  if (control == nullptr) return;
  // Any index out of range, including -1, clears the selection.
  if (index < 0 || index >= static_cast<int>(control->items.size())) index = -1;
  control->selection = index;
  // Multi-select lists keep their per-item flags; only the current index moves. A single-select
  // list ends with at most one flag set.
  if (!control->spec.has(kStyleMultiSelect)) {
    std::fill(control->selected.begin(), control->selected.end(), false);
    if (index >= 0) control->selected[index] = true;
  }
  // A combo box's text follows its selected item.
  if (control->spec.kind == ControlKind::kComboBox && index >= 0)
    control->text = control->items[index];
}

int HeadlessDialog::selectedIndex(int id) const {
  const Control* control = find(id);
  return control != nullptr ? control->selection : -1;
}

void HeadlessDialog::setItemSelected(int id, int index, bool selected) {
  Control* control = find(id);
  if (control == nullptr || index < 0 || index >= static_cast<int>(control->items.size())) return;
  control->selected[index] = selected;
  // Deselecting an item leaves `selection` where it was.
  if (selected) control->selection = index;
}

bool HeadlessDialog::isItemSelected(int id, int index) const {
  const Control* control = find(id);
  if (control == nullptr || index < 0 || index >= static_cast<int>(control->items.size()))
    return false;
  return control->selected[index];
}

void HeadlessDialog::endDialog(int result) {
  // The first result is kept; later calls are ignored.
  if (ended_) return;
  ended_ = true;
  result_ = result;
}

// ---------------------------------------------------------------- HeadlessEditControl

std::string HeadlessEditControl::clipboard;

// The previous text becomes the undo text and the caret goes to 0. `clipboard` is static, so all
// edit controls share it.
void HeadlessEditControl::setText(std::string_view text) {
  undoText_ = text_;
  text_ = std::string(text);
  start_ = end_ = 0;
}

void HeadlessEditControl::selection(int& start, int& end) const {
  start = start_;
  end = end_;
}

void HeadlessEditControl::setSelection(int start, int end) {
  // A bound that is negative or past the end goes to the end, and the two are then ordered. With
  // length 5, (-1, 2) becomes (2, 5).
  const int length = codePointCount(text_);
  if (start < 0 || start > length) start = length;
  if (end < 0 || end > length) end = length;
  start_ = std::min(start, end);
  end_ = std::max(start, end);
}

std::string HeadlessEditControl::selectedText() const {
  // Converts code-point positions to byte offsets before taking the substring.
  const auto first = byteOffset(text_, start_);
  return text_.substr(first, byteOffset(text_, end_) - first);
}

// Saves the undo text first, then leaves the caret just after the inserted text.
void HeadlessEditControl::replaceSelection(std::string_view text) {
  undoText_ = text_;
  const auto first = byteOffset(text_, start_);
  text_.replace(first, byteOffset(text_, end_) - first, text);
  start_ = end_ = start_ + codePointCount(text);
}

void HeadlessEditControl::undo() {
  // Swaps rather than restores, so a second `undo` redoes the change. The caret goes to 0.
  std::swap(text_, undoText_);
  start_ = end_ = 0;
}

void HeadlessEditControl::cut() {
  // With an empty selection, the clipboard keeps its contents, yet `replaceSelection` still
  // overwrites the undo text.
  copy();
  replaceSelection("");
}

void HeadlessEditControl::copy() {
  if (start_ != end_) clipboard = selectedText();
}

void HeadlessEditControl::paste() { replaceSelection(clipboard); }

// ---------------------------------------------------------------- HeadlessWindow

HeadlessWindow::HeadlessWindow(HeadlessPlatform& platform, const WindowSpec& spec,
                               WindowProcedure& procedure, WindowHandle handle,
                               HeadlessWindow* parent)
    : platform_(platform),
      spec_(spec),
      procedure_(procedure),
      handle_(handle),
      caption_(spec.caption),
      visible_(spec.visible) {
  (void)parent;
  // `parent` is ignored. The client size comes from `spec.place` only when it has positive width;
  // otherwise it defaults to 1024 × 700.
  menuName_ = spec.menuName;
  const Rect& p = spec.place;
  client_ = p.right > p.left ? Size{p.right - p.left, p.bottom - p.top} : Size{1024, 700};
  // Registers with the platform, so a window must be destroyed before its platform.
  platform_.windows.push_back(this);
}

// Unregisters the window and clears the platform's focus if it pointed here.
HeadlessWindow::~HeadlessWindow() {
  auto& list = platform_.windows;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (platform_.focusedWindow == this) platform_.focusedWindow = nullptr;
}

RecordingCanvas HeadlessWindow::paint() {
  RecordingCanvas canvas(client_);
  procedure_.onPaint(*this, canvas);
  return canvas;
}

// Stores the new size before `onSize` so that the procedure can read `clientSize`.
void HeadlessWindow::resize(Size client) {
  client_ = client;
  procedure_.onSize(*this, client_);
}

// Always shows the window; `maximiseCount_` counts only changes into the maximised state.
void HeadlessWindow::showMaximised() {
  visible_ = true;
  if (maximised_) return;
  maximised_ = true;
  ++maximiseCount_;
}

void HeadlessWindow::move(const Rect& place) {
  // Keeps only the size; the position is discarded. It also ends maximisation, so a later
  // `showMaximised` counts again.
  client_ = {place.right - place.left, place.bottom - place.top};
  maximised_ = false;
}

void HeadlessWindow::setFocus() { platform_.focusedWindow = this; }

bool HeadlessWindow::hasFocus() const { return platform_.focusedWindow == this; }

// Always reports the fixed font, whatever font a canvas has selected.
TextMetrics HeadlessWindow::textMetrics() const { return {kFontHeight, 13, 2, kFixedWidth}; }

void HeadlessWindow::setScrollRange(ScrollBar bar, int minimum, int maximum) {
  scrollRange[static_cast<int>(bar)] = {minimum, maximum};
}

// The position is not clamped to the range set with `setScrollRange`.
void HeadlessWindow::setScrollPosition(ScrollBar bar, int position) {
  scroll_[static_cast<int>(bar)] = position;
}

int HeadlessWindow::scrollPosition(ScrollBar bar) const { return scroll_[static_cast<int>(bar)]; }

// Unlike `endDialog`, a later call overwrites the result.
void HeadlessWindow::endModal(int result) {
  modalEnded_ = true;
  modalResult_ = result;
}

void HeadlessWindow::requestClose() {
  // Closes only if `onClose` agrees, and then ends the modal loop with 0 unless a result was
  // already set.
  if (procedure_.onClose(*this)) {
    destroyed_ = true;
    visible_ = false;
    if (!modalEnded_) endModal(0);
  }
}

// ---------------------------------------------------------------- fake printer

namespace {

// Printer device that records pages into the platform's `documents`, counts itself in
// `openPrinterDevices` for as long as it lives, and marks a started but unended document aborted
// when destroyed. Each start or end call bumps its slot in `printerCalls` and fails when the count
// before the bump equals the matching `fail...At`. With `failStartPageAt` 1, the second
// `startPage` fails and the third succeeds. A call refused for lacking a document or open page
// does not bump the count. `startPage` resets the canvas, so drawing before it is lost. `endPage`
// copies the page's ops into the document. `endDocument` stamps `receivedAt` from a running
// counter.
class FakePrinterDevice final : public PrinterDevice {
 public:
  explicit FakePrinterDevice(HeadlessPlatform& platform)
      : platform_(platform), canvas_(platform.printerPageSize, platform.printerDotsPerInch) {
    ++platform_.openPrinterDevices;
  }
  ~FakePrinterDevice() override {
    if (document_ >= 0 && !document().ended) document().aborted = true;
    --platform_.openPrinterDevices;
  }

  bool startDocument(std::string_view name) override {
    if (platform_.printerCalls[0]++ == platform_.failStartDocumentAt) return false;
    platform_.documents.push_back(PrintedDocument{std::string(name), {}, false, false, -1});
    document_ = static_cast<int>(platform_.documents.size()) - 1;
    return true;
  }
  bool startPage() override {
    if (document_ < 0 || platform_.printerCalls[1]++ == platform_.failStartPageAt) return false;
    canvas_ = RecordingCanvas(platform_.printerPageSize, platform_.printerDotsPerInch);
    pageOpen_ = true;
    return true;
  }
  bool endPage() override {
    if (!pageOpen_ || platform_.printerCalls[2]++ == platform_.failEndPageAt) return false;
    document().pages.push_back(PrintedPage{canvas_.ops});
    canvas_.ops.clear();
    pageOpen_ = false;
    return true;
  }
  bool endDocument() override {
    if (document_ < 0 || platform_.printerCalls[3]++ == platform_.failEndDocumentAt) return false;
    document().ended = true;
    document().receivedAt = platform_.documentsReceived++;
    return true;
  }
  void abortDocument() override {
    if (document_ >= 0) document().aborted = true;
  }
  Canvas& canvas() override { return canvas_; }
  Size pageSize() const override { return platform_.printerPageSize; }
  int dotsPerInchX() const override { return platform_.printerDotsPerInch; }
  int dotsPerInchY() const override { return platform_.printerDotsPerInch; }

 private:
  PrintedDocument& document() { return platform_.documents[document_]; }

  HeadlessPlatform& platform_;
  RecordingCanvas canvas_;
  int document_ = -1;
  bool pageOpen_ = false;
};

}  // namespace

// ---------------------------------------------------------------- HeadlessPlatform

std::vector<PrintedPage> HeadlessPlatform::receivedPages() const {
  // Only ended documents are received, in the order they ended. If A started first but ended after
  // B, B's pages come first.
  std::vector<const PrintedDocument*> ended;
  for (const auto& document : documents)
    if (document.receivedAt >= 0) ended.push_back(&document);
  std::sort(ended.begin(), ended.end(), [](const PrintedDocument* a, const PrintedDocument* b) {
    return a->receivedAt < b->receivedAt;
  });
  std::vector<PrintedPage> pages;
  for (const PrintedDocument* document : ended)
    pages.insert(pages.end(), document->pages.begin(), document->pages.end());
  return pages;
}

// Holds a reference, so a passed `ResourceSet` must outlive the platform.
HeadlessPlatform::HeadlessPlatform(const ResourceSet* resources)
    : resources_(resources != nullptr ? *resources : programResources()) {
  installPlatform(this);
}

HeadlessPlatform::~HeadlessPlatform() { installPlatform(nullptr); }

MessageAnswer HeadlessPlatform::showMessage(WindowHandle, std::string_view text,
                                            std::string_view caption, MessageIcon icon,
                                            MessageButtons buttons) {
  // A box with only OK never consumes a queued answer. Otherwise the queue is used first, then the
  // default. The fitted answer is the one recorded and returned.
  MessageAnswer answer = MessageAnswer::kOk;
  if (buttons != MessageButtons::kOk) {
    if (!answers_.empty()) {
      answer = answers_.front();
      answers_.pop_front();
    } else {
      answer = defaultAnswer_;
    }
    answer = fitAnswer(buttons, answer);
  }
  messages.push_back(MessageRecord{std::string(text), std::string(caption), icon, buttons, answer});
  return answer;
}

// Queued scripts run in turn and the last one repeats. Adding a script after that last one has run
// replaces it. For example, add A and B, then take gives A, B, B; adding C afterwards clears B.
void HeadlessPlatform::onDialog(int templateId, DialogScript script) {
  dialogScripts_[templateId].add(std::move(script));
}

std::vector<int> HeadlessPlatform::dialogIds() const {
  std::vector<int> ids;
  for (const auto& record : dialogs) ids.push_back(record.templateId);
  return ids;
}

int HeadlessPlatform::runDialog(WindowHandle, int templateId, DialogProcedure& procedure) {
  const DialogTemplate* dialogTemplate = resources_.findDialog(templateId);
  const std::size_t index = dialogs.size();
  // The record is added before the template lookup, so a missing template is still recorded, with
  // result -1. An index is kept because nested dialogs push further records and can move the
  // vector.
  dialogs.push_back(DialogRecord{templateId, {}, -1, false});
  if (dialogTemplate == nullptr) return -1;

  const Menu* menu = dialogTemplate->menuName.empty()
                         ? nullptr
                         : resources_.findMenu(dialogTemplate->menuName);
  HeadlessDialog dialog(*dialogTemplate, procedure, newHandle(),
                        menu != nullptr ? menuCommandIds(*menu) : std::vector<int>{});
  // Registers the stack-local dialog so that `setWindowCaption` can reach it; it is removed before
  // this call returns.
  openDialogs_.push_back(&dialog);
  procedure.onInit(dialog);
  // Each stage runs only while the dialog is open, in the order `onInit`, `onEveryDialog`, script.
  if (dialog.isOpen() && onEveryDialog) onEveryDialog(dialog);
  if (dialog.isOpen()) {
    DialogScript script = dialogScripts_[templateId].take();
    if (script) script(dialog);
  }
  bool leftOpen = false;
  // A dialog left open is sent Cancel; if the procedure still does not end it, it is forced to end
  // with `kIdCancel`.
  if (dialog.isOpen()) {
    leftOpen = true;
    dialog.close();
    if (dialog.isOpen()) dialog.endDialog(kIdCancel);
  }
  openDialogs_.pop_back();
  dialogs[index].caption = dialog.caption();
  dialogs[index].result = dialog.result();
  dialogs[index].leftOpen = leftOpen;
  return dialog.result();
}

void HeadlessPlatform::setWindowCaption(WindowHandle window, std::string_view caption) {
  if (HeadlessWindow* found = findWindow(window)) found->setCaption(caption);
  // A handle can name a window or an open dialog, including nested ones; each match gets the
  // caption.
  for (HeadlessDialog* dialog : openDialogs_)
    if (dialog->handle() == window) dialog->setCaption(caption);
}

std::optional<std::string> HeadlessPlatform::askOpenFileName(WindowHandle,
                                                             const FileDialogRequest& request) {
  std::optional<std::string> answer;
  // A queued empty optional also reads as a cancel, as does an empty queue.
  if (!fileNames_.empty()) {
    answer = fileNames_.front();
    fileNames_.pop_front();
  }
  fileDialogs.push_back(FileDialogRecord{false, request, answer});
  return answer;
}

std::optional<std::string> HeadlessPlatform::askSaveFileName(WindowHandle,
                                                             const FileDialogRequest& request) {
  std::optional<std::string> answer;
  // Same queue as the open box; only the record's `save` flag differs.
  if (!fileNames_.empty()) {
    answer = fileNames_.front();
    fileNames_.pop_front();
  }
  fileDialogs.push_back(FileDialogRecord{true, request, answer});
  return answer;
}

void HeadlessPlatform::pauseWithoutInput(int milliseconds) {
  pausedMilliseconds += milliseconds;
  // Iterates over a copy, because a paint may create or destroy windows and change `windows`.
  const auto alive = windows;
  for (auto* window : alive)
    if (window->spec().topLevel && window->isVisible()) pausePaints.push_back(window->paint());
}

std::unique_ptr<PrinterDevice> HeadlessPlatform::openDefaultPrinter() {
  // Returns null when the test turns the default printer off.
  if (!hasDefaultPrinter) return nullptr;
  return std::make_unique<FakePrinterDevice>(*this);
}

std::unique_ptr<Window> HeadlessPlatform::createWindow(const WindowSpec& spec,
                                                       WindowProcedure& procedure,
                                                       Window* parent) {
  // The window is registered with the platform before `onCreate` runs. A parent that is not a
  // `HeadlessWindow` becomes null.
  auto window = std::make_unique<HeadlessWindow>(*this, spec, procedure, newHandle(),
                                                 dynamic_cast<HeadlessWindow*>(parent));
  procedure.onCreate(*window);
  return window;
}

std::unique_ptr<EditControl> HeadlessPlatform::createEditControl(Window&, int) {
  return std::make_unique<HeadlessEditControl>(newHandle());
}

HeadlessWindow* HeadlessPlatform::findWindow(WindowHandle handle) const {
  for (auto* window : windows)
    if (window->handle() == handle) return window;
  return nullptr;
}

void HeadlessPlatform::onModalWindow(const std::string& className, WindowScript script) {
  windowScripts_[className].add(std::move(script));
}

int HeadlessPlatform::runModalWindow(WindowHandle, const WindowSpec& spec,
                                     WindowProcedure& procedure) {
  // A stack-local window: it unregisters itself when this call returns.
  HeadlessWindow window(*this, spec, procedure, newHandle(), nullptr);
  procedure.onCreate(window);
  procedure.onSize(window, window.clientSize());
  // The script is taken even when the window has already ended itself, so a queued script is still
  // used up.
  WindowScript script = windowScripts_[spec.className].take();
  if (!window.modalEnded()) {
    if (script) {
      script(window);
    } else {
      window.paint();
    }
  }
  // A window still running after its script, or after its single paint, is asked to close.
  if (!window.modalEnded()) window.requestClose();
  if (!window.modalEnded()) window.endModal(0);  // onClose refused: the test ends it
  // The caption is recorded as the procedure left it at the end.
  modalWindows.push_back(ModalWindowRecord{spec.className, window.caption(), window.modalResult()});
  return window.modalResult();
}

}  // namespace tarsil
