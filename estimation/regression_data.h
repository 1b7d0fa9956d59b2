// The data the last regression read, kept with its record: a test that reads the regression's
// series again (the restricted model, White's and Goldfeld and Quandt's tests) first makes sure
// they still hold what the regression read, or it would test new data against kept results.
#pragma once

#include <vector>

#include "estimation/estimation_run.h"
#include "platform/window_handle.h"
#include "workspace.h"

namespace tarsil {

// Notes the rows of the dependent, of each regressor term's series and of the weights
// ("_VORD", a weighted regression) that the regression under way has just read over the
// estimation sample, as they stand before its results are stored: `dependent` (`rows` values)
// and `regressors` (`rows` x `columns`, row by row) are the matrices it gathered, before any
// weighting; where they were not copied straight from the store, the store's rows are copied.
// With `changedInPlace` (the weighting is to multiply them) the gathered values are copied
// now; otherwise they stay where the engine gathered them, and keepRowsRead takes them.
void copyRowsRead(const EstimationRun& run, const double* dependent, const double* regressors,
                  int rows, int columns, bool changedInPlace);
// Where the weighting puts the `rows` weights it reads, after copyRowsRead: the regression
// keeps them with the rest.
double* weightsReadBuffer(int rows);
// The copy becomes that of the last regression, which has completed. Gathered values not
// copied are taken from where they lie, without a copy: the dependent from `dependent`, the
// vector the engine read it into (given another in return), and the regressors' block from
// its matrix slot (given another block of the slot's size in return, whose values nothing
// reads: the slot's matrix is the engine's temporary, removed as the regression ends).
void keepRowsRead(Workspace& work, std::vector<double>& dependent);

// True when a series the last regression read differs, in a value's bits or a presence flag,
// at a row it read, from what it read. A series that no longer exists is left to the test's
// own refusal.
bool rowsReadChanged(const Workspace& work);

// "Los datos de la última regresión han cambiado. Repita la regresión" under
// "Proceso cancelado" and true when rowsReadChanged; false, showing nothing, otherwise.
bool refuseChangedRegressionData(const Workspace& work, WindowHandle owner);

}  // namespace tarsil
