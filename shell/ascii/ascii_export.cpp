// ASCII export: one optional line of codes, then one line per observation of the sample.
#include "shell/ascii/ascii_export.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace tarsil {
namespace {

constexpr std::size_t kCellWidth = 19;   // a written cell: 18 characters and a blank
// Width to which header and label cells are right-aligned before their trailing blank.
constexpr int kAlignWidth = 18;

// Strips blanks only and returns a view into the same characters; nothing is copied.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Stored fields are fixed-size and may lack a terminator, so the length is bounded by the field
// size.
std::string_view fieldText(const char* field, std::size_t size) {
  return {field, strnlen(field, size)};
}

std::size_t charCount(std::string_view text) {
  // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so "año", which is 4 bytes,
  // counts 3.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
  }));
}

// "%18s" followed by a blank, counted in characters.
std::string rightAligned(std::string_view text) {
  const std::size_t n = charCount(text);
  // For "GDP" this gives 15 blanks, "GDP" and a blank: 19 characters. Texts of 18 characters or
  // more are not cut, only followed by the blank.
  std::string cell(n < kAlignWidth ? kAlignWidth - n : 0, ' ');
  cell += text;
  cell += ' ';
  return cell;
}

// Pads with blanks up to width characters; a longer text is kept whole.
std::string leftAligned(std::string_view text, std::size_t width) {
  std::string cell(text);
  const std::size_t n = charCount(text);
  if (n < width) cell.append(width - n, ' ');
  return cell;
}

std::string seriesName(const SeriesStore& store, int j) {
  return std::string(trimmed(fieldText(store.seriesNames[j], kNameFieldSize)));
}

struct PeriodParts {
  std::string period;
  std::string individual;
};

PeriodParts periodParts(const SeriesStore& store, int t, int firstConcept) {
  // Trailing blanks are dropped, then the label is split at its first '-'. "2001-A" gives "2001"
  // and "A". A label without '-' gives the whole label and an empty part.
  std::string_view label = fieldText(store.periodLabels[t], kPeriodLabelSize);
  while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
  const auto dash = label.find('-');
  std::string before(label.substr(0, dash));
  std::string after(dash == std::string_view::npos ? std::string_view{} : label.substr(dash + 1));
  // firstConcept 0 means the part before the dash is the period; any other value swaps the two
  // parts.
  if (firstConcept == 0) return {before, after};
  return {after, before};
}

// A value's cell text: trimmed, at most `width` characters. false when its sign and integer
// digits alone do not fit; decimals beyond the width are cut.
bool valueText(const SeriesStore& store, int t, int j, int decimals, int decimalComma,
               std::size_t width, std::string& text) {
  const std::string formatted(
      trimmed(formatExportValue(store.values[t][j], decimals, store.presence[t][j])));
  // With width 5, "123.456" has a three-character integer part, so it fits and is cut to "123.4".
  // A missing value formats as blanks and trims to an empty text.
  const std::size_t integerPart = std::min(formatted.find('.'), formatted.size());
  if (integerPart > width) return false;
  text = formatted.substr(0, width);
  if (decimalComma != 0) std::replace(text.begin(), text.end(), '.', ',');
  return true;
}

// A period label trimmed, to name an observation in a message.
std::string observationName(const SeriesStore& store, int t) {
  return std::string(trimmed(fieldText(store.periodLabels[t], kPeriodLabelSize)));
}

class Exporter {
 public:
  // Holds references only, so the workspace, options and fields must outlive the exporter.
  Exporter(const Workspace& work, const AsciiTransferOptions& options,
           const std::vector<FixedFieldRecord>& fields)
      : store_(work.seriesStore), options_(options), fields_(fields),
        firstConcept_(work.panelStructure.firstConcept) {}

  bool variableLine(int t, bool header, std::string& line);
  bool fixedLine(int t, bool header, std::string& line);
  // Set by a line method just before it returns false; buildAsciiExport copies it out.
  AsciiExportRefusal refusal;

 private:
  std::string enclosed(std::string cell, bool delimited) const {
    // With delimiter '"', abc becomes "abc"; with no delimiter, or for an undelimited cell, the
    // text is unchanged.
    if (!delimited || options_.delimiter == 0) return cell;
    return options_.delimiter + cell + options_.delimiter;
  }
  // Whether the cell's text reads back as itself: a delimited cell must not hold the
  // delimiter; any other cell must not hold the separator, and in free format (the blank
  // separator) neither a tab nor nothing at all.
  bool readsBack(std::string_view text, bool delimited, const std::string& what) {
    using Kind = AsciiExportRefusal::Kind;
    // The delimited test comes first: a delimited cell may hold the separator but not the
    // delimiter.
    if (delimited && options_.delimiter != 0) {
      if (text.find(options_.delimiter) == std::string_view::npos) return true;
      refusal = {Kind::kDelimiter, what};
      return false;
    }
    const bool freeFormat = options_.separator == ' ';
    // A blank cell in free format would vanish between blanks, so it is refused as empty.
    if (freeFormat && trimmed(text).empty()) {
      refusal = {Kind::kEmpty, emptyCellText(what)};
      return false;
    }
    if (text.find(options_.separator) == std::string_view::npos &&
        !(freeFormat && text.find('\t') != std::string_view::npos))
      return true;
    refusal = {Kind::kSeparator, what};
    return false;
  }
  // "la etiqueta de 2" gives "La etiqueta de 2 está vacía"; "el período de 2", "… vacío".
  static std::string emptyCellText(const std::string& what) {
    std::string text = what;
    // rfind with position 0 is a prefix test; only an ASCII lowercase first letter is capitalised.
    const bool feminine = text.rfind("la ", 0) == 0;
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text + (feminine ? " está vacía" : " está vacío");
  }
  // A header text: its tab is left out where tabs or blanks separate the cells.
  std::string headerText(std::string_view text) const {
    std::string result(text);
    // "Periodo\t" stays as is with a comma separator, but becomes "Periodo" with a tab or blank
    // separator.
    if (options_.separator == '\t' || options_.separator == ' ') result.pop_back();
    return result;
  }

