// Report lines and the report module's one state record, shared by the report entry, its
// builder, the result window and the printout.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/window_handle.h"
#include "workspace.h"

namespace tarsil {

inline constexpr int kReportLineCount = 4000;
inline constexpr int kScreenColumns = 70;  // characters of a line the window shows

struct ReportLine {
  uint32_t group = 0;  // a rule is drawn between consecutive lines of different groups
  std::string text;
};
// The block of a report's lines, a vector that keeps a mark: one past the highest line handed
// out in a form that can change it (a writable element, a writable iterator, a whole
// assignment). Lines at and above the mark are as they were when the mark was last cleared,
// so a block kept blank for the next report is blanked again only below it.
class ReportLines {
 public:
  using value_type = ReportLine;
  using size_type = std::size_t;
  using iterator = std::vector<ReportLine>::iterator;
  using const_iterator = std::vector<ReportLine>::const_iterator;

  ReportLines() = default;
  explicit ReportLines(std::size_t count) : lines_(count), changed_(count) {}

  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  ReportLine& operator[](std::size_t index) {
    if (index >= changed_) changed_ = index + 1;
    return lines_[index];
  }
  const ReportLine& operator[](std::size_t index) const { return lines_[index]; }
  iterator begin() {
    changed_ = lines_.size();
    return lines_.begin();
  }
  iterator end() {
    changed_ = lines_.size();
    return lines_.end();
  }
  const_iterator begin() const { return lines_.begin(); }
  const_iterator end() const { return lines_.end(); }
  void assign(std::size_t count, const ReportLine& line) {
    lines_.assign(count, line);
    changed_ = count;
  }
  void clear() {
    lines_.clear();
    changed_ = 0;
  }
  void swap(ReportLines& other) noexcept {
    lines_.swap(other.lines_);
    std::swap(changed_, other.changed_);
  }
  // The lines as a plain vector, to copy or read.
  operator const std::vector<ReportLine>&() const { return lines_; }

  // The mark, and its reset once the lines below it are known to be what they were.
  std::size_t changedCount() const { return changed_; }
  void clearChanged() { changed_ = 0; }

 private:
  std::vector<ReportLine> lines_;
  std::size_t changed_ = 0;
};

// True when the text is the blank line the reports start from, four blanks; a check of a few
// instructions, as it runs over every line of a report.
inline bool isBlankReportText(const std::string& text) {
  if (text.size() != 4) return false;
  std::uint32_t characters;
  std::memcpy(&characters, text.data(), sizeof characters);
  return characters == 0x20202020u;
}

struct ReportContext {
  // What the report was asked for with.
  int code = 0;
  const Workspace* work = nullptr;
  int estimationFirst = 0;
  int estimationLast = 0;
  int reportDecimals = 2;
  std::vector<ScalarEntry> scalars;  // copied when the report is asked for
  std::string dependentName;
  std::vector<std::string> regressorNames;
  std::vector<std::string> secondaryRegressorNames;
  std::string secondaryDependentName;
  int showAuxiliary = 0;
  int denominatorFirst = 0;
  int denominatorLast = 0;
  int numeratorFirst = 0;
  int numeratorLast = 0;
  int regressionFirst = 0;  // kept, not used by the report
  int regressionLast = 0;
  std::string auxiliaryText;
  int lastMethodCode = 8;
  int crossProductsOption = 0;
  int covarianceKind = kCovarianceOrdinary;
  int covarianceLags = 0;
  int currentLineLevel = 0;

  // Every line is a blank line of group 0 (a block kept from the last report); the builder then
  // need not blank them, and clears the mark.
  bool linesBlank = false;

  // Marks the builder writes.
  int lastLine = 0;
  int firstBlockEnd = 0;
  int tableStart = -1;
  int tableEnd = -1;
  int secondTableStart = -1;
  int secondTableEnd = -1;

  // The result window.
  int contentKind = 0;  // 0 report, 1 covariance, 2 observed and estimated, 3 variance
  int scrollPosition = 0;
  std::string contentTitle;
  int printColumns = kScreenColumns;
  int labelsShown = 0;

  // The post-estimation tables: what they list and where they found it.
  std::string tableDependentName;
  int tableFirst = 0;
  int tableLast = 0;
  std::vector<std::string> tableRegressorNames;
  int regressorCount = 0;
  int covarianceSlot = -1;
  int dependentColumn = -1;
  int residualColumn = -1;
};

// The module's state record and its block of lines (empty while no report is open).
ReportContext& reportContext();
ReportLines& reportLines();

// Allocates the 4000 lines: 0 ready; 102 after the memory message (points 1007 1007).
int allocReportLines(WindowHandle owner);
// The same lines, each a blank line of group 0 ("    "), as the regression report starts
// from; kept from one such report to the next.
int allocBlankReportLines(WindowHandle owner);
void freeReportLines();
// "No hay suficiente memoria. Ptos: %d %d" under "Proceso cancelado"; returns 0.
int reportOutOfMemoryInReport(int firstPoint, int secondPoint, WindowHandle owner);

}  // namespace tarsil
