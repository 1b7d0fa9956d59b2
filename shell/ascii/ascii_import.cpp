// ASCII import: records are cut into cells (variable format) or fields (fixed format) and
// stored by their role: series codes, values, observation labels and panel period labels.
#include "shell/ascii/ascii_import.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <string>

#include "KOVRAD44/text_composition.h"
#include "fixed_text.h"
#include "shell/app/text_files.h"
#include "shell/name_rule.h"
#include "shell/work_text.h"

namespace tarsil {
namespace {

constexpr std::size_t kCodeChars = 8;
constexpr std::size_t kLabelChars = 12;
constexpr std::size_t kPeriodPartChars = 7;
constexpr std::size_t kIndividualPartChars = 3;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The first `count` characters (UTF-8 code points) of the text.
std::string_view firstChars(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t n = 0; i < text.size() && n < count; ++n) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0u) == 0x80u) ++i;
  }
  return text.substr(0, i);
}

// Copies the text into a field of `size` bytes padded with blanks to `padTo` characters'
// bytes and NUL-ended; a text too long is cut at the last whole character that fits.
void storeField(char* field, std::size_t size, std::string_view text, std::size_t padTo) {
  std::size_t room = size - 1;
  std::size_t n = std::min(text.size(), room);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0u) == 0x80u) --n;
  std::memcpy(field, text.data(), n);
  std::size_t end = n;
  while (end < std::min(padTo, room)) field[end++] = ' ';
  field[end] = '\0';
}

