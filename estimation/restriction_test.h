// The test of linear restrictions R·b = r on the coefficients of the last regression: the
// restriction parser and the Wald F test. Its state, shared by the dialog, the CHN statement
// and the result window, is the work's (statementState.restriction).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"
#include "platform/window_handle.h"
#include "workspace.h"

namespace tarsil {

inline constexpr int kRestrictionTextLength = 79;  // characters of one restriction

int isRestrictionDelimiter(char c);

// One restriction parsed into a row of R and its r.
struct ParsedRestriction {
  std::vector<double> row;  // k coefficients
  double value = 0;         // r
  int highestIndex = 0;     // the highest coefficient index named
  std::string text;         // the text without blanks
};
// 0 parsed; 1 refused, after its message under "Proceso cancelado" (kNoWindow shows it too).
int parseRestriction(std::string_view text, int coefficientCount, WindowHandle owner,
                     ParsedRestriction& parsed);

// F = (R·b − r)'(R·V·R')⁻¹(R·b − r)/q with b = "_BETA", V = "_COV"; false when R·V·R' is
// singular or the shapes do not match.
bool waldStatistic(const std::vector<double>& r, const std::vector<double>& rows, int q,
                   const std::vector<double>& beta, const std::vector<double>& cov, int k,
                   double& f);

// CHN FR: parses the q texts, computes F and its probability, shows the result window and
// removes what it made. 1 done, 0 failed after its messages.
int runRestrictionTest(Workspace& work, WindowHandle owner,
                       const std::array<std::string, kMaxRestrictions>& texts);

// The result window 1157: its lines as built at opening, and the window itself.
inline constexpr int kRestrictionResultWindow = 1157;
std::vector<std::string> buildRestrictionReportLines(const Workspace& work);
// The lines of the window open now (empty when none).
const std::vector<std::string>& restrictionReportLines();
int showRestrictionResult(Workspace& work, WindowHandle owner);

}  // namespace tarsil
