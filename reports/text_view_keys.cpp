#include "reports/text_view_keys.h"

#include <algorithm>

namespace tarsil {

int lastScreenTop(int lastLine, const std::function<int(int from)>& shownFrom) {
  lastLine = std::max(0, lastLine);
  int top = lastLine;
  while (top > 0 && (top - 1) + shownFrom(top - 1) > lastLine) --top;
  return top;
}

std::optional<int> keyScrollPosition(Key key, int position, int lastLine,
                                     const std::function<int(int from)>& shownFrom) {
  lastLine = std::max(0, lastLine);
  // The first line of the screen that shows the last line at its foot: no key scrolls
  // further down (the scroll bar may, and then Down and PgDn stay where they are).
  const int lastTop = lastScreenTop(lastLine, shownFrom);
  const int bottom = std::max(position, lastTop);
  const int page = std::max(1, shownFrom(position));
  switch (key) {
    case Key::kUp: return std::max(0, position - 1);
    case Key::kDown: return std::min(position + 1, bottom);
    case Key::kPageUp: return std::max(0, position - page);
    case Key::kPageDown: return std::min(position + page, bottom);
    case Key::kHome: return 0;
    case Key::kEnd: return lastTop;
    default: return std::nullopt;
  }
}

}  // namespace tarsil

namespace tarsil {

int SidewaysScroll::boxLeft(int clientWidth, int boxWidth, int fittedLeft, int margin,
                            int charWidth) {
  charWidth = std::max(1, charWidth);
  const int overhang = boxWidth + 2 * margin - clientWidth;
  range = overhang > 0 ? (overhang + charWidth - 1) / charWidth : 0;
  position = std::clamp(position, 0, range);
  if (range == 0) return fittedLeft;
  return margin - position * charWidth;
}

void SidewaysScroll::scroll(ScrollAction action, int thumb) {
  switch (action) {
    case ScrollAction::kLineUp: position -= 1; break;
    case ScrollAction::kLineDown: position += 1; break;
    case ScrollAction::kPageUp: position -= 8; break;
    case ScrollAction::kPageDown: position += 8; break;
    case ScrollAction::kTop: position = 0; break;
    case ScrollAction::kBottom: position = range; break;
    case ScrollAction::kThumbTrack:
    case ScrollAction::kThumbPosition: position = thumb; break;
    default: break;
  }
  position = std::clamp(position, 0, range);
}

void SidewaysScroll::show(Window& window) const {
  window.setScrollRange(ScrollBar::kHorizontal, 0, range);
  window.setScrollPosition(ScrollBar::kHorizontal, position);
}

}  // namespace tarsil
