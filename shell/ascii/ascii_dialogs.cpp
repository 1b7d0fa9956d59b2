// The ASCII transfer dialogs: each reads its controls into the transfer's options on OK.
#include "shell/ascii/ascii_dialogs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "services.h"
#include "shell/app/file_dialogs.h"
#include "shell/ascii/ascii_messages.h"

namespace tarsil {
namespace {

namespace text = ascii_text;

// Control identifiers of the three dialogs, grouped by dialog; every DialogControls call in this
// file addresses its controls by these numbers.
enum : int {
  // chooser 1142 and its menu
  kVariableButton = 5017,
  kFileButton = 5018,
  kFixedButton = 5019,
  kDecimalsMenu = 2007,
  kHelpMenu = 2046,
  // variable format 1215
  kCommas = 4001,
  kTabs = 4002,
  kOtherSeparator = 4003,
  kDoubleQuotes = 4004,
  kNoDelimiter = 4005,
  kOtherDelimiter = 4006,
  kOnlyLabels = 4115,
  kLabelsAndSeries = 4206,
  kSeparatorText = 161,
  kDelimiterText = 162,
  kCodesRecord = 1014,
  kLabelsFirstField = 1015,
  kDecimalComma = 1016,
  kPanelFields = 1021,
  kLabelsThirdField = 1022,
  kPanelHelpButton = 5023,
  // fixed format 1216
  kFieldList = 3005,
  kCodeText = 132,
  kTypeText = 133,
  kStartText = 134,
  kLengthText = 135,
  kAddButton = 5020,
  kRemoveButton = 5021,
};

// A code is read from at most 8 characters of its edit, and the default export layout reads series
// names from at most 8 characters.
constexpr std::size_t kCodeChars = 8;
// Each field of the default export layout spans 18 columns, so consecutive fields start at columns
// 1, 19, 37 and so on.
constexpr int kDefaultFieldLength = 18;
constexpr std::string_view kEntrySeparator = "---";

// Each validation refusal in these dialogs goes through here: an OK-only message box with the
// warning caption and the information icon.
void refuse(WindowHandle owner, std::string_view message) {
  showMessage(owner, message, text::kWarning, MessageIcon::kInformation, MessageButtons::kOk);
}

// Only blanks are stripped, not tabs. An empty or all-blank text gives an empty string, and "  AB
// " gives "AB".
std::string trimmed(std::string_view value) {
  const auto begin = value.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  const auto end = value.find_last_not_of(' ');
  return std::string(value.substr(begin, end - begin + 1));
}

// The whole number a text begins with (after blanks); 0 when there is none.
int leadingInteger(std::string_view value) {
  // from_chars stops at the first non-digit, so "12abc" gives 12 and "-3" gives -3. A leading '+',
  // no digits at all, or a number that overflows int all give 0.
  const std::string text = trimmed(value);
  int number = 0;
  const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  (void)rest;
  return error == std::errc() ? number : 0;
}

// The first characters of an edit (a dialog limits their length).
std::string editText(DialogControls& dialog, int id, std::size_t limit) {
  const std::string value = dialog.text(id);
  // The limit cuts the text by bytes, so "ABCDEFGHIJ" with limit 8 gives "ABCDEFGH".
  return value.substr(0, std::min(limit, value.size()));
}

// The index of the series whose name equals the code, or -1.
int seriesNamed(const Workspace& work, std::string_view code) {
  // The code is padded with blanks to kNameLength, and longer codes are cut, so that "GDP" matches
  // a stored blank-padded "GDP     " when only kNameLength bytes are compared. The first matching
  // index wins.
  char padded[kNameFieldSize];
  std::memset(padded, ' ', kNameLength);
  std::memcpy(padded, code.data(), std::min<std::size_t>(code.size(), kNameLength));
  for (int j = 0; j < work.seriesStore.seriesCount && j < kMaxSeries; ++j)
    if (std::strncmp(work.seriesStore.seriesNames[j], padded, kNameLength) == 0) return j;
  return -1;
}

// These are the reserved codes that addField ties to the types A, P and I, and that export accepts
// although they name no series.
bool isPanelCode(std::string_view code) {
  return code == "DENO" || code == "PERI" || code == "INDI";
}

}  // namespace

// For type 'N', start 1, length 18 and code "GDP" this gives "N---  1--- 18---GDP". %3d pads to
// three places, and wider numbers simply widen the entry.
std::string fixedFieldEntry(const FixedFieldRecord& field) {
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, "%3d---%3d", field.start, field.length);
  std::string entry(1, field.type);
  entry += kEntrySeparator;
  entry += numbers;
  entry += kEntrySeparator;
  entry += field.code;
  return entry;
}

