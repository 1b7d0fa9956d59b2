// The matrix editor's operations: the working matrix (a 40 x 40 layout typed in the grid)
// is checked, stored in the matrix table under the name typed in the name box, shown from
// it, deleted from it, or blanked.
#pragma once

#include <string>
#include <string_view>

#include "workspace.h"

namespace tarsil {

// Where the typed elements lie in the 40 x 40 layout.
struct MatrixShape {
  int top = 0;
  int left = 0;
  int rows = 0;
  int cols = 0;
};

// The name box's text as a matrix name: leading blanks removed, first 8 characters,
// blank-filled to 8.
std::string readMatrixName(std::string_view nameBoxText);
// Takes the working matrix's name from the name box's text (the name the entry box wrote).
// With `required`, an all-blank name and one the name rule refuses are refused; an accepted
// name is upper-cased. The name is then blank-filled to 12. 1 accepted, 0 refused.
int commitMatrixCells(Workspace& work, std::string& message, int required);
// The typed elements must form one full rectangle: 1 with its place, else 0 and the reason.
int detectMatrixShape(const WorkingMatrix& matrix, MatrixShape& shape, std::string& message);

// The store side of the matrix editor's commands; 1 done, 0 refused with `message`.
// Saving and deleting leave the working matrix blank, showing fills it.
int saveMatrix(Workspace& work, std::string& message);
int deleteMatrix(Workspace& work, std::string& message);
int showMatrix(Workspace& work, std::string& message);
// Clears every element and flag of the working matrix and blanks its name.
void blankWorkingMatrix(Workspace& work);

// Removes matrix `slot`: its block is released and every later matrix moves down one slot
// with its own block. Refused (nothing changed) when a later matrix has no block: the
// message is `noBlock`, or `noHandle` with the slot for a printf "%d".
int removeMatrixSlot(Workspace& work, int slot, std::string& message,
                     std::string_view noBlock = "No hay suficiente Memoria. P21",
                     std::string_view noHandle = "Error en Memoria. P23. %d");

}  // namespace tarsil