  const SeriesStore& store_;
  const AsciiTransferOptions& options_;
  const std::vector<FixedFieldRecord>& fields_;
  int firstConcept_;
};

// Appends period cells, then the label cell, then one cell per series. Period and label cells are
// followed by the separator, while series cells are only separated from each other. The first
// unreadable cell stops the line with a refusal.
bool Exporter::variableLine(int t, bool header, std::string& line) {
  const char separator = options_.separator;
  const VariableLayout layout = variableLayout(options_);
  const bool delimitLabels = options_.delimiter != 0;
  if (layout.periodCells != 0) {
    const PeriodParts parts = header
                                  ? PeriodParts{headerText("Periodo\t"), headerText("Individuo\t")}
                                  : periodParts(store_, t, firstConcept_);
    // Cells are written in the workspace's concept order, which periodParts already applies to
    // data lines.
    const std::string& firstPart = firstConcept_ == 0 ? parts.period : parts.individual;
    const std::string& secondPart = firstConcept_ == 0 ? parts.individual : parts.period;
    const std::string what =
        header ? std::string("Periodo") : "el período de " + observationName(store_, t);
    // Each part is checked on its own, under the same name for the message.
    if (!readsBack(firstPart, delimitLabels, what) || !readsBack(secondPart, delimitLabels, what))
      return false;
    line += enclosed(rightAligned(firstPart), true) + separator;
    line += enclosed(rightAligned(secondPart), true) + separator;
  }
  if (layout.labelCell >= 0) {
    const std::string label =
        header ? headerText("Denominacion\t")
               : std::string(fieldText(store_.observationLabels[t], kObservationLabelSize));
    const std::string what =
        header ? std::string("Denominacion") : "la etiqueta de " + observationName(store_, t);
    // The stored label is padded with blanks, and the import trims a label: only what lies
    // between its first and last character must not cut the cell.
    if (!readsBack(trimmed(label), delimitLabels, what)) return false;
    line += enclosed(rightAligned(label), true) + separator;
  }
  // Series are delimited only when a delimiter exists and is not limited to labels. Free format
  // needs a blank separator and undelimited series.
  const bool delimitSeries = options_.delimiter != 0 && options_.onlyLabelsDelimited == 0;
  const bool freeFormat = separator == ' ' && !delimitSeries;
  for (int j = 0; j < store_.seriesCount; ++j) {
    if (j > 0) line += separator;
    std::string cell;
    std::string text;
    if (header) {
      text = seriesName(store_, j);
      cell = rightAligned(text);
    } else {
      // A value's sign and integer digits must fit in 19 characters, or the whole export is
      // refused, naming the series.
      if (!valueText(store_, t, j, options_.decimals, options_.decimalComma, kCellWidth, text)) {
        refusal = {AsciiExportRefusal::Kind::kTooWide, seriesName(store_, j)};
        return false;
      }
      // In free format a missing value cannot be blanks: "-" reads back as missing.
      if (freeFormat && text.empty()) text = "-";
      cell = leftAligned(text, kCellWidth);
    }
    // The bare text is checked, not the padded cell.
    if (!readsBack(text, delimitSeries, "la serie " + seriesName(store_, j))) return false;
    line += enclosed(std::move(cell), delimitSeries);
  }
  return true;
}

// The characters of a UTF-8 text as code points.
std::u32string codePoints(std::string_view text) {
  std::u32string wide;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the count of continuation bytes, and the mask 0x3F >> extra keeps its
    // payload bits. For example, C3 B1 gives (0x03 << 6) | 0x31 = 0xF1. A sequence cut short at
    // the end is taken as far as it goes.
    const std::size_t extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t code = extra == 0 ? lead : lead & (0x3Fu >> extra);
    for (std::size_t k = 1; k <= extra && i + k < text.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    wide.push_back(code);
    i += extra + 1;
  }
  return wide;
}

void appendUtf8(std::string& out, char32_t c) {
  // The inverse of codePoints: 0xF1 gives the bytes C3 B1.
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool isAscii(std::string_view text) {
  // True when no byte has its high bit set; an empty text is ASCII.
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (static_cast<unsigned char>(c) & 0x80u) == 0; });
}