// Reverses fixedFieldEntry. The first "---" after the type ends the start, the next one ends the
// length, and the remainder, trimmed, is the code. Blanks from %3d are skipped by leadingInteger.
// On false the field may already be partly filled.
bool parseFixedFieldEntry(std::string_view entry, FixedFieldRecord& field) {
  if (entry.size() < 1 + kEntrySeparator.size()) return false;
  field = FixedFieldRecord{};
  field.type = entry[0];
  std::string_view rest = entry.substr(1);
  if (rest.substr(0, kEntrySeparator.size()) != kEntrySeparator) return false;
  rest.remove_prefix(kEntrySeparator.size());
  const auto startEnd = rest.find(kEntrySeparator);
  if (startEnd == std::string_view::npos) return false;
  field.start = leadingInteger(rest.substr(0, startEnd));
  rest.remove_prefix(startEnd + kEntrySeparator.size());
  const auto lengthEnd = rest.find(kEntrySeparator);
  if (lengthEnd == std::string_view::npos) return false;
  field.length = leadingInteger(rest.substr(0, lengthEnd));
  field.code = trimmed(rest.substr(lengthEnd + kEntrySeparator.size()));
  return true;
}

// ---------------------------------------------------------------------------------------
// Chooser 1142

void AsciiChooserDialogProc::onInit(DialogControls& dialog) {
  // variableFormat is reset so the transfer stays fixed-format unless the variable dialog is later
  // accepted with OK.
  const bool importing = state_.options.importMode != 0;
  dialog.setCaption(importing ? text::kImportCaption : text::kExportCaption);
  state_.options.variableFormat = 0;
  prepareFileDialog(dialog.handle(), 2);
  dialog.setFocus(kVariableButton);
}