bool isBlankLine(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

// The text of a series cell as a number: with the decimal comma its "," are ".". Labels and
// codes keep their commas.
std::string numberText(std::string_view cell, const AsciiTransferOptions& options) {
  std::string text(cell);
  if (options.decimalComma != 0) std::replace(text.begin(), text.end(), ',', '.');
  return text;
}

// Separator cutting. Each separator ends a cell, and a record that ends with one has no
// empty last cell. The blank separator is free format: a run of blanks and tabs is one
// separator, and blanks before the first cell are none. The first `delimitedCells` cells
// (panel parts and label) may be enclosed in the delimiter, and a separator inside them
// does not cut.
std::vector<std::string_view> cutAtSeparators(std::string_view record, char separator,
                                              char delimiter, int delimitedCells) {
  std::vector<std::string_view> result;
  const bool freeFormat = separator == ' ';
  std::size_t i = 0;
  const auto skipBlanks = [&] {
    while (freeFormat && i < record.size() && isBlank(record[i])) ++i;
  };
  skipBlanks();
  while (i < record.size()) {
    const std::size_t start = i;
    std::size_t scan = i;
    if (delimiter != 0 && static_cast<int>(result.size()) < delimitedCells) {
      std::size_t open = i;
      while (open < record.size() && record[open] == ' ') ++open;
      if (open < record.size() && record[open] == delimiter) {
        const std::size_t close = record.find(delimiter, open + 1);
        scan = close == std::string_view::npos ? record.size() : close + 1;
      }
    }
    const std::size_t end =
        freeFormat ? record.find_first_of(" \t", scan) : record.find(separator, scan);
    if (end == std::string_view::npos) {
      result.push_back(record.substr(start));
      break;
    }
    result.push_back(record.substr(start, end - start));
    i = end + 1;
    skipBlanks();
  }
  return result;
}

// Delimited cells: the character after an opening delimiter always belongs to the cell;
// what stands outside the delimiters is ignored, and a cell still open at the end is dropped.
std::vector<std::string_view> cutAtDelimiters(std::string_view record, char delimiter) {
  std::vector<std::string_view> result;
  std::size_t i = 0;
  while (i < record.size()) {
    if (record[i] != delimiter) {
      ++i;
      continue;
    }
    const std::size_t start = i + 1;
    if (start >= record.size()) break;
    const std::size_t close = record.find(delimiter, start + 1);
    if (close == std::string_view::npos) break;
    result.push_back(record.substr(start, close - start));
    i = close + 1;
  }
  return result;
}

std::vector<std::string_view> variableCells(std::string_view record,
                                            const AsciiTransferOptions& options) {
  if (options.delimiter != 0 && options.onlyLabelsDelimited == 0)
    return cutAtDelimiters(record, options.delimiter);
  const int delimitedCells = options.delimiter != 0 ? variableLayout(options).seriesStart : 0;
  return cutAtSeparators(record, options.separator, options.delimiter, delimitedCells);
}

// A label cell of a record whose labels alone are delimited: leading blanks and every
// delimiter character left out.
std::string labelCell(std::string_view cell, const AsciiTransferOptions& options) {
  if (options.delimiter == 0 || options.onlyLabelsDelimited == 0) return std::string(cell);
  std::string text;
  bool leading = true;
  for (char c : cell) {
    if (c == options.delimiter) continue;
    if (leading && c == ' ') continue;
    leading = false;
    text.push_back(c);
  }
  return text;
}

// A series the import makes: its column, its code (cut to 8 characters) and the code as read.
struct PlannedSeries {
  int column;
  std::string code;
  std::string read;
};

std::string_view nameText(const char* field, std::size_t size) {
  return trimmed(std::string_view(field, strnlen(field, size)));
}

// The stored form of a code, or false when the name rule refuses it. Codes are compared
// with the function names upper-cased, as the statements that will use them are.
bool storedCode(const std::string& code, std::string& stored) {
  if (code.empty() || code.size() > kNameLength || countCharacters(code) > kCodeChars) return false;
  char buffer[kNameFieldSize] = {};
  for (std::size_t i = 0; i < code.size(); ++i)
    buffer[i] = code[i] >= 'a' && code[i] <= 'z' ? static_cast<char>(code[i] - 'a' + 'A') : code[i];
  if (validateName(buffer) == 0) return false;
  stored.assign(buffer, kNameLength);
  return true;
}

// Checks every code before anything is stored: the name rule, then one name per series, and
// no series named like a kept series, a matrix or a scalar. Every refused code is listed
// (once per reason), so that one refusal says all that the file must mend.
bool checkCodes(const Workspace& work, int base, const std::vector<PlannedSeries>& planned,
                std::vector<std::string>& stored, AsciiImportResult& result) {
  using Outcome = AsciiImportResult::Outcome;
  const auto refuse = [&](Outcome reason, const std::string& code) {
    for (const AsciiImportResult::RefusedCode& refused : result.refusedCodes)
      if (refused.reason == reason && refused.code == code) return;
    result.refusedCodes.push_back({reason, code});
  };
  // The reason a valid name is refused, or kImported when it is free. Two codes that are one
  // name only once cut are named together.
  const auto clash = [&](std::string_view name, std::size_t i) {
    for (std::size_t k = 0; k < i; ++k) {
      if (stored[k].empty() || trimmed(stored[k]) != name) continue;
      const bool cut = planned[k].code != planned[k].read || planned[i].code != planned[i].read;
      if (!cut || planned[k].read == planned[i].read) return Outcome::kRepeatedCode;
      refuse(Outcome::kCutCodesEqual, planned[k].read + " y " + planned[i].read);
      return Outcome::kImported;
    }
    const SeriesStore& store = work.seriesStore;
    for (int j = 0; j < base; ++j)
      if (nameText(store.seriesNames[j], kNameFieldSize) == name) return Outcome::kRepeatedCode;
    for (int k = 0; k < work.matrixTable.count && k < kMatrixSlots; ++k) {
      const MatrixEntry& entry = work.matrixTable.entries[k];
      if (nameText(entry.name, sizeof entry.name) == name) return Outcome::kMatrixCode;
    }
    for (int k = 0; k < work.scalarCount && k < kScalarSlots; ++k) {
      const ScalarEntry& entry = work.scalarTable.entries[k];
      if (nameText(entry.name, sizeof entry.name) == name) return Outcome::kScalarCode;
    }
    return Outcome::kImported;
  };
  stored.assign(planned.size(), std::string());
  for (std::size_t i = 0; i < planned.size(); ++i) {
    if (!storedCode(planned[i].code, stored[i])) {
      stored[i].clear();
      refuse(Outcome::kInvalidCode, planned[i].read);
      continue;
    }
    const Outcome reason = clash(trimmed(stored[i]), i);
    if (reason != Outcome::kImported) refuse(reason, planned[i].read);
  }
  if (result.refusedCodes.empty()) return true;
  // The outcome is the first reason in the order the refusal says them (name rule first).
  const auto first = std::min_element(
      result.refusedCodes.begin(), result.refusedCodes.end(),
      [](const auto& a, const auto& b) { return a.reason < b.reason; });
  result.outcome = first->reason;
  result.code = first->code;
  return false;
}

// The series column of fixed field i, or -1 for a field that is not a series.
int fixedColumn(const std::vector<FixedFieldRecord>& fields, std::size_t i, int base,
                const AsciiTransferOptions& options) {
  const char type = fields[i].type;
  if (type == 'A' || type == 'P' || type == 'I') return -1;
  const int index = static_cast<int>(i);
  if (fields.front().type == 'A') return base + index - 1;
  if (options.panelFields != 0 && options.labelsField == 2) return base + index - 3;
  if (options.panelFields != 0 && options.labelsField == 0) return base + index - 2;
  return base + index;
}

class Importer {
 public:
  Importer(Workspace& work, const AsciiTransferOptions& options)
      : store_(work.seriesStore), panel_(work.panelStructure), options_(options) {}

  // Stores the cell's value (none for a missing one) and says how it was read.
  CellReading storeValue(int column, int t, std::string_view cell) {
    double value = 0;
    const CellReading reading = readCell(numberText(cell, options_), value);
    const bool present = reading == CellReading::kNumber || reading == CellReading::kTrailing;
    store_.values[t][column] = present ? value : 0.0;
    store_.presence[t][column] = present ? 1 : 0;
    return reading;
  }
  // The label rule: composed, blanks around the label left out, cut to 12 characters, in the
  // characters the work file holds.
  void storeLabel(int t, std::string_view cell) {
    char* label = store_.observationLabels[t];
    const std::string composed = workfile::composedText(cell);
    const std::string held = heldText(firstChars(trimmed(composed), kLabelChars));
    setTextField(label, kObservationLabelSize, held, kLabelChars);
    padFieldToCharacters(label, kObservationLabelSize, kLabelChars);
  }
  void storePeriodPart(int t, char type, std::string_view cell) {
    char* periodLabel = store_.periodLabels[t];
    const bool periodFirst = panel_.firstConcept == 0;
    const std::size_t keep = type == 'P' ? kPeriodPartChars : kIndividualPartChars;
    const std::string composed = workfile::composedText(cell);
    const std::string part = heldText(trimmed(firstChars(composed, keep)));
    std::string label = part;
    if ((type == 'P') != periodFirst) {
      std::string_view before(periodLabel, strnlen(periodLabel, kPeriodLabelSize));
      while (!before.empty() && before.back() == ' ') before.remove_suffix(1);
      label = std::string(before) + "-" + part;
    }
    storeField(periodLabel, kPeriodLabelSize, label, kPeriodLabelSize - 1);
  }

  ReplacedTexts replaced;

 private:
  // The text as the work file holds it; a changed text is counted.
  std::string heldText(std::string_view text) {
    std::string held = asWorkFileHolds(text);
    if (held != text && replaced.count++ == 0) {
      replaced.read = std::string(text);
      replaced.stored = held;
    }
    return held;
  }

  SeriesStore& store_;
  const PanelStructure& panel_;
  const AsciiTransferOptions& options_;
};

// Whether a decimal number that a double cannot hold is too small rather than too large: the
// power of ten of its first significant digit, with its exponent, is negative.
bool belowSmallestDouble(std::string_view number) {
  std::size_t i = number.empty() || number[0] != '-' ? 0 : 1;
  long long integerDigits = 0;
  long long firstInteger = -1;   // index of the first significant digit before the point
  long long firstFraction = -1;  // index of the first significant digit after it
  long long fractionDigits = 0;
  bool afterPoint = false;
  for (; i < number.size(); ++i) {
    const char c = number[i];
    if (c == '.' && !afterPoint) {
      afterPoint = true;
    } else if (c >= '0' && c <= '9') {
      if (!afterPoint) {
        if (firstInteger < 0 && c != '0') firstInteger = integerDigits;
        ++integerDigits;
      } else {
        if (firstInteger < 0 && firstFraction < 0 && c != '0') firstFraction = fractionDigits;
        ++fractionDigits;
      }
    } else {
      break;
    }
  }
  long long power = firstInteger >= 0 ? integerDigits - 1 - firstInteger : -(firstFraction + 1);
  long long exponent = 0;
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    ++i;
    const bool negative = i < number.size() && number[i] == '-';
    if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
    for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i)
      exponent = std::min(exponent * 10 + (number[i] - '0'), 1000000LL);  // far beyond any double
    if (negative) exponent = -exponent;
  }
  return power + exponent < 0;
}

