// Drawing surface of a window, a dialog or a printed page, in device pixels (y grows down).
#pragma once

#include <cstdint>
#include <string_view>

namespace tarsil {

struct Colour {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kWhite{255, 255, 255};
inline constexpr Colour kLightGrey{192, 192, 192};

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// Left and top inclusive, right and bottom exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class PenStyle { kSolid, kDot, kDash, kDashDot, kNone };

struct Pen {
  Colour colour = kBlack;
  int width = 1;
  PenStyle style = PenStyle::kSolid;
  friend bool operator==(const Pen&, const Pen&) = default;
};

struct Brush {
  Colour colour = kWhite;
  bool hollow = false;  // shapes are outlined only
  friend bool operator==(const Brush&, const Brush&) = default;
};

// The fixed-pitch font is the default of every canvas; the system font is proportional.
enum class FontKind { kFixed, kSystem };

struct TextMetrics {
  int height = 0;            // ascent + descent
  int ascent = 0;
  int externalLeading = 0;   // extra space the font asks between lines
  int averageCharWidth = 0;  // of the current font (every character for the fixed one)
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  // Text: (x, y) is the top left corner of the text's cell.
  virtual void textOut(int x, int y, std::string_view text) = 0;
  virtual TextMetrics textMetrics() const = 0;
  virtual int textWidth(std::string_view text) const = 0;
  virtual void setFont(FontKind font) = 0;
  virtual void setTextColour(Colour colour) = 0;
  virtual void setTextBackground(Colour colour) = 0;
  // Transparent: text leaves what is under it; opaque: its cell is filled first.
  virtual void setTransparentText(bool transparent) = 0;

  // Lines with the current pen from the current position.
  virtual void moveTo(int x, int y) = 0;
  virtual void lineTo(int x, int y) = 0;
  void line(int x1, int y1, int x2, int y2) {
    moveTo(x1, y1);
    lineTo(x2, y2);
  }
  // Outlined with the pen and filled with the brush.
  virtual void rectangle(const Rect& rect) = 0;
  virtual void ellipse(const Rect& rect) = 0;
  // Filled with a colour, no outline.
  virtual void fillRect(const Rect& rect, Colour colour) = 0;
  virtual void setPen(const Pen& pen) = 0;
  virtual void setBrush(const Brush& brush) = 0;

  // A bitmap of the resources by name ("imagen"), at its own size.
  virtual void drawBitmap(std::string_view name, int x, int y) = 0;

  // The drawable area in device pixels and the resolution in dots per inch.
  virtual Size size() const = 0;
  virtual int dotsPerInchX() const = 0;
  virtual int dotsPerInchY() const = 0;
};

}  // namespace tarsil
