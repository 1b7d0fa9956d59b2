// The dialogs of the heteroscedasticity tests: 1161 Goldfeld-Quandt, 1163 ranks and 1164 White.
// Each composes its test's statement from the fields and runs it, staying open for a further
// test; the statement runner can be replaced to see what a dialog composes.
#pragma once

#include <functional>
#include <string_view>

#include "platform/dialog.h"
#include "workspace.h"

namespace tarsil {

inline constexpr int kGoldfeldQuandtDialog = 1161;
inline constexpr int kGoldfeldQuandtHelpPage = 1162;
inline constexpr int kRankTestDialog = 1163;
inline constexpr int kWhiteTestDialog = 1164;

// Control ids of the three dialogs.
inline constexpr int kSeriesList = 3007;
inline constexpr int kOrderingEdit = 246;
inline constexpr int kDenominatorFirstEdit = 247;
inline constexpr int kDenominatorLastEdit = 248;
inline constexpr int kNumeratorFirstEdit = 249;
inline constexpr int kNumeratorLastEdit = 250;
inline constexpr int kShowRegressionsBox = 1020;
inline constexpr int kCrossProductsBox = 1021;
inline constexpr int kHelpCommand = 2046;

// runStatements' signature: (work, owner, handed in, text, first, last).
using StatementRunner =
    std::function<int(Workspace&, WindowHandle, int, std::string_view, int, int)>;

class GoldfeldQuandtDialogProcedure final : public DialogProcedure {
 public:
  explicit GoldfeldQuandtDialogProcedure(Workspace& work, StatementRunner runner = {});
  void onInit(DialogControls& dialog) override;
  bool onCommand(DialogControls& dialog, int id, Notification notification) override;

 private:
  void runTest(DialogControls& dialog);
  Workspace& work_;
  StatementRunner runner_;
};

class WhiteTestDialogProcedure final : public DialogProcedure {
 public:
  explicit WhiteTestDialogProcedure(Workspace& work, StatementRunner runner = {});
  void onInit(DialogControls& dialog) override;
  bool onCommand(DialogControls& dialog, int id, Notification notification) override;

 private:
  Workspace& work_;
  StatementRunner runner_;
};

class RankTestDialogProcedure final : public DialogProcedure {
 public:
  explicit RankTestDialogProcedure(Workspace& work, StatementRunner runner = {});
  void onInit(DialogControls& dialog) override;
  bool onCommand(DialogControls& dialog, int id, Notification notification) override;

 private:
  Workspace& work_;
  StatementRunner runner_;
};

// Fills a list box with the work's series names, in store order.
void fillSeriesNames(const Workspace& work, DialogControls& dialog, int listId);

}  // namespace tarsil
