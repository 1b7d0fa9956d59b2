// The three tables shown after a least-squares estimation (covariance matrix of the
// estimators, observed and estimated values with residuals, analysis of variance): their
// builders, their page painters and what they share.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"
#include "platform/window_handle.h"
#include "reports/print_service.h"
#include "reports/report_lines.h"
#include "workspace.h"

namespace tarsil {

// Builders: 0 when the context's lines are ready, 1 after their error message.
int buildCovarianceLines(WindowHandle owner);
int buildFittedValueLines(WindowHandle owner);
int buildAnovaLines(WindowHandle owner);

// Page painters: result-window kinds 1, 2, 3 and print-service kinds 12, 13, 19.
int printCovarianceMatrix(Canvas& page, WindowHandle owner);
int printFittedValues(Canvas& page, WindowHandle owner);
int printAnovaTable(Canvas& page, WindowHandle owner);

// The heading of the fitted-value table, with or without the labels column.
std::string_view fittedValuesHeading(int labelsShown);

namespace table_detail {

// The column of the first series of that name (surrounding blanks removed), or -1.
int findSeriesColumn(const Workspace& work, std::string_view name);
// The names of a list joined by "#", at most `count` of them.
std::vector<std::string> splitJoinedNames(std::string_view joined, int count);

// The common steps of a table's entry: refuses a work without a data type, allocates the
// lines, builds them and shows the result window as content `contentKind`. 0 handled, 1
// refused.
int showTable(Workspace& work, WindowHandle owner, int contentKind,
              const std::function<int(WindowHandle)>& build);

// A printout that pages its lines: `header` draws a page's head and returns the row its
// lines start on; a page holds the rows that stay above its bottom edge.
class PagedTablePrintout {
 public:
  PagedTablePrintout(Canvas& page, WindowHandle owner, int columns,
                     std::function<int(PagedTablePrintout&, int pageNumber)> header);
  // The next line, on a new page when this one is full. A page that could not be started
  // (after its message) takes its lines to nowhere; the printout goes on. Always true.
  bool line(const std::string& text);
  // Closes the last page's box and ends the continuation holding it; 0 or 1 when failed.
  int finish();

  // Drawing helpers for the header.
  void rule(int row);
  void centred(int row, const std::string& text);
  void atLeft(int row, const std::string& text);
  const PrintBox& box() const { return box_; }

 private:
  void closeBox();
  void newPage();

  Canvas* page_;
  WindowHandle owner_;
  int columns_;
  std::function<int(PagedTablePrintout&, int)> header_;
  PrintBox box_;
  int pages_ = 0;
  int row_ = 0;
  std::unique_ptr<LostPage> lost_;
};

// The text padded with blanks to 69 characters (the printed tables' width).
std::string padTo69(const std::string& text);

}  // namespace table_detail
}  // namespace tarsil
