// Draws the start-up image "imagen" and the program's icon into resources/ as PNG files
// of 16 colours. A tool, run by hand when the pictures change:
//   QT_QPA_PLATFORM=offscreen tarsil_draw_images <resources folder>
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

namespace {

// The sixteen colours of the classic palette.
const QVector<QRgb> kPalette = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128),   qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),     qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255), qRgb(255, 255, 255)};

QColor colour(int index) { return QColor(kPalette[index]); }

QImage sixteenColours(const QImage& image) {
  return image.convertToFormat(QImage::Format_Indexed8, kPalette, Qt::ThresholdDither);
}

QImage drawSplash() {
  const int width = 640;
  const int height = 420;
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour(15));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);

  // Frame and title band.
  p.fillRect(0, 0, width, 96, colour(4));
  p.fillRect(0, 96, width, 4, colour(11));
  p.setPen(QPen(colour(4), 3));
  p.drawRect(1, 1, width - 3, height - 3);

  QFont title("DejaVu Serif", 44, QFont::Bold);
  title.setStyleStrategy(QFont::NoAntialias);
  p.setFont(title);
  p.setPen(colour(15));
  p.drawText(QRect(0, 6, width, 62), Qt::AlignCenter, "TARSIL");
  QFont subtitle("DejaVu Sans", 13);
  subtitle.setStyleStrategy(QFont::NoAntialias);
  p.setFont(subtitle);
  p.setPen(colour(11));
  p.drawText(QRect(0, 64, width, 26), Qt::AlignCenter,
             QString::fromUtf8("Banco de trabajo econométrico"));

  // A chart: a quarterly series, its fitted trend, and a band around it.
  const QRect plot(70, 130, 500, 220);
  p.setPen(QPen(colour(7), 1));
  for (int i = 1; i < 5; ++i) p.drawLine(plot.left(), plot.top() + i * plot.height() / 5,
                                        plot.right(), plot.top() + i * plot.height() / 5);
  for (int i = 1; i < 8; ++i) p.drawLine(plot.left() + i * plot.width() / 8, plot.top(),
                                        plot.left() + i * plot.width() / 8, plot.bottom());
  p.setPen(QPen(colour(0), 2));
  p.drawLine(plot.bottomLeft(), plot.bottomRight());
  p.drawLine(plot.bottomLeft(), plot.topLeft());

  const int points = 48;
  const auto trend = [&](double t) { return 40.0 + 120.0 * t; };
  const auto seriesAt = [&](int i) {
    const double t = static_cast<double>(i) / (points - 1);
    return trend(t) + 18.0 * std::sin(i * 1.5708) + 9.0 * std::sin(i * 0.7 + 1.0);
  };
  const auto at = [&](int i, double value) {
    return QPointF(plot.left() + 8 + i * (plot.width() - 16.0) / (points - 1),
                   plot.bottom() - value);
  };
  // Band of the fitted line.
  p.setPen(QPen(colour(6), 1, Qt::DashLine));
  p.drawLine(at(0, trend(0) + 30), at(points - 1, trend(1) + 30));
  p.drawLine(at(0, trend(0) - 30), at(points - 1, trend(1) - 30));
  p.setPen(QPen(colour(9), 2));
  p.drawLine(at(0, trend(0)), at(points - 1, trend(1)));
  QPainterPath path(at(0, seriesAt(0)));
  for (int i = 1; i < points; ++i) path.lineTo(at(i, seriesAt(i)));
  p.setPen(QPen(colour(4), 2));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  p.setBrush(colour(12));
  p.setPen(colour(4));
  for (int i = 0; i < points; i += 3) p.drawRect(QRectF(at(i, seriesAt(i)) - QPointF(2, 2), QSizeF(4, 4)));

  QFont small("DejaVu Sans Mono", 10);
  small.setStyleStrategy(QFont::NoAntialias);
  p.setFont(small);
  p.setPen(colour(8));
  p.drawText(QRect(plot.left(), plot.bottom() + 6, plot.width(), 18), Qt::AlignCenter,
             QString::fromUtf8("Y = β₀ + β₁·t + u      MC      R² = 0,93      DW = 1,87"));
  p.setPen(colour(0));
  p.drawText(QRect(0, height - 40, width, 20), Qt::AlignCenter,
             QString::fromUtf8("Series · Matrices · Estimación · Contrastes · Gráficos"));
  p.end();
  return sixteenColours(image);
}

QImage drawIcon() {
  QImage image(32, 32, QImage::Format_RGB32);
  image.fill(colour(15));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(0, 0, 32, 32, colour(4));
  p.fillRect(2, 2, 28, 28, colour(15));
  p.setPen(QPen(colour(0), 1));
  p.drawLine(5, 27, 28, 27);
  p.drawLine(5, 27, 5, 4);
  p.setPen(QPen(colour(9), 2));
  p.drawLine(7, 24, 27, 8);
  p.setPen(QPen(colour(4), 1));
  const int ys[] = {22, 20, 23, 15, 17, 12, 13, 7};
  for (int i = 0; i < 8; ++i) p.fillRect(7 + i * 3 - 1, ys[i] - 1, 3, 3, colour(4));
  p.end();
  return sixteenColours(image);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: tarsil_draw_images <resources folder>\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const bool saved = drawSplash().save(folder + "/imagen.png") && drawIcon().save(folder + "/icon.png");
  return saved ? 0 : 1;
}
