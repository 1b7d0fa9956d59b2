// A printed page that could not be started: a painter draws on it until its next page change,
// and nothing comes out.
#pragma once

#include <algorithm>
#include <string_view>

#include "platform/canvas.h"

namespace tarsil {

// Keeps the measures of the page before it, so that the painter's layout goes on.
class LostPage final : public Canvas {
 public:
  explicit LostPage(const Canvas& like)
      : metrics_(like.textMetrics()), size_(like.size()), dpiX_(like.dotsPerInchX()),
        dpiY_(like.dotsPerInchY()), charWidth_(std::max(1, metrics_.averageCharWidth)) {}
  void textOut(int, int, std::string_view) override {}
  TextMetrics textMetrics() const override { return metrics_; }
  int textWidth(std::string_view text) const override {
    // Characters are UTF-8 code points: every byte but a continuation byte starts one.
    const auto characters = std::count_if(text.begin(), text.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    return static_cast<int>(characters) * charWidth_;
  }
  void setFont(FontKind) override {}
  void setTextColour(Colour) override {}
  void setTextBackground(Colour) override {}
  void setTransparentText(bool) override {}
  void moveTo(int, int) override {}
  void lineTo(int, int) override {}
  void rectangle(const Rect&) override {}
  void ellipse(const Rect&) override {}
  void fillRect(const Rect&, Colour) override {}
  void setPen(const Pen&) override {}
  void setBrush(const Brush&) override {}
  void drawBitmap(std::string_view, int, int) override {}
  Size size() const override { return size_; }
  int dotsPerInchX() const override { return dpiX_; }
  int dotsPerInchY() const override { return dpiY_; }

 private:
  TextMetrics metrics_;
  Size size_;
  int dpiX_;
  int dpiY_;
  int charWidth_;
};

}  // namespace tarsil