// The character columns of a fixed-format record: slices by character, not byte.
class CharacterColumns {
 public:
  explicit CharacterColumns(std::string_view record) : record_(record) {
    ascii_ = std::all_of(record.begin(), record.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0x80u) == 0; });
    if (!ascii_) {
      for (std::size_t i = 0; i < record.size(); ++i)
        if ((static_cast<unsigned char>(record[i]) & 0xC0u) != 0x80u) offsets_.push_back(i);
    }
  }
  std::size_t size() const { return ascii_ ? record_.size() : offsets_.size(); }
  std::string_view slice(std::size_t from, std::size_t count) const {
    if (ascii_) return record_.substr(from, count);
    const std::size_t begin = offsets_[from];
    const std::size_t end =
        from + count < offsets_.size() ? offsets_[from + count] : record_.size();
    return record_.substr(begin, end - begin);
  }

 private:
  std::string_view record_;
  bool ascii_ = true;
  std::vector<std::size_t> offsets_;
};

// Where the cells of the data records go: the records with their observations, and for the
// variable format the series named by the first record, for the fixed format each field's
// series.
struct ImportPlan {
  ImportPlan(const AsciiTransferOptions& transferOptions,
             const std::vector<FixedFieldRecord>& fields)
      : options(transferOptions), fixedFields(fields) {}
  const AsciiTransferOptions& options;
  const std::vector<FixedFieldRecord>& fixedFields;
  std::vector<std::string_view> records;
  std::size_t dataStart = 0;  // the first data record
  VariableLayout layout{};
  std::vector<PlannedSeries> planned;
  std::vector<int> fieldSeries;  // fixed format: each field's entry in `planned`, or -1
  int namedCells = 0;            // variable format: series cells the first record names
  int first = 0;
  int last = 0;
};

