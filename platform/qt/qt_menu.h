// Fills a Qt menu bar from a menu of the resources.
#pragma once

#include <QMenuBar>
#include <functional>
#include <map>

#include "platform/resources.h"

namespace tarsil {

// Adds the menu's entries to `bar`; each command item calls `onCommand` with its id and is
// recorded in `actions` (several items may share an id).
void fillMenuBar(QMenuBar* bar, const Menu& menu, const std::function<void(int)>& onCommand,
                 std::multimap<int, QAction*>& actions);

}  // namespace tarsil