bool AsciiChooserDialogProc::onCommand(DialogControls& dialog, int id, Notification notification) {
  // Only clicks are handled; returning false leaves every other notification to default handling.
  if (notification != Notification::kClicked) return false;
  AsciiTransferOptions& options = state_.options;
  switch (id) {
    case kDecimalsMenu:
      // chooseDecimals writes straight into the shared options, so the choice holds even if the
      // chooser is later cancelled.
      chooseDecimals(&options.decimals, dialog.handle());
      return true;
    case kHelpMenu:
      showHelpBox(dialog.handle(), kAsciiHelpDialog);
      return true;
    case kVariableButton: {
      // The nested dialogs share state_, so accepting one of them writes options or the fixed
      // field table that the caller reads after the chooser closes.
      AsciiVariableFormatDialogProc procedure(work_, state_);
      runDialog(dialog.handle(), kAsciiVariableDialog, procedure);
      return true;
    }
    case kFixedButton: {
      AsciiFixedFormatDialogProc procedure(work_, state_);
      runDialog(dialog.handle(), kAsciiFixedDialog, procedure);
      return true;
    }
    case kFileButton: {
      // Each time the file button is pressed, the file dialog starts from the "*.txt" pattern, not
      // from the previous choice.
      options.fileName = "*.txt";
      std::string path = options.fileName;
      std::string title;
      // An export asks about an existing file itself, once it knows the file can be written.
      const int chosen = options.importMode != 0
                             ? askOpenFileName(dialog.handle(), path, title)
                             : askSaveFileName(dialog.handle(), path, title, false);
      // Cancelling the file dialog cancels the whole chooser, with dialogAccepted left at 0.
      if (chosen == 0) {
        options.dialogAccepted = 0;
        dialog.endDialog(kIdCancel);
        return true;
      }
      options.fileName = path;
      options.fileTitle = title;
      return true;
    }
    case kIdOk:
      // dialogAccepted is how the caller learns the chooser ended with OK.
      options.dialogAccepted = 1;
      dialog.endDialog(kIdOk);
      return true;
    case kIdCancel:
      options.dialogAccepted = 0;
      // Cancel also puts the file name back to the pattern.
      options.fileName = "*.txt";
      dialog.endDialog(kIdCancel);
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------------------
// Variable format 1215

void AsciiVariableFormatDialogProc::onInit(DialogControls& dialog) {
  const bool importing = state_.options.importMode != 0;
  dialog.setCaption(importing ? text::kImportVariableCaption : text::kExportVariableCaption);
  // Each opening resets every control to its defaults: comma, double quotes, only labels
  // delimited, and all boxes clear. optionsValid stays 0 until OK.
  dialog.setText(kSeparatorText, " ");
  dialog.setText(kDelimiterText, " ");
  dialog.checkRadio(kCommas, kOtherSeparator, kCommas);
  dialog.checkRadio(kDoubleQuotes, kOtherDelimiter, kDoubleQuotes);
  // With first and last both kOnlyLabels this checks just that button; kLabelsAndSeries is cleared
  // separately.
  dialog.checkRadio(kOnlyLabels, kOnlyLabels, kOnlyLabels);
  dialog.setChecked(kLabelsAndSeries, false);
  for (int box : {kCodesRecord, kLabelsFirstField, kDecimalComma, kPanelFields, kLabelsThirdField})
    dialog.setChecked(box, false);
  state_.options.optionsValid = 0;
  dialog.setFocus(kCommas);
}

bool AsciiVariableFormatDialogProc::onCommand(DialogControls& dialog, int id,
                                              Notification notification) {
  if (notification != Notification::kClicked) return false;
  AsciiTransferOptions& options = state_.options;
  switch (id) {
    case kIdOk: {
      if (dialog.isChecked(kCommas)) {
        options.separator = ',';
      } else if (dialog.isChecked(kTabs)) {
        options.separator = '\t';
      } else {
        // For the other separator, the first of at most three characters is used after blanks are
        // trimmed. An empty edit, a control character or any byte above 127 falls back to a blank,
        // while ";" gives ';'.
        const std::string other = trimmed(editText(dialog, kSeparatorText, 3));
        const auto code = other.empty() ? 0 : static_cast<unsigned char>(other[0]);
        options.separator = code < 32 || code > 127 ? ' ' : other[0];
      }
      if (dialog.isChecked(kDoubleQuotes)) {
        options.delimiter = '"';
      } else if (dialog.isChecked(kNoDelimiter)) {
        options.delimiter = 0;
      } else {
        const std::string other = trimmed(editText(dialog, kDelimiterText, 3));
        // The other delimiter takes the first character as typed, with no range check; an empty
        // edit means no delimiter (0).
        options.delimiter = other.empty() ? 0 : other[0];
      }
      options.onlyLabelsDelimited = dialog.isChecked(kOnlyLabels) ? 1 : 0;
      options.firstRecordCodes = dialog.isChecked(kCodesRecord) ? 1 : 0;
      options.labelsField = dialog.isChecked(kLabelsFirstField) ? 1 : 0;
      options.decimalComma = dialog.isChecked(kDecimalComma) ? 1 : 0;
      // The panel boxes are read only for panel data. The third-field box then overrides
      // labelsField with 2.
      options.panelFields = 0;
      if (work_.seriesStore.dataType == kPanel) {
        if (dialog.isChecked(kLabelsThirdField)) options.labelsField = 2;
        options.panelFields = dialog.isChecked(kPanelFields) ? 1 : 0;
      }
      options.optionsValid = 1;
      // Marks the variable layout as the chosen one; the fixed dialog's accept sets this flag back
      // to 0.
      options.variableFormat = 1;
      dialog.endDialog(kIdOk);
      return true;
    }
    case kIdCancel:
      dialog.endDialog(kIdCancel);
      return true;
    case kPanelHelpButton:
      showHelpPage(work_, dialog.handle(), kAsciiPanelHelpPage);
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------------------
// Fixed format 1216

void AsciiFixedFormatDialogProc::onInit(DialogControls& dialog) {
  dialog.setChecked(kDecimalComma, false);
  // The decimal comma box and every edit are cleared on each opening.
  dialog.setCaption(isExport() ? text::kExportFixedCaption : text::kImportFixedCaption);
  dialog.setFocus(kCodeText);
  for (int edit : {kCodeText, kTypeText, kStartText, kLengthText}) dialog.setText(edit, "");
  // On export, the table is rebuilt from the workspace at every opening, discarding earlier edits.
  // With labels on, DENO takes columns 1–18 and the first series starts at 19; without labels, the
  // first series starts at 1. On import, the existing table is kept and shown.
  if (isExport()) {
    // The default layout: labels, then every series, each in 18 columns.
    auto& table = state_.fixedFieldTable;
    table.clear();
    int p = 1;
    if (work_.settings.observationLabelsFlag != 0) {
      table.push_back({"DENO", 'A', 1, kDefaultFieldLength, 0});
      p += kDefaultFieldLength;
    }
    const SeriesStore& store = work_.seriesStore;
    for (int j = 0; j < store.seriesCount && j < kMaxSeries; ++j) {
      const std::string name = trimmed(std::string_view(store.seriesNames[j],
                                                         strnlen(store.seriesNames[j], kCodeChars)));
      table.push_back({name, 'N', p, kDefaultFieldLength, j});
      p += kDefaultFieldLength;
    }
  } else {
    dialog.setText(kStartText, "1");
  }
  refillList(dialog);
}

void AsciiFixedFormatDialogProc::refillList(DialogControls& dialog) {
  // The list is rebuilt from the table. It stops at the first failed add, so the list may then
  // show only a prefix of the table.
  dialog.clearItems(kFieldList);
  for (const FixedFieldRecord& field : state_.fixedFieldTable) {
    if (dialog.addItem(kFieldList, fixedFieldEntry(field)) < 0) {
      refuse(dialog.handle(), text::kListError);
      return;
    }
  }
}

bool AsciiFixedFormatDialogProc::onCommand(DialogControls& dialog, int id,
                                           Notification notification) {
  if (notification != Notification::kClicked) return false;
  switch (id) {
    case kAddButton:
      addField(dialog);
      return true;
    case kRemoveButton:
      removeField(dialog);
      return true;
    case kIdOk:
      // OK closes the dialog only when accept succeeds; otherwise the dialog stays open after its
      // message.
      if (accept(dialog)) dialog.endDialog(kIdOk);
      return true;
    case kIdCancel:
      dialog.endDialog(kIdCancel);
      return true;
    case kPanelHelpButton:
      showHelpPage(work_, dialog.handle(), kAsciiPanelHelpPage);
      return true;
    default:
      return false;
  }
}

// Checks the edits in a fixed order; the first failing check shows its message and adds nothing.
// On success the field is appended to both the table and the list, and the edits are prepared for
// the next field.
void AsciiFixedFormatDialogProc::addField(DialogControls& dialog) {
  const WindowHandle owner = dialog.handle();
  auto& table = state_.fixedFieldTable;
  const std::string code = trimmed(editText(dialog, kCodeText, kCodeChars));
  const std::string typeText = trimmed(dialog.text(kTypeText));
  // A type must be exactly one character, which is uppercased. Anything else becomes '?', which
  // every type check below rejects.
  const char type = typeText.size() == 1
                        ? static_cast<char>(std::toupper(static_cast<unsigned char>(typeText[0])))
                        : '?';
  const int start = leadingInteger(dialog.text(kStartText));
  const int length = leadingInteger(dialog.text(kLengthText));
  // Order rules for import depend on this index; for example, DENO in panel data is allowed only
  // at index 0 or 2.
  const std::size_t position = table.size();  // where the new field would go
  const bool periodFirst = work_.panelStructure.firstConcept == 0;
  // The lambda returns void, so "return fail(...)" shows the message and leaves addField in one
  // statement.
  const auto fail = [&](std::string_view message) {
    refuse(owner, message);
    return;
  };

  if (code.empty()) return fail(text::kNoCode);
  const int series = seriesNamed(work_, code);
  // Non-panel export: the code must name a series or be DENO. Non-panel import: DENO may only be
  // the first field.
  if (isExport() && series < 0 && code != "DENO" && !isPanel()) return fail(text::kNoSuchSeries);
  if (!isExport() && !isPanel() && code == "DENO" && position > 0) return fail(text::kLabelsFirst);
  // Panel export accepts a series or a reserved code. Panel import needs PERI or INDI first,
  // according to which concept comes first, and DENO at index 0 or 2.
  if (isPanel()) {
    if (isExport() && series < 0 && !isPanelCode(code)) return fail(text::kNoSuchSeries);
    if (!isExport()) {
      if (code == "PERI" && position > 0 && periodFirst) return fail(text::kPeriodFirst);
      if (code == "INDI" && position > 0 && !periodFirst) return fail(text::kIndividualsFirst);
      if (code == "DENO" && position != 0 && position != 2) return fail(text::kLabelsFirstOrThird);
    }
  }
  // Codes stay unique in the table, which removeField relies on when it removes by code.
  if (std::any_of(table.begin(), table.end(), [&](const FixedFieldRecord& f) { return f.code == code; }))
    return fail(text::kRepeatedCode);
  if (!isPanel() && type != 'A' && type != 'N') return fail(text::kTypeAOrN);
  if (isPanel() && type != 'A' && type != 'N' && type != 'P' && type != 'I')
    return fail(text::kTypeAnyPanel);
  if (!isExport() && !isPanel() && type == 'A' && position > 0) return fail(text::kTypeN);
  if (!isExport() && isPanel() &&
      ((type == 'A' && position != 0 && position != 2) ||
       (type == 'P' && position > 0 && periodFirst) || (type == 'I' && position > 0 && !periodFirst)))
    return fail(text::kTypeInvalid);
  // leadingInteger gives 0 for a non-number, so a blank start or length edit is refused here.
  if (start < 1) return fail(text::kBadStart);
  if (length < 1) return fail(text::kBadLength);
  // The table holds at most kMaxFixedFields entries.
  if (table.size() > static_cast<std::size_t>(kMaxFixedFields - 1)) return fail(text::kTooManySeries);
  if (code == "DENO" && type != 'A') return fail(text::kTypeA);
  if (code == "PERI" && type != 'P') return fail(text::kTypeP);
  if (code == "INDI" && type != 'I') return fail(text::kTypeI);

  // A code that names no series, such as DENO or an import code, stores series index 0.
  FixedFieldRecord field{code, type, start, length, series < 0 ? 0 : series};
  table.push_back(field);
  // The table and the list are kept in step: if the list rejects the entry, the push is undone.
  if (dialog.addItem(kFieldList, fixedFieldEntry(field)) < 0) {
    table.pop_back();
    return fail(text::kListError);
  }
  dialog.setText(kCodeText, "");
  dialog.setText(kLengthText, "");
  // The next start follows this field, so start 1 with length 18 suggests 19. The type edit is
  // kept for the next field.
  dialog.setText(kStartText, std::to_string(start + length));
}

void AsciiFixedFormatDialogProc::removeField(DialogControls& dialog) {
  const int selected = dialog.selectedIndex(kFieldList);
  // With no selection the entry is empty, parsing fails, and every edit is cleared.
  const std::string entry = selected >= 0 ? dialog.itemText(kFieldList, selected) : std::string();
  FixedFieldRecord field;
  if (!parseFixedFieldEntry(entry, field)) field = FixedFieldRecord{"", ' ', 0, 0, 0};
  // The selected field's values return to the edits, so it can be corrected and added again.
  dialog.setText(kCodeText, field.code);
  dialog.setText(kTypeText, std::string(1, field.type) == " " ? "" : std::string(1, field.type));
  dialog.setText(kStartText, field.start > 0 ? std::to_string(field.start) : "");
  dialog.setText(kLengthText, field.length > 0 ? std::to_string(field.length) : "");
  auto& table = state_.fixedFieldTable;
  // Every table record with the selected code is removed; addField keeps codes unique. The list is
  // then rebuilt from the table.
  table.erase(std::remove_if(table.begin(), table.end(),
                             [&](const FixedFieldRecord& f) { return f.code == field.code; }),
              table.end());
  refillList(dialog);
}

bool AsciiFixedFormatDialogProc::accept(DialogControls& dialog) {
  const WindowHandle owner = dialog.handle();
  // The result is built from the list's texts, not from state_.fixedFieldTable, and series indexes
  // are looked up again by name.
  const int count = dialog.itemCount(kFieldList);
  if (count == 0) {
    refuse(owner, text::kNoFields);
    return false;
  }
  std::vector<FixedFieldRecord> table;
  for (int i = 0; i < count; ++i) {
    FixedFieldRecord field;
    if (!parseFixedFieldEntry(dialog.itemText(kFieldList, i), field)) {
      refuse(owner, text::kListError);
      return false;
    }
    const int series = seriesNamed(work_, field.code);
    // An export field must name what it writes: a series, or a label or panel part.
    if (isExport() && series < 0 && !isPanelCode(field.code)) {
      refuse(owner, text::kNoSuchSeries);
      return false;
    }
    field.seriesIndex = series < 0 ? 0 : series;
    table.push_back(std::move(field));
  }
  AsciiTransferOptions& options = state_.options;
  // Only the first three types decide the panel layout; a missing field counts as ' '.
  const char firstType = table[0].type;
  const char secondType = table.size() > 1 ? table[1].type : ' ';
  const char thirdType = table.size() > 2 ? table[2].type : ' ';
  int panelFields = 0;
  // labelsField becomes 1 when the first field has type A; otherwise the value already in options
  // is kept.
  int labelsField = firstType == 'A' ? 1 : options.labelsField;
  if (isPanel()) {
    const bool periodFirst = work_.panelStructure.firstConcept == 0;
    const char leading = periodFirst ? 'P' : 'I';
    const char following = periodFirst ? 'I' : 'P';
    if (firstType == leading && secondType == following) {
      panelFields = 1;
      if (thirdType == 'A') labelsField = 2;
    } else if (firstType == leading) {
      refuse(owner, periodFirst ? text::kSecondIndividuals : text::kSecondPeriod);
      return false;
    } else if (secondType == following) {
      refuse(owner, periodFirst ? text::kFirstPeriod : text::kFirstIndividuals);
      return false;
    }
  }
  // Table and options change only after every check has passed, so a refusal leaves them as they
  // were.
  state_.fixedFieldTable = std::move(table);
  options.decimalComma = dialog.isChecked(kDecimalComma) ? 1 : 0;
  options.labelsField = labelsField;
  options.panelFields = panelFields;
  options.optionsValid = 1;
  options.variableFormat = 0;
  return true;
}

}  // namespace tarsil
