#include "platform/message_box.h"

namespace tarsil {
namespace {

// Until a platform is installed messages go nowhere and questions are answered Cancel.
class SilentMessageService final : public MessageService {
 public:
  MessageAnswer showMessage(WindowHandle, std::string_view, std::string_view, MessageIcon,
                            MessageButtons) override {
    return MessageAnswer::kCancel;
  }
  void setCursor(CursorShape) override {}
  void beep() override {}
};

SilentMessageService silentService;
MessageService* currentService = &silentService;
long messagesShown = 0;

}  // namespace

MessageService& messageService() { return *currentService; }

void installMessageService(MessageService* service) {
  currentService = service != nullptr ? service : &silentService;
}

MessageAnswer showMessage(WindowHandle owner, std::string_view text, std::string_view caption,
                          MessageIcon icon, MessageButtons buttons) {
  ++messagesShown;
  return currentService->showMessage(owner, text, caption, icon, buttons);
}

void setCursor(CursorShape shape) { currentService->setCursor(shape); }

void beep() { currentService->beep(); }

long shownMessageCount() { return messagesShown; }

}  // namespace tarsil
