// The element list (dialog 1189): the work's series, matrices or scalars in a list, and the
// deletion of the one the user picks.
#pragma once

#include <string>
#include <string_view>

#include "platform/dialog.h"
#include "workspace.h"

namespace tarsil {

inline constexpr int kElementListDialog = 1189;
inline constexpr int kElementList = 3001;
inline constexpr int kElementDeleteButton = 5027;
inline constexpr int kListMatricesCommand = 2064;
inline constexpr int kListSeriesCommand = 2065;
inline constexpr int kListScalarsCommand = 2066;

// Deletions by the name as stored (compared without padding blanks); false when no element
// has the name or (matrices) the deletion was refused with `message`.
bool deleteSeriesNamed(Workspace& work, std::string_view name, WindowHandle owner);
bool deleteMatrixNamed(Workspace& work, std::string_view name, std::string& message);
bool deleteScalarNamed(Workspace& work, std::string_view name);

class ElementListDialog final : public DialogProcedure {
 public:
  explicit ElementListDialog(Workspace& work) : work_(work) {}
  void onInit(DialogControls& dialog) override;
  bool onCommand(DialogControls& dialog, int id, Notification notification) override;
  const std::string& selection() const { return selection_; }

 private:
  void deleteSelected(DialogControls& dialog);

  Workspace& work_;
  std::string selection_ = "  ";
};

// The three main-menu commands: opens dialog 1189 on the list listDialogCommand names.
int showElementList(Workspace& work, WindowHandle owner);

}  // namespace tarsil