// Hands every cell of the data records within the sample to the visitor, by its role:
// label(t, cell), periodPart(t, type, cell), series(t, planned entry, cell), and, in the
// variable format, unnamed(cell) for a series cell that no code names; it stops early when
// the visitor has seen enough. Returns the number of records after the sample.
template <typename Visitor>
int walkRecords(const ImportPlan& plan, Visitor& visitor) {
  const AsciiTransferOptions& options = plan.options;
  for (std::size_t d = 0; plan.dataStart + d < plan.records.size() && !visitor.enough(); ++d) {
    const long long observation = static_cast<long long>(plan.first) + static_cast<long long>(d);
    if (plan.first < 0 || observation > plan.last || observation >= kMaxObservations)
      return static_cast<int>(plan.records.size() - plan.dataStart - d);
    const int t = static_cast<int>(observation);
    const std::string_view record = plan.records[plan.dataStart + d];
    if (options.variableFormat != 0) {
      const std::vector<std::string_view> cells = variableCells(record, options);
      for (std::size_t f = 0; f < cells.size(); ++f) {
        const int index = static_cast<int>(f);
        if (index == plan.layout.labelCell) {
          visitor.label(t, labelCell(cells[f], options));
          continue;
        }
        if (index < plan.layout.seriesStart) continue;  // the panel period and individual
        const int n = index - plan.layout.seriesStart;
        if (n < static_cast<int>(plan.planned.size()))
          visitor.series(t, static_cast<std::size_t>(n), cells[f]);
        else if (n >= plan.namedCells)
          visitor.unnamed(cells[f]);
      }
      continue;
    }
    // A field cut short by the end of the line holds what it has, as if the line went on in
    // blanks; a series field that starts past the end is missing.
    const CharacterColumns columns(record);
    for (std::size_t i = 0; i < plan.fixedFields.size(); ++i) {
      const FixedFieldRecord& field = plan.fixedFields[i];
      if (field.start < 1 || field.length < 1) break;
      const std::size_t start = static_cast<std::size_t>(field.start);
      const std::size_t length = static_cast<std::size_t>(field.length);
      const bool series = field.type != 'A' && field.type != 'P' && field.type != 'I';
      if (columns.size() < start) {
        if (series && plan.fieldSeries[i] >= 0)
          visitor.pastLineEnd(t, static_cast<std::size_t>(plan.fieldSeries[i]));
        continue;
      }
      const std::string_view cell = columns.slice(start - 1, std::min(length, columns.size() - start + 1));
      if (field.type == 'A') visitor.label(t, cell);
      else if (field.type == 'P' || field.type == 'I') visitor.periodPart(t, field.type, cell);
      else if (plan.fieldSeries[i] >= 0)
        visitor.series(t, static_cast<std::size_t>(plan.fieldSeries[i]), cell);
    }
  }
  return 0;
}

