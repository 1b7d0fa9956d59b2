#include "platform/qt/offscreen_canvas.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "platform/qt/qt_canvas.h"

namespace tarsil {

struct OffscreenCanvas::Parts {
  std::unique_ptr<QApplication> application;
  QImage image;
  std::unique_ptr<QPainter> painter;
  std::unique_ptr<QtCanvas> canvas;
};

namespace {
int applicationArgc = 1;
char applicationName[] = "tarsil";
char* applicationArgv[] = {applicationName, nullptr};
}  // namespace

OffscreenCanvas::OffscreenCanvas(Size size, const ResourceSet& resources)
    : parts_(std::make_unique<Parts>()) {
  if (QCoreApplication::instance() == nullptr) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    parts_->application = std::make_unique<QApplication>(applicationArgc, applicationArgv);
  }
  parts_->image = QImage(size.width, size.height, QImage::Format_RGB32);
  parts_->image.fill(Qt::white);
  parts_->painter = std::make_unique<QPainter>(&parts_->image);
  parts_->canvas = std::make_unique<QtCanvas>(*parts_->painter, parts_->image, resources);
}

OffscreenCanvas::~OffscreenCanvas() {
  parts_->canvas.reset();
  parts_->painter.reset();
}

Canvas& OffscreenCanvas::canvas() { return *parts_->canvas; }

void OffscreenCanvas::clear() { parts_->painter->fillRect(parts_->image.rect(), Qt::white); }

bool OffscreenCanvas::savePng(const std::string& path) {
  parts_->painter->end();
  const bool saved = parts_->image.save(QString::fromStdString(path), "PNG");
  parts_->painter->begin(&parts_->image);
  return saved;
}

}  // namespace tarsil