bool Exporter::fixedLine(int t, bool header, std::string& line) {
  // Columns count characters. Fields are placed as bytes while every text is ASCII, and as
  // code points from the first that is not.
  std::string bytes;
  std::u32string columns;
  bool wide = false;
  std::size_t used = 0;
  for (const FixedFieldRecord& field : fields_) {
    // Fields with a start or length below 1 are left out of the line.
    if (field.start < 1 || field.length < 1) continue;
    const std::size_t width = static_cast<std::size_t>(field.length);
    std::string text;
    const bool series = field.type != 'A' && field.type != 'P' && field.type != 'I';
    if (header) {
      // Fixed-format headers keep their tab, since headerText is not applied here.
      text = field.type == 'A'   ? "Denominacion\t"
             : field.type == 'P' ? "Periodo\t"
             : field.type == 'I' ? "Individuo\t"
                                 : seriesName(store_, field.seriesIndex);
    } else {
      if (series) {
        if (!valueText(store_, t, field.seriesIndex, options_.decimals, options_.decimalComma,
                       std::min(width, kCellWidth), text)) {
          refusal = {AsciiExportRefusal::Kind::kTooWide, seriesName(store_, field.seriesIndex)};
          return false;
        }
      } else if (field.type == 'A') {
        text = trimmed(fieldText(store_.observationLabels[t], kObservationLabelSize));
      } else {
        const PeriodParts parts = periodParts(store_, t, firstConcept_);
        text = trimmed(field.type == 'P' ? parts.period : parts.individual);
      }
      // Padding to 19 blanks out the field's columns, so it overwrites any earlier field it
      // overlaps.
      text = leftAligned(text, kCellWidth);
    }
    const std::size_t from = static_cast<std::size_t>(field.start - 1);
    // At the first non-ASCII text, everything placed so far is converted once to code points, and
    // later fields are placed by character.
    if (!wide && !isAscii(text)) {
      wide = true;
      columns = codePoints(bytes);
    }
    if (!wide) {
      // Start 5 with length 3 and value "12.5" cuts it to "12." and places it in bytes 4 to 6; any
      // gap before it is filled with blanks.
      const std::size_t count = std::min(text.size(), width);
      if (bytes.size() < from + count) bytes.resize(from + count, ' ');
      std::copy_n(text.begin(), count, bytes.begin() + static_cast<std::ptrdiff_t>(from));
      used = std::max(used, from + count);
    } else {
      std::u32string characters = codePoints(text);
      if (characters.size() > width) characters.resize(width);
      if (columns.size() < from + characters.size()) columns.resize(from + characters.size(), U' ');
      std::copy(characters.begin(), characters.end(),
                columns.begin() + static_cast<std::ptrdiff_t>(from));
      used = std::max(used, from + characters.size());
    }
  }
  if (!wide) {
    // used is the rightmost column written by any field, so the line ends at the last field's end.
    bytes.resize(used);
    line += bytes;
    return true;
  }
  columns.resize(used);
  for (char32_t c : columns) appendUtf8(line, c);
  return true;
}

}  // namespace

std::string formatExportValue(double value, int decimals, int present) {
  // A missing value becomes 18 blanks. Decimals outside 0 to 5, such as -1, give 6 places, and the
  // value is right-aligned in 18 characters.
  if (present == 0) return std::string(kAlignWidth, ' ');
  const int places = decimals >= 0 && decimals <= 5 ? decimals : 6;
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%18.*f", places, value);
  return buffer;
}

bool buildAsciiExport(const Workspace& work, const AsciiTransferOptions& options,
                      const std::vector<FixedFieldRecord>& fixedFields, int first, int last,
                      std::string& text, std::string& tooWideSeries) {
  // This form keeps only the refusal's text; it is empty when nothing was refused.
  AsciiExportRefusal refusal;
  const bool built = buildAsciiExport(work, options, fixedFields, first, last, text, refusal);
  tooWideSeries = refusal.what;
  return built;
}

bool buildAsciiExport(const Workspace& work, const AsciiTransferOptions& options,
                      const std::vector<FixedFieldRecord>& fixedFields, int first, int last,
                      std::string& text, AsciiExportRefusal& refusal) {
  Exporter exporter(work, options, fixedFields);
  text.clear();
  // Each line gets its newline even when it was refused, so the text ends with the partial line.
  const auto line = [&](int t, bool header) {
    const bool done = options.variableFormat != 0 ? exporter.variableLine(t, header, text)
                                                  : exporter.fixedLine(t, header, text);
    text += '\n';
    return done;
  };
  // The header line, when asked for, is built with observation index 0.
  bool complete = options.firstRecordCodes == 0 || line(0, true);
  // Observations run from first (at least 0) through last, below kMaxObservations, and stop at the
  // first refused line.
  for (int t = std::max(first, 0); complete && t <= last && t < kMaxObservations; ++t)
    complete = line(t, false);
  refusal = exporter.refusal;
  return complete;
}

}  // namespace tarsil
