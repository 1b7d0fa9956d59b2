// Statement files: the statement edit's text opened from, appended from and saved to plain
// text files; and the printout of the selected statement text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"
#include "workspace.h"

namespace tarsil {

inline constexpr int kCommandAppendStatements = 2090;
inline constexpr int kCommandSaveStatements = 2091;
inline constexpr int kCommandOpenStatements = 2092;
// What a read may bring into the edit, line breaks counted as two characters.
inline constexpr int kStatementReadLimit = 3999;

// Append (2090), save (2091) or open (2092) a statement file on the edit's text; 0.
int runStatementFileCommand(Workspace& work, WindowHandle owner, EditControl& edit, int command);

// Takes a statement file's lines one by one as the edit takes them: every line while the
// text gathered (each line break counted as two characters) stays within the limit.
class StatementLineTaker {
 public:
  // True when the line is taken; false for it and every later line once one did not fit.
  bool take(std::string_view line);
  bool complete() const { return complete_; }

 private:
  std::size_t gathered_ = 0;
  bool complete_ = true;
};

// The lines of a statement file's text as the edit takes them: every line while the text
// gathered (each line break counted as two characters) stays within the limit; `complete`
// false when a line was left out.
std::vector<std::string_view> takeStatementLines(std::string_view fileText, bool& complete);

// The listing kept for print kind 23, and the lines it prints: each line break of the text
// gives an empty line after its line, and a text ending with a line break ends with " ".
void setListingText(std::string_view text);
std::vector<std::string> listingLines(std::string_view text);

}  // namespace tarsil
