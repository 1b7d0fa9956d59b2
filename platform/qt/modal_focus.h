// Gives the keyboard focus back when a modal dialog, box or window ends.
#pragma once

#include <QPointer>
#include <QWidget>

namespace tarsil {

// Remembers, when a modal window opens, the window that was active and the widget that had
// the focus in it; when the modal window ends (this object is destroyed), that window is
// activated again and the widget gets the focus back. Without this a dialog that closes
// together with the dialog under it leaves no window with the keyboard until a click.
class ModalFocus {
 public:
  // `owner` is the modal window's owner; without one, the window active now.
  explicit ModalFocus(QWidget* owner);
  ~ModalFocus();
  ModalFocus(const ModalFocus&) = delete;
  ModalFocus& operator=(const ModalFocus&) = delete;

 private:
  QPointer<QWidget> window_;
  QPointer<QWidget> focus_;
};

}  // namespace tarsil
