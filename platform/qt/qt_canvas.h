// Canvas on a QPainter: a widget, a dialog, a printed page or an image.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>

#include "platform/canvas.h"
#include "platform/resources.h"

namespace tarsil {

// The program's fixed-pitch and system fonts.
QFont fixedFont();
QFont systemFont();
// A bitmap of the resources by name, decoded once; a null image when there is none.
const QImage& resourceBitmap(const ResourceSet& resources, std::string_view name);
TextMetrics metricsOf(const QFont& font, QPaintDevice* device);

class QtCanvas final : public Canvas {
 public:
  // The painter must be active on `device` for the canvas's lifetime.
  QtCanvas(QPainter& painter, QPaintDevice& device, const ResourceSet& resources);

  void textOut(int x, int y, std::string_view text) override;
  TextMetrics textMetrics() const override;
  int textWidth(std::string_view text) const override;
  void setFont(FontKind font) override;
  void setTextColour(Colour colour) override { textColour_ = colour; }
  void setTextBackground(Colour colour) override { textBackground_ = colour; }
  void setTransparentText(bool transparent) override { transparent_ = transparent; }
  void moveTo(int x, int y) override { position_ = QPoint(x, y); }
  void lineTo(int x, int y) override;
  void rectangle(const Rect& rect) override;
  void ellipse(const Rect& rect) override;
  void fillRect(const Rect& rect, Colour colour) override;
  void setPen(const Pen& pen) override;
  void setBrush(const Brush& brush) override;
  void drawBitmap(std::string_view name, int x, int y) override;
  Size size() const override;
  int dotsPerInchX() const override;
  int dotsPerInchY() const override;

 private:
  QPainter& painter_;
  QPaintDevice& device_;
  const ResourceSet& resources_;
  Colour textColour_ = kBlack;
  Colour textBackground_ = kWhite;
  bool transparent_ = false;
  QPoint position_;
};

}  // namespace tarsil
