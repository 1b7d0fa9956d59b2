// ASCII import: records are cut into cells (variable format) or fields (fixed format) and
// stored by their role: series codes, values, observation labels and panel period labels.
#include "shell/ascii/ascii_import.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "fixed_text.h"
#include "shell/app/text_files.h"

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

// A cell as read: with the decimal comma every "," is a ".".
std::string cellText(std::string_view cell, const AsciiTransferOptions& options) {
  std::string text(cell);
  if (options.decimalComma != 0) std::replace(text.begin(), text.end(), ',', '.');
  return text;
}

class Importer {
 public:
  Importer(Workspace& work, const AsciiTransferOptions& options, int first, int last)
      : store_(work.seriesStore), panel_(work.panelStructure), options_(options),
        first_(first), last_(last), base_(work.seriesStore.seriesCount) {}

  int base() const { return base_; }
  int seriesCount() const { return std::min(base_ + countedSeries_, kMaxSeries); }

  void variableRecord(std::string_view record, int k);
  void fixedRecord(std::string_view record, int k, const std::vector<FixedFieldRecord>& fields);
  // The observation of record k, or -1 when it falls after the sample.
  int observationOf(int k) const {
    const int t = options_.firstRecordCodes != 0 && options_.variableFormat != 0
                      ? first_ + k - 2
                      : first_ + k - 1;
    return t > last_ || t >= kMaxObservations ? -1 : t;
  }

 private:
  void storeValue(int column, int t, std::string_view cell) {
    if (column < 0 || column >= kMaxSeries || t < 0) return;
    double value = 0;
    const bool present = readCellValue(cellText(cell, options_), value);
    store_.values[t][column] = present ? value : 0.0;
    store_.presence[t][column] = present ? 1 : 0;
  }
  void storeLabel(int t, std::string_view cell) {
    if (t < 0) return;
    const std::string text = cellText(cell, options_);
    // Padded by characters, as every other writer of labels pads them.
    char* label = store_.observationLabels[t];
    setTextField(label, kObservationLabelSize, text, kLabelChars);
    padFieldToCharacters(label, kObservationLabelSize, kLabelChars);
  }
  void nameColumn(int column, std::string_view name) {
    if (column < 0 || column >= kMaxSeries) return;
    storeField(store_.seriesNames[column], kNameFieldSize, name, kNameLength);
  }
  std::vector<std::string_view> cells(std::string_view record) const;
  std::string labelCell(std::string_view cell) const;

  SeriesStore& store_;
  const PanelStructure& panel_;
  const AsciiTransferOptions& options_;
  int first_;
  int last_;
  int base_;
  int countedSeries_ = 0;
  std::vector<bool> fieldReached_;
};

std::vector<std::string_view> Importer::cells(std::string_view record) const {
  std::vector<std::string_view> result;
  const char delimiter = options_.delimiter;
  if (delimiter == 0 || options_.onlyLabelsDelimited != 0) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < record.size(); ++i) {
      if (record[i] != options_.separator) continue;
      result.push_back(record.substr(start, i - start));
      start = i + 1;
    }
    if (start < record.size()) result.push_back(record.substr(start));
    return result;
  }
  // Delimited cells: the character after an opening delimiter always belongs to the cell.
  std::size_t i = 0;
  while (i < record.size()) {
    if (record[i] != delimiter) {
      ++i;
      continue;
    }
    const std::size_t start = i + 1;
    if (start >= record.size()) break;
    const std::size_t close = record.find(delimiter, start + 1);
    if (close == std::string_view::npos) break;  // still open at the end: dropped
    result.push_back(record.substr(start, close - start));
    i = close + 1;
  }
  return result;
}

// A label cell of a record whose labels alone are delimited: leading blanks and every
// delimiter character left out.
std::string Importer::labelCell(std::string_view cell) const {
  if (options_.delimiter == 0 || options_.onlyLabelsDelimited == 0) return std::string(cell);
  std::string text;
  bool leading = true;
  for (char c : cell) {
    if (c == options_.delimiter) continue;
    if (leading && c == ' ') continue;
    leading = false;
    text.push_back(c);
  }
  return text;
}

void Importer::variableRecord(std::string_view record, int k) {
  const bool codeRecord = k == 1 && options_.firstRecordCodes != 0;
  const int t = codeRecord ? -1 : observationOf(k);
  const int labelCellIndex = options_.labelsField == 1 ? 0 : options_.labelsField == 2 ? 2 : -1;
  const int shift = options_.labelsField == 1 ? 1 : options_.labelsField == 2 ? 3 : 0;
  const std::vector<std::string_view> parts = cells(record);
  for (int f = 0; f < static_cast<int>(parts.size()) && base_ + f + 1 < kMaxSeries; ++f) {
    const std::string_view cell = parts[static_cast<std::size_t>(f)];
    if (f == labelCellIndex) {
      if (!codeRecord) storeLabel(t, labelCell(cell));
      continue;
    }
    if (f < shift) continue;  // the panel period and individual fields
    const int column = base_ + f - shift;
    if (codeRecord) {
      const std::string codeText = cellText(cell, options_);
      const std::string_view code = trimmed(codeText);
      if (code.empty()) return;  // a blank code ends the code record
      nameColumn(column, firstChars(code, kCodeChars));
      ++countedSeries_;
      continue;
    }
    if (k == 1) {
      nameColumn(column, "VAR0" + std::to_string(column + 1));
      ++countedSeries_;
    }
    storeValue(column, t, cell);
  }
}