// Notes the first of a kind of cell: its series, its observation and its text.
void noteCell(UnreadCells& cells, const SeriesStore& store, std::string_view series, int t,
              std::string_view cell) {
  if (cells.count++ > 0) return;
  cells.series = std::string(trimmed(series));
  const char* label = store.periodLabels[t];
  cells.observation = std::string(trimmed(std::string_view(label, strnlen(label, kPeriodLabelSize))));
  cells.cell = std::string(trimmed(cell));
}

// The first walk: does any series cell give a value? Nothing is stored. Until one does, it
// notes what the series cells held.
struct ValueFinder {
  const ImportPlan& plan;
  const SeriesStore& store;
  AsciiImportResult& result;
  bool found = false;
  bool enough() const { return found; }
  void label(int, std::string_view) {}
  void periodPart(int, char, std::string_view) {}
  void unnamed(std::string_view) {}
  void pastLineEnd(int, std::size_t) {
    ++result.held.seriesCells;
    ++result.held.emptyCells;
  }
  void series(int t, std::size_t entry, std::string_view cell) {
    ++result.held.seriesCells;
    double value = 0;
    switch (readCell(numberText(cell, plan.options), value)) {
      case CellReading::kNumber:
      case CellReading::kTrailing: found = true; break;
      case CellReading::kMissing: ++result.held.emptyCells; break;
      case CellReading::kText:
        noteCell(result.textCells, store, plan.planned[entry].code, t, cell);
        break;
      case CellReading::kOutOfRange:
        noteCell(result.outOfRangeCells, store, plan.planned[entry].code, t, cell);
        break;
    }
  }
};

// The second walk: stores every cell, counts the values left out and the cells not read whole.
struct CellStorer {
  const ImportPlan& plan;
  const SeriesStore& store;
  Importer& importer;
  AsciiImportResult& result;
  const std::vector<std::string>& names;  // the stored names of the planned series
  int seriesCount;
  bool enough() const { return false; }
  void label(int t, std::string_view cell) { importer.storeLabel(t, cell); }
  void periodPart(int t, char type, std::string_view cell) {
    importer.storePeriodPart(t, type, cell);
  }
  void unnamed(std::string_view cell) {
    double value = 0;
    if (readCellValue(numberText(cell, plan.options), value)) ++result.valuesLeftOut;
  }
  void pastLineEnd(int t, std::size_t entry) {
    series(t, entry, "");
    noteCell(result.pastLineEnd, store, names[entry], t, "");
  }
  void series(int t, std::size_t entry, std::string_view cell) {
    const int column = plan.planned[entry].column;
    seriesCount = std::max(seriesCount, column + 1);
    UnreadCells* unread = nullptr;
    switch (importer.storeValue(column, t, cell)) {
      case CellReading::kText: unread = &result.textCells; break;
      case CellReading::kOutOfRange: unread = &result.outOfRangeCells; break;
      case CellReading::kTrailing: unread = &result.trailingCells; break;
      case CellReading::kMissing:
      case CellReading::kNumber: return;
    }
    noteCell(*unread, store, names[entry], t, cell);
  }
};

