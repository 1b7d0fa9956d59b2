// The data the last regression read, kept with its record: a test that reads the regression's
// series again (the restricted model, White's and Goldfeld and Quandt's tests) first makes sure
// they still hold what the regression read, or it would test new data against kept results.
#pragma once

#include "estimation/estimation_run.h"
#include "platform/window_handle.h"
#include "workspace.h"

namespace tarsil {

// Keeps the rows of the dependent, of each regressor term's series and of the weights
// ("_VORD", a weighted regression) that the regression under way has just read over the
// estimation sample, as they stand before its results are stored: `dependent` (`rows` values)
// and `regressors` (`rows` x `columns`, row by row) are the matrices it gathered, before any
// weighting; where they were not copied straight from the store, the store's rows are copied.
void copyRowsRead(const EstimationRun& run, const double* dependent, const double* regressors,
                  int rows, int columns);
// Where the weighting puts the `rows` weights it reads, after copyRowsRead: the regression
// keeps them with the rest.
double* weightsReadBuffer(int rows);
// The copy becomes that of the last regression, which has completed.
void keepRowsRead(Workspace& work);

// True when a series the last regression read differs, in a value's bits or a presence flag,
// at a row it read, from what it read. A series that no longer exists is left to the test's
// own refusal.
bool rowsReadChanged(const Workspace& work);

// "Los datos de la última regresión han cambiado. Repita la regresión" under
// "Proceso cancelado" and true when rowsReadChanged; false, showing nothing, otherwise.
bool refuseChangedRegressionData(const Workspace& work, WindowHandle owner);

}  // namespace tarsil
