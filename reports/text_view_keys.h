// How the report, table and listing windows scroll from the keyboard: as a text view does.
#pragma once

#include <functional>
#include <optional>

#include "platform/window.h"

namespace tarsil {

// The first line shown after `key` in a view of the lines 0 to `lastLine` that shows line
// `position` first; `shownFrom(p)` is how many lines the view shows when it starts at line p.
// Up and Down move one line, PgUp and PgDn a screenful, Home to the first line and End to
// the screen that ends with the last line; Down and PgDn stop there too. nullopt: the key
// does not scroll.
std::optional<int> keyScrollPosition(Key key, int position, int lastLine,
                                     const std::function<int(int from)>& shownFrom);

// The first line of the screen that ends with line `lastLine`: a view made larger after
// scrolling down starts there at the latest, so that it stays filled to its foot.
int lastScreenTop(int lastLine, const std::function<int(int from)>& shownFrom);

}  // namespace tarsil