// The end of a record as the import reads it: what lies past the last cell or field it reads
// is cut, the values of the cut cells that no code names counted.
class RecordCutter {
 public:
  RecordCutter(const Workspace& work, const AsciiTransferOptions& options,
               const std::vector<FixedFieldRecord>& fixedFields, bool replace)
      : options_(options) {
    if (options.variableFormat != 0) {
      layout_ = variableLayout(options);
      base_ = replace ? 0 : std::min<int>(work.seriesStore.seriesCount, kMaxSeries);
      return;
    }
    for (const FixedFieldRecord& field : fixedFields) {
      if (field.start < 1 || field.length < 1) break;
      lastColumn_ = std::max(lastColumn_, static_cast<std::size_t>(field.start) +
                                              static_cast<std::size_t>(field.length) - 1);
    }
  }

  // The first record: the codes (or, without them, the cells of the first data record) say
  // how many series cells a record has.
  void setFirstRecord(std::string_view record, bool codes) {
    if (options_.variableFormat == 0) return;
    const std::vector<std::string_view> cells = variableCells(record, options_);
    for (std::size_t f = static_cast<std::size_t>(layout_.seriesStart); f < cells.size(); ++f) {
      if (codes && trimmed(cells[f]).empty()) break;
      ++namedCells_;
    }
    const int room = std::max(0, kMaxImportedSeries - base_);
    readCells_ = static_cast<std::size_t>(layout_.seriesStart + std::min(namedCells_, room));
  }

  std::string_view cut(std::string_view record, long long& valuesCut) const {
    if (options_.variableFormat == 0) return firstChars(record, lastColumn_);
    const std::vector<std::string_view> cells = variableCells(record, options_);
    if (cells.size() <= readCells_) return record;
    for (std::size_t f = readCells_; f < cells.size(); ++f) {
      double value = 0;
      if (static_cast<int>(f) - layout_.seriesStart >= namedCells_ &&
          readCellValue(numberText(cells[f], options_), value))
        ++valuesCut;
    }
    // Up to where the first cut cell begins: the record cuts into the same cells it read.
    return record.substr(0, static_cast<std::size_t>(cells[readCells_].data() - record.data()));
  }

 private:
  const AsciiTransferOptions& options_;
  VariableLayout layout_{};
  int base_ = 0;
  int namedCells_ = 0;
  std::size_t readCells_ = 0;
  std::size_t lastColumn_ = 0;
};

}  // namespace

CellReading readCell(std::string_view cell, double& value) {
  value = 0;
  const std::string_view text = trimmed(cell);
  if (text.empty() || text.find_first_not_of('-') == std::string_view::npos)
    return CellReading::kMissing;
  std::size_t i = 0;
  if (text[i] == '+') ++i;  // from_chars takes a minus sign only; "+-5" is no number
  if (i == 1 && text.size() > 1 && text[1] == '-') return CellReading::kText;
  const char* begin = text.data() + i;
  const char* end = text.data() + text.size();
  // A number starts with a digit, a sign or a point followed by a digit: no "inf" or "nan".
  const char* digits = begin + (begin < end && *begin == '-' ? 1 : 0);
  if (digits < end && *digits == '.') ++digits;
  if (digits >= end || *digits < '0' || *digits > '9') return CellReading::kText;
  double number = 0;
  const auto [rest, error] = std::from_chars(begin, end, number, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // Too small for a double: its nearest double is 0. Too large: no value.
    if (!belowSmallestDouble(std::string_view(begin, static_cast<std::size_t>(rest - begin))))
      return CellReading::kOutOfRange;
    number = 0;
  } else if (error != std::errc()) {
    return CellReading::kText;
  }
  value = number;
  return rest == end ? CellReading::kNumber : CellReading::kTrailing;
}

bool readCellValue(std::string_view cell, double& value) {
  const CellReading reading = readCell(cell, value);
  return reading == CellReading::kNumber || reading == CellReading::kTrailing;
}

