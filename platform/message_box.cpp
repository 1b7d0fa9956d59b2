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

namespace {

// Characters of a path shown whole, and of the start and the end shown of a longer one:
// about three lines of a box, the end longer since it holds the file's name.
constexpr std::size_t kWholePath = 160;
constexpr std::size_t kShownStart = 50;
constexpr std::size_t kShownEnd = 100;

bool continuesCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string shownPath(std::string_view path) {
  // Characters counted as UTF-8 lead bytes; the cuts fall between characters.
  std::size_t characters = 0;
  for (const char byte : path)
    if (!continuesCharacter(byte)) ++characters;
  if (characters <= kWholePath) return std::string(path);
  std::size_t startEnd = 0;
  for (std::size_t seen = 0; startEnd < path.size(); ++startEnd) {
    if (!continuesCharacter(path[startEnd]) && seen++ == kShownStart) break;
  }
  std::size_t endStart = path.size();
  for (std::size_t seen = 0; endStart > 0 && seen < kShownEnd;) {
    --endStart;
    if (!continuesCharacter(path[endStart])) ++seen;
  }
  return std::string(path.substr(0, startEnd)) + "…" + std::string(path.substr(endStart));
}

std::string withShownPath(std::string_view format, std::string_view path) {
  std::string text(format);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, shownPath(path));
  return text;
}

}  // namespace tarsil
