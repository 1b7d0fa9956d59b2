// A main window on the headless platform with the command table installed, and handlers that
// record how they were called.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "shell/app/main_window.h"
#include "shell/menu/menu_commands.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace tarsil::testing {

// What recomputeSample leaves, so that a handler's arguments tell whether it ran first.
inline constexpr int kRecomputedFirst = 11;
inline constexpr int kRecomputedLast = 22;
// The sample left by an earlier recomputation.
inline constexpr int kEarlierFirst = 3;
inline constexpr int kEarlierLast = 4;

inline void setWorkName(Workspace& work, const std::string& name) {
  std::memset(work.seriesStore.workName, 0, sizeof work.seriesStore.workName);
  std::strncpy(work.seriesStore.workName, name.c_str(), sizeof work.seriesStore.workName - 1);
}

inline std::string workName(const Workspace& work) {
  return std::string(work.seriesStore.workName,
                     strnlen(work.seriesStore.workName, sizeof work.seriesStore.workName));
}

// Every handler records its call as "name(arguments)".
inline MenuServices recordingServices(std::vector<std::string>& calls) {
  MenuServices s;
  auto text = [](auto... values) {
    std::string out;
    ((out += (out.empty() ? "" : ","), out += std::to_string(values)), ...);
    return out;
  };
  auto call = [&calls](std::string name, std::string args = {}) {
    calls.push_back(name + "(" + args + ")");
  };
  s.onDataTypeCommand = [call](Workspace&, WindowHandle) { return call("onDataTypeCommand"), 1; };
  s.openSampleDialog = [call](Workspace&, WindowHandle) { return call("openSampleDialog"), 0; };
  s.showCurrentSample = [call](Workspace&, WindowHandle) { return call("showCurrentSample"), 0; };
  s.recomputeSample = [call](Workspace& work) {
    work.settings.sampleFirst = kRecomputedFirst;
    work.settings.sampleLast = kRecomputedLast;
    return call("recomputeSample"), 0;
  };
  s.clearSampleBounds = [call](Workspace&) { return call("clearSampleBounds"), 0; };
  s.initNewWork = [call](Workspace&, WindowHandle) { return call("initNewWork"), 0; };
  s.fillSeriesGrid = [call](Workspace&, WindowHandle) { return call("fillSeriesGrid"), 0; };
  s.showElementList = [call, text](Workspace& work, WindowHandle) {
    return call("showElementList", text(work.settings.listDialogCommand)), 0;
  };
  s.runAsciiTransfer = [call, text](Workspace&, WindowHandle, int direction, int first, int last) {
    return call("runAsciiTransfer", text(direction, first, last)), 0;
  };
  s.masfichabrir = [call, text](Workspace&, WindowHandle, int command) {
    return call("masfichabrir", text(command)), 0;
  };
  s.runStatements = [call, text](Workspace&, WindowHandle, int handedIn, std::string_view statement,
                                 int first, int last) {
    return call("runStatements", text(handedIn) + ",\"" + std::string(statement) + "\"," +
                                     text(first, last)),
           0;
  };
  s.printEditSelection = [call](Workspace&, WindowHandle, std::string_view statement) {
    return call("printEditSelection", "\"" + std::string(statement) + "\""), 0;
  };
  s.runStatementFileCommand = [call, text](Workspace&, WindowHandle, int command) {
    return call("runStatementFileCommand", text(command)), 0;
  };
  s.resetLeastSquaresMemory = [call] { return call("resetLeastSquaresMemory"), 0; };
  s.openLeastSquaresDialog = [call, text](Workspace&, WindowHandle, int method, int first,
                                          int last) {
    return call("openLeastSquaresDialog", text(method, first, last)), 0;
  };
  s.openWeightedLeastSquaresDialog = [call, text](Workspace&, WindowHandle, int method, int first,
                                                  int last) {
    return call("openWeightedLeastSquaresDialog", text(method, first, last)), 0;
  };
  s.showLastRegressionDialog = [call](Workspace&, WindowHandle) {
    return call("showLastRegressionDialog"), 0;
  };
  s.onForecastCommand = [call](Workspace&, WindowHandle) { return call("onForecastCommand"), 0; };
  s.openAutocorrelationTest = [call, text](Workspace&, WindowHandle, int first, int last, int id) {
    return call("openAutocorrelationTest", text(first, last, id)), 0;
  };
  s.openGoldfeldQuandtDialog = [call](Workspace&, WindowHandle) {
    return call("openGoldfeldQuandtDialog"), 0;
  };
  s.openRankTestDialog = [call](Workspace&, WindowHandle) { return call("openRankTestDialog"), 0; };
  s.openWhiteTestDialog = [call](Workspace&, WindowHandle) {
    return call("openWhiteTestDialog"), 0;
  };
  s.openNormalityTest = [call, text](Workspace&, WindowHandle, int first, int last) {
    return call("openNormalityTest", text(first, last)), 0;
  };
  s.openRestrictionTest = [call](Workspace&, WindowHandle) {
    return call("openRestrictionTest"), 0;
  };
  s.runDescriptiveStatistics = [call, text](Workspace&, WindowHandle, int first, int last) {
    return call("runDescriptiveStatistics", text(first, last)), 0;
  };
  s.openHistogram = [call, text](Workspace&, WindowHandle, int first, int last) {
    return call("openHistogram", text(first, last)), 0;
  };
  s.showSeriesDialog = [call, text](Workspace&, WindowHandle, int first, int last, int kind) {
    return call("showSeriesDialog", text(first, last, kind)), 0;
  };
  return s;
}

// The program's shell on the headless platform: main window, statement edit, command table.
struct MenuShell {
  HeadlessPlatform platform;
  std::unique_ptr<Workspace> owned = std::make_unique<Workspace>();
  Workspace& work = *owned;
  MenuCommands menu;
  std::unique_ptr<MainWindow> main;

  explicit MenuShell(MenuServices services = linkedMenuServices(),
                     WindowProcedure* editor = nullptr)
      : menu(work, std::move(services)) {
    ShellHooks hooks;
    hooks.editorProcedure = editor;
    hooks.splashMilliseconds = 0;
    menu.install(hooks);
    main = std::make_unique<MainWindow>(work, hooks);
    created = main->create();
    initWorkSession(work);
  }

  bool created = false;
  std::string title() const { return main->window()->caption(); }
  EditControl& edit() const { return *main->statementEdit(); }
  std::vector<std::string> messageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : platform.messages) texts.push_back(m.text);
    return texts;
  }
};

}  // namespace tarsil::testing
