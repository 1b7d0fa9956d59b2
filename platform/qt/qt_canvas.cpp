#include "platform/qt/qt_canvas.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <map>
#include <string>

#include "resources/embedded.h"

namespace tarsil {
namespace {

QColor toQColor(Colour colour) { return QColor(colour.red, colour.green, colour.blue); }

QString toQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The resolution a screen pixel stands for.
constexpr int kScreenDotsPerInch = 96;

Qt::PenStyle toQtStyle(PenStyle style) {
  switch (style) {
    case PenStyle::kSolid: return Qt::SolidLine;
    case PenStyle::kDot: return Qt::DotLine;
    case PenStyle::kDash: return Qt::DashLine;
    case PenStyle::kDashDot: return Qt::DashDotLine;
    case PenStyle::kNone: return Qt::NoPen;
  }
  return Qt::SolidLine;
}

}  // namespace

QFont fixedFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::TypeWriter);
  return font;
}

QFont systemFont() { return QApplication::font(); }

const QImage& resourceBitmap(const ResourceSet& resources, std::string_view name) {
  static std::map<std::string, QImage, std::less<>> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    QImage image;
    const auto bitmap = resources.bitmaps().find(name);
    if (bitmap != resources.bitmaps().end()) {
      const auto bytes = embeddedFile(bitmap->second.file);
      image.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
    }
    it = cache.emplace(std::string(name), std::move(image)).first;
  }
  return it->second;
}

TextMetrics metricsOf(const QFont& font, QPaintDevice* device) {
  const QFontMetrics metrics = device != nullptr ? QFontMetrics(font, device) : QFontMetrics(font);
  return {metrics.height(), metrics.ascent(), metrics.leading() > 0 ? metrics.leading() : 0,
          metrics.averageCharWidth()};
}

QtCanvas::QtCanvas(QPainter& painter, QPaintDevice& device, const ResourceSet& resources)
    : painter_(painter), device_(device), resources_(resources) {
  painter_.setFont(QFont(fixedFont(), &device_));
  painter_.setPen(QPen(Qt::black, 0));
  painter_.setBrush(Qt::white);
}

void QtCanvas::textOut(int x, int y, std::string_view text) {
  const QString string = toQString(text);
  const QFontMetrics metrics = painter_.fontMetrics();
  if (!transparent_)
    painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(string), metrics.height()),
                      toQColor(textBackground_));
  const QPen pen = painter_.pen();
  painter_.setPen(toQColor(textColour_));
  painter_.drawText(x, y + metrics.ascent(), string);
  painter_.setPen(pen);
}

TextMetrics QtCanvas::textMetrics() const { return metricsOf(painter_.font(), &device_); }

int QtCanvas::textWidth(std::string_view text) const {
  return painter_.fontMetrics().horizontalAdvance(toQString(text));
}

void QtCanvas::setFont(FontKind font) {
  painter_.setFont(QFont(font == FontKind::kFixed ? fixedFont() : systemFont(), &device_));
}

void QtCanvas::lineTo(int x, int y) {
  const QPoint to(x, y);
  painter_.drawLine(position_, to);
  position_ = to;
}

void QtCanvas::rectangle(const Rect& rect) {
  // The rectangle covers left..right-1 and top..bottom-1, its outline included.
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return;
  if (painter_.pen().style() == Qt::NoPen)
    painter_.fillRect(QRect(rect.left, rect.top, width, height), painter_.brush());
  else
    painter_.drawRect(QRect(rect.left, rect.top, width - 1, height - 1));
}

void QtCanvas::ellipse(const Rect& rect) {
  painter_.drawEllipse(QRect(rect.left, rect.top, rect.right - rect.left - 1,
                             rect.bottom - rect.top - 1));
}

void QtCanvas::fillRect(const Rect& rect, Colour colour) {
  painter_.fillRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
                    toQColor(colour));
}

void QtCanvas::setPen(const Pen& pen) {
  QPen qpen(toQColor(pen.colour));
  qpen.setStyle(toQtStyle(pen.style));
  qpen.setWidth(pen.width <= 1 ? 0 : pen.width);  // 0: one device pixel
  qpen.setCapStyle(Qt::FlatCap);
  // A pattern counts device pixels: on a printer's fine pixels its dots and gaps would run
  // together into what looks like a solid line. They keep the length they have on a screen.
  const int scale = device_.logicalDpiX() / kScreenDotsPerInch;
  if (scale > 1 && pen.style != PenStyle::kSolid && pen.style != PenStyle::kNone) {
    QList<qreal> pattern = qpen.dashPattern();
    for (qreal& part : pattern) part *= scale;
    qpen.setDashPattern(pattern);
  }
  painter_.setPen(qpen);
}

void QtCanvas::setBrush(const Brush& brush) {
  painter_.setBrush(brush.hollow ? QBrush(Qt::NoBrush) : QBrush(toQColor(brush.colour)));
}

void QtCanvas::drawBitmap(std::string_view name, int x, int y) {
  const QImage& image = resourceBitmap(resources_, name);
  if (!image.isNull()) painter_.drawImage(QPoint(x, y), image);
}

Size QtCanvas::size() const { return {device_.width(), device_.height()}; }

int QtCanvas::dotsPerInchX() const { return device_.logicalDpiX(); }

int QtCanvas::dotsPerInchY() const { return device_.logicalDpiY(); }

}  // namespace tarsil
