#include "platform/qt/modal_focus.h"

#include <QApplication>

namespace tarsil {

ModalFocus::ModalFocus(QWidget* owner) {
  QWidget* window = owner != nullptr ? owner->window() : QApplication::activeWindow();
  window_ = window;
  QWidget* focus = QApplication::focusWidget();
  if (focus != nullptr && window != nullptr && focus->window() == window) focus_ = focus;
  else if (window != nullptr) focus_ = window->focusWidget();
}

ModalFocus::~ModalFocus() {
  if (!window_ || !window_->isVisible()) return;
  // Another modal window still open above the owner keeps the keyboard.
  if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != window_)
    return;
  window_->activateWindow();
  if (focus_ && focus_->window() == window_ && focus_->isVisible())
    focus_->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace tarsil
