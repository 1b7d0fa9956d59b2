// What the model tests share: evaluating a series expression of the language into a
// named series one level deeper, reading series over a sample, and their message boxes.
#pragma once

#include <string>
#include <string_view>

#include "platform/window_handle.h"
#include "workspace.h"

namespace tarsil {

// Evaluates `text` as a series expression at the level above the current one, over
// first..last, and stores it as the series `target`. 1 stored; 0 the evaluation failed
// (after the evaluator's message) or no level is left; -1 the store was refused.
int evaluateIntoSeries(Workspace& work, StatementLines& lines, const std::string& text,
                       std::string_view target, int first, int last);

// The first word of a series expression (a weight, an ordering variable) that names nothing
// the expression reads: no series, scalar, matrix, function or number; empty when every word
// does. Observation labels in brackets are not words of the expression.
std::string firstUnknownName(const Workspace& work, std::string_view expression);
// "Serie no válida: [name][statement]": the unknown name and the statement that holds it.
std::string unknownSeriesText(std::string_view name, std::string_view statement);

// True when the series in `column` is present at every observation of first..last.
bool presentOver(const Workspace& work, int column, int first, int last);

// The text under "Aviso" with the information icon.
void showNotice(WindowHandle owner, std::string_view text);

// printf-style fill of a pattern with two whole numbers, or a text and a number.
std::string formatNumbers(std::string_view pattern, int first, int second);
std::string formatTextNumber(std::string_view pattern, std::string_view text, int number);

}  // namespace tarsil
