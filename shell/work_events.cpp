/*
 * Keeps one process-wide list of listeners, each with an id from a counter that starts at 1 and
 * increases with each registration. announceWorkChanges compares the generations before and after
 * a command and tells the listeners of at most one change: the whole work when its generation
 * moved, otherwise the series.
 */
#include "shell/work_events.h"

#include <utility>
#include <vector>

namespace tarsil {
namespace {

struct Listener {
  int id;
  WorkChangeListener listener;
};

std::vector<Listener>& listeners() {
  static std::vector<Listener> all;
  return all;
}

void announce(WorkChange change) {
  // A listener may end listening while it is told: the list is walked by copy.
  const std::vector<Listener> now = listeners();
  for (const Listener& l : now) l.listener(change);
}

}  // namespace

int listenToWorkChanges(WorkChangeListener listener) {
  static int next = 0;
  listeners().push_back({++next, std::move(listener)});
  return next;
}

void stopListeningToWorkChanges(int listener) {
  std::erase_if(listeners(), [listener](const Listener& l) { return l.id == listener; });
}

void announceWorkChanges(const WorkGenerations& before, const WorkGenerations& after) {
  if (after.work != before.work) announce(WorkChange::kWork);
  else if (after.series != before.series) announce(WorkChange::kSeries);
}

}  // namespace tarsil
