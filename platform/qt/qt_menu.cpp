/*
 * Builds a Qt menu bar from a resource menu. Top-level entries go on the bar, or on a second bar
 * in its top-right corner when marked right. Nested item lists recurse into submenus. Each
 * command's action calls onCommand with its id and is recorded in the actions multimap.
 */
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
  // Generic over the target, so both bars and menus take commands; the id is copied so the
  // connection outlives the item.
  const auto addCommand = [&](auto* into, const MenuItem& item) {
    QAction* action = into->addAction(toQString(item.text));
    const int id = item.id;
    QObject::connect(action, &QAction::triggered, bar, [onCommand, id] { onCommand(id); });
    actions.emplace(id, action);
  };
  // Held in a std::function so it can call itself for nested submenus.
  std::function<void(QMenu*, const std::vector<MenuItem>&)> fill =
      [&](QMenu* into, const std::vector<MenuItem>& items) {
        for (const auto& item : items) {
          if (item.separator) into->addSeparator();
          else if (!item.items.empty()) fill(into->addMenu(toQString(item.text)), item.items);
          else addCommand(into, item);
        }
      };
  // Entries marked to stand at the right end go into a bar of their own in the bar's corner.
  QMenuBar* right = nullptr;
  for (const auto& entry : menu.items) {
    QMenuBar* into = bar;
    if (entry.right) {
      // The corner bar is made at most once, parented to the bar.
      if (right == nullptr) {
        right = new QMenuBar(bar);
        bar->setCornerWidget(right, Qt::TopRightCorner);
      }
      into = right;
    }
    // A top-level separator is dropped, while one inside a submenu is kept.
    if (!entry.items.empty()) fill(into->addMenu(toQString(entry.text)), entry.items);
    else if (!entry.separator) addCommand(into, entry);
  }
}

}  // namespace tarsil
