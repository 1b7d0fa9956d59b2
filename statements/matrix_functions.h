// The matrix language's entries for the column evaluator: matrix functions that give a
// number inside a series or scalar expression, and the element pick M[i,j].
#pragma once

#include <string_view>

#include "platform/window_handle.h"
#include "workspace.h"

namespace tarsil {

// A matrix function met by the column evaluator (a token that isMatrixFunctionName
// accepts: DET, LNDET, TRAZA, MIN, MAX, SUMA, NFILA, NCOLU, NREG, ESCAL, DIAG, VECT, LNMT,
// RCMT, MINC, NOBS).
//   name:     the function name, upper case, as read by the token reader.
//   position: on entry the index, in lines.current(), right behind the name (blanks before
//             the "(" are not skipped). On success it is moved behind the ")" that closes
//             the argument (and behind a "'" or "$" written directly after it); NOBS takes
//             no argument and leaves it unchanged.
// The argument is evaluated as a matrix formula on the next level buffer (the level is
// lowered again on success and may stay raised after a failure; the run resets it).
// On success the function's number (0 for DIAG, VECT, LNMT, RCMT and MINC) is pushed as a
// new entry of the evaluator stack (work.statementState.evaluatorValues/Validity), valid in
// all 4000 rows, and evaluatorDepth grows by one; returns 1.
// Returns 0 when the function failed or 50 entries are in use; the matrix language has
// then shown its own messages, if any, under "Proceso cancelado" with the owner
// evaluatorOwner. A failed requirement of the function (DET of a 2 x 3 matrix, ESCAL of a
// 2 x 2 one) shows nothing here: the caller reports it (its code 14).
int pushMatrixFunctionValue(Workspace& work, std::string_view name, int& position,
                            StatementLines& lines);

// The same evaluation without the push: the number goes to `value`. 1 done, 0 failed.
int evaluateMatrixFunctionValue(Workspace& work, std::string_view name, double& value,
                                int& position, StatementLines& lines, WindowHandle owner);

// The element pick M[i,j] after a matrix name, for the column evaluator.
//   slot:     the matrix's slot in work.matrixTable (from findMatrix).
//   position: on entry the index in lines.current() right behind the matrix name; on
//             success it is moved behind the "]".
// Pushes element (i, j), counted from 1, as a new entry valid in all 4000 rows and
// returns 0. Otherwise returns a code and shows nothing (the caller shows "%s. Pto %d"):
// 881 no "[" behind the name, 882 no "," after the row index, 883 column index missing or
// below 1, 884 index beyond the matrix's rows or columns (or a matrix without values),
// 885 50 entries in use, 886 no "]" after the column index, 887 row index missing or
// below 1.
int pushMatrixElement(Workspace& work, int& position, StatementLines& lines, int slot);

}  // namespace tarsil