AsciiRecords gatherAsciiRecords(const Workspace& work, const AsciiTransferOptions& options,
                                const std::vector<FixedFieldRecord>& fixedFields,
                                TextLineSource& lines, bool replace, int first, int last) {
  AsciiRecords records;
  const std::size_t dataStart = options.firstRecordCodes != 0 ? 1 : 0;
  // The data records within the sample; the first record is kept in any case.
  const long long sampleEnd = std::min<long long>(last, kMaxObservations - 1);
  const long long inSample = first < 0 ? 0 : std::max<long long>(0, sampleEnd - first + 1);
  const std::size_t keep = std::max<std::size_t>(1, dataStart + static_cast<std::size_t>(inSample));
  RecordCutter cutter(work, options, fixedFields, replace);
  std::string line;
  while (lines.nextLine(line)) {
    if (isBlankLine(line)) continue;
    if (records.kept.size() >= keep) {
      ++records.recordsBeyond;
      continue;
    }
    bool cut = lines.lineCut();
    if (records.kept.empty() && options.variableFormat != 0) {
      cutter.setFirstRecord(line, dataStart == 1);
      // The first record is kept whole: its cells name the series.
      records.kept.push_back(line);
    } else {
      std::string_view kept = cutter.cut(line, records.valuesCut);
      if (kept.size() > kMaxKeptRecordBytes) {
        std::size_t end = kMaxKeptRecordBytes;
        while (end > 0 && (static_cast<unsigned char>(kept[end]) & 0xC0u) == 0x80u) --end;
        kept = kept.substr(0, end);
        cut = true;
      }
      records.kept.emplace_back(kept);
    }
    if (cut) ++records.recordsCut;
  }
  return records;
}

AsciiImportResult importAsciiText(Workspace& work, const AsciiTransferOptions& options,
                                  const std::vector<FixedFieldRecord>& fixedFields,
                                  std::string_view text, bool replace, int first, int last) {
  TextLines lines(text);
  const AsciiRecords records =
      gatherAsciiRecords(work, options, fixedFields, lines, replace, first, last);
  return importAsciiRecords(work, options, fixedFields, records, replace, first, last);
}

