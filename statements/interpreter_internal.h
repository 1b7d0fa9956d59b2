// The interpreter's shared reading of a statement line and its assignments, for its three
// files: the statement taken, normalised and handed over (statement_interpreter.cpp), the
// SER, ESC, MAT and OBS assignments (assignment_statement.cpp), and the statements of a loop
// body read once (loop_statement.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "statements/statement_interpreter.h"

namespace tarsil::interpreter {

// The verb, target and observation-text fields hold at most this many characters.
inline constexpr std::size_t kWordField = 51;

// --- Reading a statement line (statement_interpreter.cpp) -------------------------------

std::string pointText(int point, std::string_view text);
void skipBlanks(const std::string& line, std::size_t& pos);
bool isBlankRest(const std::string& line, std::size_t pos);
// Takes the statement line into level 0: the next line of the run's text, or the handed-in
// text; leading and trailing blanks removed.
void takeLine(const StatementSource& source, std::string& line);
bool countsBalance(const std::string& line, char open, char close);
// "**", ">=", "<=" and "<>" become one-character operators followed by a blank.
void rewriteOperators(std::string& line);
// The verb at the start of a normalised line, pos past it and its blanks: its StatementKind
// (statementKindOfVerb).
int readVerb(const std::string& line, std::size_t& pos, std::string& verb);
// The expression at pos evaluated from the bottom of the column stack: 0 failed.
int evaluateRest(Workspace& work, StatementLines& lines, std::size_t pos, int first, int last);

// --- Assignments (assignment_statement.cpp) ---------------------------------------------

// The target of an assignment read from pos (after the verb): the word, checked by the name
// rule and padded, and for OBS the observation text; SER FICTIC sets its kind. false when
// the name rule refuses the word.
bool readAssignmentTarget(const std::string& line, std::size_t& pos, int& kind,
                          char (&padded)[16], std::string& observationText);
// The statement state's target name field for the kind.
inline char* targetFieldOf(StatementState& state, int kind) {
  return kind == kStatementEsc   ? state.scalarTargetName
         : kind == kStatementMat ? state.matrixTargetName
                                 : state.seriesTargetName;
}

// The expression of a loop statement read once: evaluated by its compiled steps when they
// can be taken, else from the text.
struct CompiledRest {
  CompiledExpression* expression = nullptr;
  double loopValue = 0.0;
};

// SER, ESC and OBS after "=": the expression at pos evaluated and stored.
int storeAssignment(Workspace& work, StatementLines& lines, std::size_t pos, WindowHandle owner,
                    int& first, int& last, int kind, const std::string& observationText,
                    const CompiledRest& compiled);
// SER, ESC, MAT, OBS and SER FICTIC.
int runAssignment(Workspace& work, StatementLines& lines, std::size_t pos, WindowHandle owner,
                  int& first, int& last, int& kind);

}  // namespace tarsil::interpreter
