// The one place where the windows that show the work hear that it was replaced: a command that
// opened a work file, built a new work or imported series announces it here, and every window
// listening starts again from the new work's first cell.
#pragma once

#include <functional>

#include "workspace.h"

namespace tarsil {

enum class WorkChange {
  kWork,    // the whole work: a new work built, a work file read
  kSeries,  // its series: an import replaced or added series; matrices and scalars stay
};

using WorkChangeListener = std::function<void(WorkChange)>;

// A window listens from its creation; the returned number ends it.
int listenToWorkChanges(WorkChangeListener listener);
void stopListeningToWorkChanges(int listener);

// Tells every listening window what changed, the whole work first.
void announceWorkChanges(const WorkGenerations& before, const WorkGenerations& after);

}  // namespace tarsil