AsciiImportResult importAsciiRecords(Workspace& work, const AsciiTransferOptions& options,
                                     const std::vector<FixedFieldRecord>& fixedFields,
                                     const AsciiRecords& records, bool replace, int first,
                                     int last) {
  using Outcome = AsciiImportResult::Outcome;
  AsciiImportResult result;
  SeriesStore& store = work.seriesStore;
  ImportPlan plan(options, fixedFields);
  plan.first = first;
  plan.last = last;
  plan.records.assign(records.kept.begin(), records.kept.end());
  // The first record holds the codes (variable format) or the export's header line (fixed).
  plan.dataStart = options.firstRecordCodes != 0 ? 1 : 0;
  if (plan.records.size() + static_cast<std::size_t>(records.recordsBeyond) <= plan.dataStart) {
    result.outcome = Outcome::kNoData;
    result.held.codeRecord = !plan.records.empty();
    return result;
  }
  const bool variable = options.variableFormat != 0;
  const int base = replace ? 0 : std::min<int>(store.seriesCount, kMaxSeries);
  plan.layout = variableLayout(options);

  // The series the import makes, from the first record or the field table.
  std::vector<PlannedSeries>& planned = plan.planned;
  bool labels = false;
  if (variable) {
    labels = plan.layout.labelCell >= 0;
    const std::vector<std::string_view> cells = variableCells(plan.records[0], options);
    for (std::size_t f = static_cast<std::size_t>(plan.layout.seriesStart); f < cells.size(); ++f) {
      const int column = base + plan.namedCells;
      std::string code;
      std::string read;
      if (plan.dataStart == 1) {
        read = std::string(trimmed(cells[f]));
        if (read.empty()) break;  // a blank code ends the code record
        code = std::string(trimmed(firstChars(read, kCodeChars)));
      } else {
        code = read = "VAR0" + std::to_string(column + 1);
      }
      ++plan.namedCells;
      if (column >= kMaxImportedSeries) ++result.seriesLeftOut;
      else planned.push_back({column, code, read});
    }
  } else {
    plan.fieldSeries.assign(fixedFields.size(), -1);
    for (std::size_t i = 0; i < fixedFields.size(); ++i) {
      if (fixedFields[i].type == 'A') labels = true;
      const int column = fixedColumn(fixedFields, i, base, options);
      if (fixedFields[i].type == 'A' || fixedFields[i].type == 'P' || fixedFields[i].type == 'I')
        continue;
      if (column < base) continue;
      if (column >= kMaxSeries) {
        ++result.seriesLeftOut;
        continue;
      }
      plan.fieldSeries[i] = static_cast<int>(planned.size());
      const std::string code(trimmed(fixedFields[i].code));
      planned.push_back({column, code, code});
    }
  }
  if (planned.empty() && result.seriesLeftOut == 0 && !labels) {
    result.outcome = Outcome::kNoData;
    return result;
  }
  std::vector<std::string> storedNames;
  if (!checkCodes(work, base, planned, storedNames, result)) return result;
  for (std::size_t i = 0; i < planned.size(); ++i)
    if (planned[i].code != planned[i].read)
      result.cutCodes.push_back({planned[i].read, std::string(trimmed(storedNames[i]))});
  // A file from which no value is read would replace the series by empty ones, or add empty
  // series: refused. Labels alone may still be appended.
  ValueFinder finder{plan, store, result};
  const int afterSample = walkRecords(plan, finder);
  if (!finder.found && (replace || !planned.empty())) {
    result.outcome = Outcome::kNoData;
    // Records past the sample were counted while reading, not kept.
    const long long kept = static_cast<long long>(plan.records.size() - plan.dataStart);
    result.held.recordsInSample = static_cast<int>(kept - afterSample);
    result.held.records =
        static_cast<int>(std::min<long long>(kept + records.recordsBeyond, INT_MAX));
    return result;
  }
  // The cells are counted again as they are stored.
  result.textCells = result.outOfRangeCells = UnreadCells{};
  result.held = AsciiImportResult::CellsHeld{};

  // The work changes from here on, cell by cell: no column's rows are known any more.
  forgetAllHeldRows(store);
  if (replace) {
    for (int t = 0; t < kMaxObservations; ++t) {
      std::fill(std::begin(store.values[t]), std::end(store.values[t]), 0.0);
      std::fill(std::begin(store.presence[t]), std::end(store.presence[t]), 0);
      if (labels) storeField(store.observationLabels[t], kObservationLabelSize, "", kNameLength);
    }
    for (auto& name : store.seriesNames) storeField(name, kNameFieldSize, "", kNameLength);
    store.seriesCount = 0;
  } else {
    // New series start empty, whatever their columns held before.
    for (const PlannedSeries& series : planned)
      for (int t = 0; t < kMaxObservations; ++t) {
        store.values[t][series.column] = 0.0;
        store.presence[t][series.column] = 0;
      }
  }

  Importer importer(work, options);
  CellStorer storer{plan, store, importer, result, storedNames,
                    variable ? base + static_cast<int>(planned.size()) : base};
  const long long leftOut = walkRecords(plan, storer) + records.recordsBeyond;
  result.recordsLeftOut = static_cast<int>(std::min<long long>(leftOut, INT_MAX));
  result.valuesLeftOut = static_cast<int>(
      std::min<long long>(result.valuesLeftOut + records.valuesCut, INT_MAX));
  result.recordsCut = records.recordsCut;
  result.replacedTexts = importer.replaced;
  const int seriesCount = storer.seriesCount;
  const bool stored = plan.first >= 0 && plan.first <= plan.last && plan.first < kMaxObservations;

  // Names: every planned series below the count (a fixed field no record reached names none).
  for (std::size_t i = 0; i < planned.size(); ++i)
    if (planned[i].column < seriesCount) {
      storeField(store.seriesNames[planned[i].column], kNameFieldSize, storedNames[i], kNameLength);
      // Imported data are the user's, under whatever name the engine wrote before.
      forgetEngineOutputSeries(work, storedNames[i]);
    }
  store.seriesCount = static_cast<uint16_t>(seriesCount);
  if (labels && stored) work.settings.observationLabelsFlag = 1;
  for (int j = 0; j < kMaxSeries; ++j) store.firstObservation[j] = store.lastObservation[j] = 0;
  for (int j = 0; j < store.seriesCount; ++j) {
    int t = kMaxObservations - 1;
    while (t >= 0 && store.presence[t][j] != 1) --t;
    if (t < 0) continue;
    store.lastObservation[j] = static_cast<int16_t>(t);
    int s = 0;
    while (store.presence[s][j] != 1) ++s;
    store.firstObservation[j] = static_cast<int16_t>(s);
  }
  return result;
}

}  // namespace tarsil
