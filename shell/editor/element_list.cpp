// The element list of series, matrices or scalars, and its "Borrar" button.
#include "shell/editor/element_list.h"

#include <cstdio>
#include <cstring>

#include "platform/message_box.h"
#include "platform/platform.h"
#include "reports/number_formats.h"
#include "services.h"
#include "shell/editor/editor_cells.h"
#include "shell/editor/editor_names.h"
#include "shell/editor/matrix_editing.h"
#include "shell/editor/series_editing.h"
#include "shell/setup/text_fields.h"

namespace tarsil {
namespace {

struct ListKind {
  const char* caption;
  const char* failure;
};

// Picks the list's caption and failure message by command. Any command other than the matrix or
// scalar list, kListSeriesCommand included, gets the series list.
ListKind listKind(int command) {
  switch (command) {
    case kListMatricesCommand: return {"Relación de matrices", "Error al crear la lista de matrices"};
    case kListScalarsCommand: return {"Relación de escalares", "Error al crear la lista de escalares"};
    default: return {"Relación de series", "Error al crear la lista de series"};
  }
}

// One list line: the name right-aligned in 8 columns, then rows and columns in 2 columns each. A
// name text "A" with 3 rows and 4 columns reads "       A   ( 3, 4)".
std::string matrixLine(const MatrixEntry& entry) {
  char text[64];
  const std::string name(fieldText(entry.name, sizeof entry.name));
  std::snprintf(text, sizeof text, "%8s   (%2d,%2d)", name.c_str(), entry.rows, entry.cols);
  return text;
}

// "%8s= %8.4f", except that a nonzero value never reads as zero.
std::string scalarLine(const ScalarEntry& entry) {
  char text[64];
  const std::string name(fieldText(entry.name, sizeof entry.name));
  std::snprintf(text, sizeof text, "%8s= ", name.c_str());
  return text + fitBoxNumber(entry.value, 4, 8);
}

}  // namespace

bool deleteSeriesNamed(Workspace& work, std::string_view name, WindowHandle owner) {
  const int column = findSeriesColumn(work, name);
  if (column < 0) return false;
  SeriesStore& store = work.seriesStore;
  // Runs before the name field is cleared, since it is given the column's stored name.
  forgetEngineOutputSeries(work, std::string_view(store.seriesNames[column], kNameLength));
  writeNameField(store.seriesNames[column], "");
  // The name was found, so at least one series is counted and the count cannot go below zero.
  store.seriesCount = static_cast<uint16_t>(store.seriesCount - 1);
  forgetHeldRows(store, column);
  // Every observation of the column is emptied, so compactSeriesColumns finds it holding nothing.
  for (int t = 0; t < kMaxObservations; ++t) {
    store.values[t][column] = 0.0;
    store.presence[t][column] = 0;
  }
  fillSeriesGrid(work, owner);
  compactSeriesColumns(work);
  fillSeriesGrid(work, owner);
  return true;
}

bool deleteMatrixNamed(Workspace& work, std::string_view name, std::string& message) {
  const int slot = findMatrixSlot(work, name);
  if (slot < 0) return false;
  // Here "P26" is passed as the no-handle text. It has no "%d", so the slot number is not printed
  // into it.
  return removeMatrixSlot(work, slot, message, "No hay suficiente Memoria. P21",
                          "No hay suficiente Memoria. P26") == 1;
}

bool deleteScalarNamed(Workspace& work, std::string_view name) {
  const int slot = findScalarSlot(work, name);
  if (slot < 0) return false;
  // Later scalars move down one slot, and the freed last slot is reset. With 3 scalars and slot 0
  // deleted, entries 1 and 2 become 0 and 1, entry 2 is cleared and the count drops to 2.
  for (int k = slot + 1; k < work.scalarCount; ++k)
    work.scalarTable.entries[k - 1] = work.scalarTable.entries[k];
  work.scalarTable.entries[work.scalarCount - 1] = ScalarEntry{};
  --work.scalarCount;
  return true;
}

void ElementListDialog::onInit(DialogControls& dialog) {
  // The selection starts as two blanks, the same value kept after a deletion or when nothing is
  // selected.
  selection_ = "  ";
  dialog.setText(kElementList, selection_);
  const int command = work_.settings.listDialogCommand;
  const ListKind kind = listKind(command);
  std::vector<std::string> lines;
  if (command == kListMatricesCommand) {
    // Each loop stops at the table's count or at its slot capacity, whichever comes first.
    for (int k = 0; k < work_.matrixTable.count && k < kMatrixSlots; ++k)
      lines.push_back(matrixLine(work_.matrixTable.entries[k]));
  } else if (command == kListScalarsCommand) {
    char text[64];
    // The scalar list opens with an NOBS line, the sample's length counted inclusively. With a
    // sample of 1 to 40 it shows 40. "NOBS    " already fills the 8 columns of "%8s".
    std::snprintf(text, sizeof text, "%8s= %3d", "NOBS    ",
                  work_.settings.sampleLast - work_.settings.sampleFirst + 1);
    lines.push_back(text);
    for (int k = 0; k < work_.scalarCount && k < kScalarSlots; ++k)
      lines.push_back(scalarLine(work_.scalarTable.entries[k]));
  } else {
    const SeriesStore& store = work_.seriesStore;
    for (int j = 0; j < store.seriesCount && j < kMaxSeries; ++j)
      lines.emplace_back(fieldText(store.seriesNames[j], kNameFieldSize));
  }
  for (const std::string& line : lines) {
    // A failed add shows the kind's failure message and returns before the caption is set. Lines
    // already added stay in the list.
    if (dialog.addItem(kElementList, line) < 0) {
      showMessage(dialog.handle(), kind.failure, "Aviso", MessageIcon::kInformation,
                  MessageButtons::kOk);
      return;
    }
  }
  dialog.setCaption(kind.caption);
}

bool ElementListDialog::onCommand(DialogControls& dialog, int id, Notification notification) {
  // OK and Cancel both just end the dialog. Unknown ids return false so the dialog's default
  // handling runs.
  if (id == kIdOk || id == kIdCancel) {
    dialog.endDialog(id);
    return true;
  }
  if (id == kElementList) {
    if (notification == Notification::kSelectionChanged) {
      const int index = dialog.selectedIndex(kElementList);
      // Only a selection change updates the stored selection. Other list notifications are taken
      // and ignored.
      selection_ = index >= 0 ? dialog.itemText(kElementList, index) : "  ";
    }
    return true;
  }
  if (id == kElementDeleteButton) {
    deleteSelected(dialog);
    return true;
  }
  return false;
}

void ElementListDialog::deleteSelected(DialogControls& dialog) {
  const int index = dialog.selectedIndex(kElementList);
  // With no list item selected, the text kept from the last selection change is used instead.
  if (index >= 0) selection_ = dialog.itemText(kElementList, index);
  // Every kind of line begins with the element's name as stored.
  const std::string name = fitCharacters(selection_, kNameLength);
  bool deleted = false;
  switch (work_.settings.listDialogCommand) {
    case kListMatricesCommand: {
      std::string message;
      deleted = deleteMatrixNamed(work_, trimmedText(name), message);
      if (!deleted && !message.empty())
        showMessage(dialog.handle(), message, "Proceso cancelado", MessageIcon::kInformation,
                    MessageButtons::kOk);
      break;
    }
    case kListScalarsCommand:
      deleted = deleteScalarNamed(work_, trimmedText(name));
      break;
    default:
      deleted = deleteSeriesNamed(work_, trimmedText(name), dialog.handle());
      break;
  }
  // The list item is removed only when the store deletion succeeded and an item was actually
  // selected.
  if (deleted && index >= 0) dialog.removeItem(kElementList, index);
  selection_ = "  ";
  // Afterwards nothing is selected, so the next delete needs a fresh pick.
  dialog.selectItem(kElementList, -1);
}

int showElementList(Workspace& work, WindowHandle owner) {
  // The dialog runs modally on a stack procedure; the function always returns 0.
  ElementListDialog procedure(work);
  runDialog(owner, kElementListDialog, procedure);
  return 0;
}

}  // namespace tarsil
