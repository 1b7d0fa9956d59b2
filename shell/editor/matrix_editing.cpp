// The matrix editor's operations on the working matrix and the matrix table.
#include "shell/editor/matrix_editing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "shell/editor/editor_cells.h"
#include "shell/editor/editor_names.h"
#include "shell/name_rule.h"
#include "shell/setup/text_fields.h"

namespace tarsil {
namespace {

// Number of element places in the working matrix's square layout, row-major with kMatrixSide per
// row.
constexpr int kLayoutEntries = kMatrixSide * kMatrixSide;

void setWorkingName(WorkingMatrix& matrix, std::string_view name) {
  // The whole field is zeroed first, so a shorter new name leaves none of the old one behind; at
  // most kNameLength characters are copied.
  std::memset(matrix.name, 0, sizeof matrix.name);
  const std::string kept = cutCharacters(name, kNameLength, kNameLength);
  std::memcpy(matrix.name, kept.data(), kept.size());
}

bool present(const WorkingMatrix& matrix, int i, int j) {
  // An element counts as typed only when its flag is exactly 1.
  return matrix.present[i * kMatrixSide + j] == 1;
}

// The checks a stored matrix must pass before its values are read.
int checkBlocks(const Workspace& work, int from, std::string& message, std::string_view noBlock,
                std::string_view noHandle) {
  // Scans from `from` to the last used slot. The first slot without a handle or without a block
  // decides the message, and the noHandle text gets that slot number through "%d".
  for (int k = from; k < work.matrixTable.count && k < kMatrixSlots; ++k) {
    if (work.matrixHandles[k] == nullptr) {
      char text[100];
      std::snprintf(text, sizeof text, std::string(noHandle).c_str(), k);
      message = text;
      return 0;
    }
    if (work.matrixBlockStates[k] == kNoBlock) {
      message = noBlock;
      return 0;
    }
  }
  return 1;
}

}  // namespace

std::string readMatrixName(std::string_view nameBoxText) {
  // Leading blanks go first, then the text is cut and blank-filled to the name box's width, so "
  // AB" reads as "AB" padded with blanks.
  const std::string_view text = withoutLeadingBlanks(nameBoxText);
  return fitCharacters(cutCharacters(text, kNameBoxWidth, kNameBoxWidth), kNameBoxWidth);
}

int commitMatrixCells(Workspace& work, std::string& message, int required) {
  WorkingMatrix& matrix = work.workingMatrix;
  // The name is read back from the working matrix's own field, where the entry box wrote it, and
  // normalized in place.
  const std::string name = readMatrixName(fieldText(matrix.name, sizeof matrix.name));
  setWorkingName(matrix, name);
  if (required != 0) {
    if (isAllBlank(name)) {
      message = "Introduzca Nombre Matriz y apriete \"Enter\"";
      return 0;
    }
    // A zero-filled copy of the name goes to validateName. Its result is what gets stored, so any
    // rewriting validateName does is kept.
    char field[kNameFieldSize + 3] = {};
    std::memcpy(field, name.data(), std::min<std::size_t>(name.size(), kNameLength));
    if (validateName(field) == 0) {
      message = "Nombre de Matriz no Válido";
      return 0;
    }
    setWorkingName(matrix, std::string_view(field, kNameLength));
    return 1;
  }
  // Without `required`, the name is only blank-filled to kNameLength, with no checks.
  setWorkingName(matrix, fitCharacters(name, kNameLength));
  return 1;
}

int detectMatrixShape(const WorkingMatrix& matrix, MatrixShape& shape, std::string& message) {
  // Top and bottom are the first and last rows holding any typed element.
  int top = -1;
  int bottom = -1;
  for (int i = 0; i < kMatrixSide; ++i) {
    for (int j = 0; j < kMatrixSide; ++j) {
      if (!present(matrix, i, j)) continue;
      if (top < 0) top = i;
      bottom = i;
    }
  }
  if (top < 0) {
    message = "Introduzca Datos";
    return 0;
  }
  // Left is the first typed column of the top row and right the last typed column of the bottom
  // row. Both rows hold an element, so these loops stop inside the layout.
  int left = 0;
  while (!present(matrix, top, left)) ++left;
  int right = kMatrixSide - 1;
  while (!present(matrix, bottom, right)) --right;
  // Each column holding an element must span exactly top to bottom. Elements at rows 2–3 of
  // columns 1–2 plus one at row 3, column 5 fail here with P1, since column 5 spans only row 3.
  for (int j = 0; j < kMatrixSide; ++j) {
    int lowest = -1;
    int highest = -1;
    for (int i = 0; i < kMatrixSide; ++i) {
      if (!present(matrix, i, j)) continue;
      if (lowest < 0) lowest = i;
      highest = i;
    }
    if (lowest >= 0 && (lowest != top || highest != bottom)) {
      message = "Matriz no Válida.P1";
      return 0;
    }
  }
  // Inside the bounds every place must be typed; one gap gives P4.
  for (int i = top; i <= bottom; ++i) {
    for (int j = left; j <= right; ++j) {
      if (!present(matrix, i, j)) {
        message = "Matriz no Válida.P4";
        return 0;
      }
    }
  }
  shape = {top, left, bottom - top + 1, right - left + 1};
  return 1;
}

int saveMatrix(Workspace& work, std::string& message) {
  if (commitMatrixCells(work, message, 1) == 0) return 0;
  WorkingMatrix& matrix = work.workingMatrix;
  const std::string_view name = fieldText(matrix.name, sizeof matrix.name);
  // A matrix may not share a name with a series or a scalar.
  if (findSeriesColumn(work, name) >= 0 || findScalarSlot(work, name) >= 0) {
    message = "Nombre Matriz no Válido";
    return 0;
  }
  MatrixShape shape;
  if (detectMatrixShape(matrix, shape, message) == 0) return 0;
  MatrixTable& table = work.matrixTable;
  int slot = findMatrixSlot(work, name);
  // An existing name overwrites its slot. It is refused when the stored matrix is larger than the
  // layout in either direction.
  if (slot >= 0) {
    // The editor shows at most 40 x 40 of a stored matrix: saving would cut the rest.
    const MatrixEntry& old = table.entries[slot];
    if (old.rows > kMatrixSide || old.cols > kMatrixSide) {
      message = "Matriz demasiado grande para el editor";
      return 0;
    }
  } else if (table.count >= kMaxMatrices) {
    message = "Demasiadas Matrices";
    return 0;
  } else {
    slot = table.count;
  }
  // The block is allocated before the count grows, so a failed allocation leaves the table
  // unchanged.
  double* values = allocateMatrixBlock(work, slot);
  if (values == nullptr) {
    message = "No hay suficiente memoria. P1";
    return 0;
  }
  if (slot == table.count) table.count = static_cast<int16_t>(table.count + 1);
  matrix.rows = static_cast<int16_t>(shape.rows);
  matrix.cols = static_cast<int16_t>(shape.cols);
  // The rectangle is packed row-major into the block. With top 2, left 1 and 2 columns, element
  // (0,0) comes from layout place 2*40+1 = 81 and element (1,0) goes to block place 2.
  for (int i = 0; i < shape.rows; ++i)
    for (int j = 0; j < shape.cols; ++j)
      values[i * shape.cols + j] = matrix.values[(shape.top + i) * kMatrixSide + shape.left + j];
  MatrixEntry& entry = table.entries[slot];
  std::memset(entry.name, 0, sizeof entry.name);
  std::memcpy(entry.name, matrix.name, kNameLength);
  entry.rows = matrix.rows;
  entry.cols = matrix.cols;
  work.matrixBlockStates[slot] = kBlockAllocated;
  // After a store the layout's elements, flags and name are all blanked.
  std::fill_n(matrix.values, kLayoutEntries, 0.0);
  std::fill_n(matrix.present, kLayoutEntries, 0);
  setWorkingName(matrix, std::string(kNameBoxWidth, ' '));
  return 1;
}

int removeMatrixSlot(Workspace& work, int slot, std::string& message, std::string_view noBlock,
                     std::string_view noHandle) {
  MatrixTable& table = work.matrixTable;
  // A slot outside the table is refused with `message` left as it was.
  if (slot < 0 || slot >= table.count) return 0;
  // Later slots are checked before anything changes, so a refusal leaves the table whole.
  if (checkBlocks(work, slot + 1, message, noBlock, noHandle) == 0) return 0;
  releaseMatrixBlock(work, slot);
  for (int k = slot + 1; k < table.count; ++k) {
    table.entries[k - 1] = table.entries[k];
    // Each later matrix moves down with its handle, and the entry's value pointer is pointed at
    // the moved handle.
    work.matrixHandles[k - 1] = std::move(work.matrixHandles[k]);
    work.matrixBlockStates[k - 1] = kBlockAllocated;
    table.entries[k - 1].values = work.matrixHandles[k - 1].get();
  }
  // The now-unused last slot is emptied and the count drops by one.
  const int last = table.count - 1;
  work.matrixHandles[last].reset();
  work.matrixBlockStates[last] = kNoBlock;
  table.entries[last] = MatrixEntry{};
  table.count = static_cast<int16_t>(last);
  return 1;
}

int deleteMatrix(Workspace& work, std::string& message) {
  if (commitMatrixCells(work, message, 1) == 0) return 0;
  const int slot = findMatrixSlot(work, fieldText(work.workingMatrix.name,
                                                  sizeof work.workingMatrix.name));
  if (slot < 0) {
    message = "No existe la Matriz";
    return 0;
  }
  // Default messages are used here, unlike deleteMatrixNamed.
  if (removeMatrixSlot(work, slot, message) == 0) return 0;
  blankWorkingMatrix(work);
  return 1;
}

int showMatrix(Workspace& work, std::string& message) {
  if (commitMatrixCells(work, message, 1) == 0) return 0;
  WorkingMatrix& matrix = work.workingMatrix;
  const int slot = findMatrixSlot(work, fieldText(matrix.name, sizeof matrix.name));
  if (slot < 0) {
    message = "No Existe la Matriz";
    return 0;
  }
  if (work.matrixHandles[slot] == nullptr) {
    char text[100];
    std::snprintf(text, sizeof text, "Error en Memoria. P23. %d", slot);
    message = text;
    return 0;
  }
  const MatrixEntry& entry = work.matrixTable.entries[slot];
  if (work.matrixBlockStates[slot] == kNoBlock || entry.values == nullptr) {
    message = "No hay suficiente Memoria. P21";
    return 0;
  }
  // The whole working buffer is cleared, then at most the top-left 40 x 40 of the stored matrix is
  // copied in. The stored column count is the stride when reading.
  std::fill_n(matrix.values, kMatrixBlockSize, 0.0);
  std::fill_n(matrix.present, kMatrixBlockSize, 0);
  // Negative stored sizes clamp to 0 and copy nothing.
  const int rows = std::clamp<int>(entry.rows, 0, kMatrixBlockSize);
  const int cols = std::clamp<int>(entry.cols, 0, kMatrixBlockSize);
  for (int i = 0; i < std::min(rows, kMatrixSide); ++i) {
    for (int j = 0; j < std::min(cols, kMatrixSide); ++j) {
      matrix.values[i * kMatrixSide + j] = entry.values[i * cols + j];
      matrix.present[i * kMatrixSide + j] = 1;
    }
  }
  setWorkingName(matrix, fieldText(entry.name, sizeof entry.name));
  // The working matrix takes the stored size even when the layout shows only part of it.
  matrix.rows = entry.rows;
  matrix.cols = entry.cols;
  work.matrixBlockStates[slot] = kBlockAllocated;
  return 1;
}

void blankWorkingMatrix(Workspace& work) {
  WorkingMatrix& matrix = work.workingMatrix;
  // Missing buffers are skipped; the name is blanked in any case.
  if (matrix.values != nullptr) std::fill_n(matrix.values, kMatrixBlockSize, 0.0);
  if (matrix.present != nullptr) std::fill_n(matrix.present, kMatrixBlockSize, 0);
  setWorkingName(matrix, std::string(kNameBoxWidth, ' '));
}

}  // namespace tarsil
