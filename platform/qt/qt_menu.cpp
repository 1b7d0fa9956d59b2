#include "platform/qt/qt_menu.h"

#include <QAction>
#include <QMenu>

namespace tarsil {
namespace {

QString toQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void fillMenuBar(QMenuBar* bar, const Menu& menu, const std::function<void(int)>& onCommand,
                 std::multimap<int, QAction*>& actions) {
  const auto addCommand = [&](auto* into, const MenuItem& item) {
    QAction* action = into->addAction(toQString(item.text));
    const int id = item.id;
    QObject::connect(action, &QAction::triggered, bar, [onCommand, id] { onCommand(id); });
    actions.emplace(id, action);
  };
  std::function<void(QMenu*, const std::vector<MenuItem>&)> fill =
      [&](QMenu* into, const std::vector<MenuItem>& items) {
        for (const auto& item : items) {
          if (item.separator) into->addSeparator();
          else if (!item.items.empty()) fill(into->addMenu(toQString(item.text)), item.items);
          else addCommand(into, item);
        }
      };
  for (const auto& entry : menu.items) {
    if (!entry.items.empty()) fill(bar->addMenu(toQString(entry.text)), entry.items);
    else if (!entry.separator) addCommand(bar, entry);
  }
}

}  // namespace tarsil
