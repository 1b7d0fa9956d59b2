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

namespace tarsil {

// Sideways scrolling of a text window whose box of fixed-pitch lines may be wider than the
// window: the width of a window is the user's view, never a cut of its lines.
struct SidewaysScroll {
  int position = 0;  // whole characters scrolled off the left
  int range = 0;     // characters the box overhangs the window (the scroll bar's maximum)

  // The left edge of a box `boxWidth` pixels wide (its frame included) in a client area
  // `clientWidth` wide: `fittedLeft` while the box fits, else `margin` pixels in from the
  // window's edge less the characters scrolled. Keeps the position within the range.
  int boxLeft(int clientWidth, int boxWidth, int fittedLeft, int margin, int charWidth);
  // The position after a scroll bar action (a line is a character, a page eight).
  void scroll(ScrollAction action, int thumb);
  // Shows range and position on the window's horizontal bar.
  void show(Window& window) const;
};

// The smallest client area of a text window: the platform widens it to the width at which
// the window's whole menu bar shows.
inline constexpr Size kTextWindowMinimumClient{1, 80};

}  // namespace tarsil
