// Printing on the default printer.
#pragma once

#include <string_view>

#include "platform/canvas.h"

namespace tarsil {

// An open device on the default printer; destroying it releases the device (and aborts a
// document still open). The calls return false on failure, as the spooler reports it.
class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  virtual bool startDocument(std::string_view name) = 0;
  virtual bool startPage() = 0;
  virtual bool endPage() = 0;
  virtual bool endDocument() = 0;
  virtual void abortDocument() = 0;
  // Valid between startPage and endPage; the same code paints a window and a page.
  virtual Canvas& canvas() = 0;
  // The printable page in device pixels and the resolution in dots per inch.
  virtual Size pageSize() const = 0;
  virtual int dotsPerInchX() const = 0;
  virtual int dotsPerInchY() const = 0;
};

}  // namespace tarsil
