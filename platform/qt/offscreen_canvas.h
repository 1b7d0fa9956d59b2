// A picture in memory painted through a Canvas with Qt's painter, for benchmarks and for
// pictures made without a window. No Qt type shows here.
#pragma once

#include <memory>
#include <string>

#include "platform/canvas.h"
#include "platform/resources.h"

namespace tarsil {

class OffscreenCanvas {
 public:
  // Starts a Qt application on the offscreen platform when none runs yet.
  OffscreenCanvas(Size size, const ResourceSet& resources);
  ~OffscreenCanvas();
  OffscreenCanvas(const OffscreenCanvas&) = delete;
  OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

  Canvas& canvas();
  // Fills the picture with white again.
  void clear();
  // Writes the picture as a PNG file; false when it could not be written.
  bool savePng(const std::string& path);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace tarsil