void Importer::fixedRecord(std::string_view record, int k,
                           const std::vector<FixedFieldRecord>& fields) {
  const int t = observationOf(k);
  if (fieldReached_.size() < fields.size()) fieldReached_.resize(fields.size(), false);
  const bool labelsFirst = !fields.empty() && fields.front().type == 'A';
  // Columns are counted in characters, so a line is indexed by character offsets.
  std::vector<std::size_t> offsets;
  bool ascii = std::all_of(record.begin(), record.end(),
                           [](char c) { return (static_cast<unsigned char>(c) & 0x80u) == 0; });
  if (!ascii) {
    for (std::size_t i = 0; i < record.size(); ++i)
      if ((static_cast<unsigned char>(record[i]) & 0xC0u) != 0x80u) offsets.push_back(i);
  }
  const std::size_t characters = ascii ? record.size() : offsets.size();
  const auto slice = [&](std::size_t from, std::size_t count) {
    if (ascii) return record.substr(from, count);
    const std::size_t begin = offsets[from];
    const std::size_t end = from + count < offsets.size() ? offsets[from + count] : record.size();
    return record.substr(begin, end - begin);
  };

  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FixedFieldRecord& field = fields[i];
    if (field.start < 1 || field.length < 1) return;
    const std::size_t start = static_cast<std::size_t>(field.start);
    const std::size_t length = static_cast<std::size_t>(field.length);
    if (characters < start + length - 1) return;  // this field and later ones are not there
    const int index = static_cast<int>(i);
    int column = base_ + index;
    if (labelsFirst) column = base_ + index - 1;
    else if (options_.panelFields != 0 && options_.labelsField == 2) column = base_ + index - 3;
    else if (options_.panelFields != 0 && options_.labelsField == 0) column = base_ + index - 2;
    if (column >= kMaxSeries) return;
    const std::string_view cell = slice(start - 1, length);
    const bool series = field.type != 'A' && field.type != 'P' && field.type != 'I';
    if (series) {
      if (!fieldReached_[i]) {
        fieldReached_[i] = true;
        ++countedSeries_;
      }
      if (k == 1) nameColumn(column, firstChars(trimmed(field.code), kCodeChars));
      storeValue(column, t, cell);
      continue;
    }
    if (t < 0) continue;
    char* periodLabel = store_.periodLabels[t];
    const bool periodFirst = panel_.firstConcept == 0;
    if (field.type == 'A') {
      storeLabel(t, cell);
    } else {
      const std::size_t keep = field.type == 'P' ? kPeriodPartChars : kIndividualPartChars;
      const std::string part(trimmed(firstChars(cellText(cell, options_), keep)));
      const bool whole = (field.type == 'P') == periodFirst;
      std::string label = part;
      if (!whole) {
        std::string_view before(periodLabel, strnlen(periodLabel, kPeriodLabelSize));
        while (!before.empty() && before.back() == ' ') before.remove_suffix(1);
        label = std::string(before) + "-" + part;
      }
      storeField(periodLabel, kPeriodLabelSize, label, kPeriodLabelSize - 1);
    }
  }
}

}  // namespace

bool readCellValue(std::string_view cell, double& value) {
  value = 0;
  const std::string_view text = trimmed(cell);
  if (text.empty() || text.find_first_not_of('-') == std::string_view::npos) return false;
  std::size_t i = 0;
  if (text[i] == '+') ++i;  // from_chars takes a minus sign only
  const char* begin = text.data() + i;
  const char* end = text.data() + text.size();
  // A number starts with a digit, a sign or a point followed by a digit: no "inf" or "nan".
  const char* digits = begin + (begin < end && *begin == '-' ? 1 : 0);
  if (digits < end && *digits == '.') ++digits;
  if (digits >= end || *digits < '0' || *digits > '9') return false;
  double number = 0;
  const auto [rest, error] = std::from_chars(begin, end, number, std::chars_format::general);
  (void)rest;
  if (error != std::errc()) return false;
  value = number;
  return true;
}

void importAsciiText(Workspace& work, const AsciiTransferOptions& options,
                     const std::vector<FixedFieldRecord>& fixedFields, std::string_view text,
                     bool replace, int first, int last) {
  SeriesStore& store = work.seriesStore;
  if (replace) {
    for (int t = 0; t < kMaxObservations; ++t) {
      std::fill(std::begin(store.values[t]), std::end(store.values[t]), 0.0);
      std::fill(std::begin(store.presence[t]), std::end(store.presence[t]), 0);
      if (options.labelsField != 0) storeField(store.observationLabels[t], kObservationLabelSize, "", kNameLength);
    }
    for (auto& name : store.seriesNames) storeField(name, kNameFieldSize, "", kNameLength);
    store.seriesCount = 0;
  }
  Importer importer(work, options, first, last);
  int k = 0;
  for (std::string_view line : splitLines(text)) {
    if (isBlankLine(line)) continue;
    ++k;
    if (!(k == 1 && options.variableFormat != 0 && options.firstRecordCodes != 0) &&
        importer.observationOf(k) < 0)
      break;  // after the sample
    if (options.variableFormat != 0) importer.variableRecord(line, k);
    else importer.fixedRecord(line, k, fixedFields);
  }
  store.seriesCount = static_cast<uint16_t>(importer.seriesCount());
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
}

}  // namespace tarsil
