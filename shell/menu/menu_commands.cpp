#include "shell/menu/menu_commands.h"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/message_box.h"
#include "services.h"
#include "shell/editor/editor_window.h"
#include "shell/work_events.h"

namespace tarsil {
namespace {

// The commands of the analysis and data rows.
enum : int {
  kLeastSquares = 2004,
  kHistogram = 2007,
  kRestrictionTest = 2012,
  kTimeGraphs = 2013,
  kScatterGraphs = 2023,
  kForecast = 2036,
  kSampleDialog = 2038,
  kDescriptiveStatistics = 2039,
  kMatrixList = 2064,
  kSeriesList = 2065,
  kScalarList = 2066,
  kAsciiExport = 2071,
  kAsciiImport = 2072,
  kAutocorrelation = 2073,
  kRestrictedModel = 2075,
  kGoldfeldQuandt = 2078,
  kRankTest = 2079,
  kWhiteTest = 2080,
  kWeightedLeastSquares = 2081,
  kDurbinH = 2082,
  kWallis = 2083,
  kCurrentSample = 2085,
  kLastRegression = 2086,
  kNormalityTest = 2087,
  kPrintSelection = 2088,
  kAppendStatementFile = 2090,
  kSaveStatementFile = 2091,
  kOpenStatementFile = 2092,
  kPartialAutocorrelation = 2093,
  kSeriesTransformation = 2094,
};

constexpr int kOrdinaryMethod = 8;
constexpr int kRestrictedMethod = 9;
constexpr int kWeightedMethod = 13;

std::string workNameOf(const SeriesStore& store) {
  return std::string(store.workName, strnlen(store.workName, sizeof store.workName));
}

// Calls the handler, or shows "No ensamblada" when it is not in this build.
template <typename Handler, typename... Args>
void callOrNotAssembled(const Handler& handler, WindowHandle owner, Args&&... args) {
  if (handler) handler(std::forward<Args>(args)...);
  else showNotAssembled(owner);
}

// What tells a new work from the one before the data-type command: a cancelled command
// gives back the name, type and range and touches nothing else.
struct WorkIdentity {
  std::string workName;
  int dataType = 0;
  std::string rangeText;
  int labelsFlag = 0;
  int seriesCount = 0;
  int matrixCount = 0;
  int scalarCount = 0;
  int observationCount = 0;

  explicit WorkIdentity(const Workspace& work)
      : workName(workNameOf(work.seriesStore)),
        dataType(work.seriesStore.dataType),
        rangeText(work.seriesStore.rangeText,
                  strnlen(work.seriesStore.rangeText, sizeof work.seriesStore.rangeText)),
        labelsFlag(work.settings.observationLabelsFlag),
        seriesCount(work.seriesStore.seriesCount),
        matrixCount(work.matrixTable.count),
        scalarCount(work.scalarCount),
        observationCount(work.seriesStore.observationCount) {}
  bool operator==(const WorkIdentity&) const = default;
};

// The commands that read or write the work: every row of the table but the closing sequence
// (which commits on its own), the edit requests, the print of the selection and the
// statement files, which act on the statement text only.
bool readsOrWritesWork(int id) {
  switch (id) {
    case kCommandOpenWork:
    case kCommandSaveWork:
    case kCommandSaveWorkAs:
    case kCommandDataType:
    case kCommandSeriesEditor:
    case kCommandMatrixEditor:
    case kMatrixList:
    case kSeriesList:
    case kScalarList:
    case kCurrentSample:
    case kSampleDialog:
    case kCommandProcess:
    case kDurbinH:
    case kWallis:
    case kLeastSquares:
    case kWeightedLeastSquares:
    case kRestrictedModel:
    case kLastRegression:
    case kRestrictionTest:
    case kGoldfeldQuandt:
    case kWhiteTest:
    case kRankTest:
    case kAutocorrelation:
    case kPartialAutocorrelation:
    case kNormalityTest:
    case kDescriptiveStatistics:
    case kHistogram:
    case kForecast:
    case kTimeGraphs:
    case kScatterGraphs:
    case kSeriesTransformation:
    case kAsciiImport:
    case kAsciiExport:
      return true;
    default:
      return false;
  }
}

}  // namespace

int rejectIfNoWork(Workspace& work, WindowHandle owner) {
  if (work.seriesStore.dataType < kNoDataType) return 0;
  showMessage(owner, "Tipo de datos no válido", "Proceso cancelado", MessageIcon::kInformation,
              MessageButtons::kOk);
  return 1;
}

MenuCommands::MenuCommands(Workspace& work, MenuServices services)
    : work_(work), services_(std::move(services)) {}

void MenuCommands::install(ShellHooks& hooks) {
  editorAssembled_ = hooks.editorProcedure != nullptr;
  hooks.menuCommand = [this](int id) { return run(id); };
  hooks.saveWork = [this] { return saveWork(); };
  hooks.commitEditor = [](bool showRefusal) { return commitShownEditor(showRefusal); };
}

bool commitShownEditor(bool showRefusal) {
  SeriesMatrixEditor* editor = seriesMatrixEditor();
  return editor == nullptr || editor->commitShownCells(showRefusal);
}

WindowHandle MenuCommands::owner() const {
  const MainWindow* main = mainWindow();
  if (main != nullptr && main->window() != nullptr) return main->window()->handle();
  return work_.mainWindow;
}

void MenuCommands::recompute() {
  if (services_.recomputeSample) services_.recomputeSample(work_);
}

void MenuCommands::setTitle() {
  MainWindow* main = mainWindow();
  if (main == nullptr || main->window() == nullptr) return;
  main->window()->setCaption("Tarsil: " + workNameOf(work_.seriesStore));
}

void MenuCommands::copyEstimationSample() {
  WorkSettings& s = work_.settings;
  if (s.estimationSampleLast != 0) return;
  s.estimationSampleFirst = s.sampleFirst;
  s.estimationSampleLast = s.sampleLast;
}

bool MenuCommands::run(int id) {
  // The shown editor's grid is the work every command sees: what it shows (the entry box's
  // typed text included) is committed first, so a series typed or renamed there is saved,
  // counted, listed and estimated, and the other editor takes over a checked work. A code the
  // editor refuses stops the command with the editor's message, nothing else changed.
  if (readsOrWritesWork(id) && !commitShownEditor()) return true;
  const WorkGenerations before = work_.generations;
  const bool handled = runTableCommand(id);
  // A command that opened a work, built a new one or imported series: every window that shows
  // the work starts again from the first cell of what it now holds.
  announceWorkChanges(before, work_.generations);
  return handled;
}

bool MenuCommands::runTableCommand(int id) {
  const WindowHandle main = owner();
  WorkSettings& s = work_.settings;
  MenuServices& sv = services_;
  switch (id) {
    case kCommandOpenWork:
    case kCommandSaveWork:
    case kCommandSaveWorkAs:
      runWorkFileCommand(id);
      return true;
    case kCommandDataType:
      dataTypeCommand(main);
      return true;
    case kCommandSeriesEditor:
    case kCommandMatrixEditor:
      editorCommand(id, main);
      return true;
    case kMatrixList:
    case kSeriesList:
    case kScalarList:
      recompute();
      s.listDialogCommand = id;
      callOrNotAssembled(sv.showElementList, main, work_, main);
      return true;
    case kCurrentSample:
      recompute();
      callOrNotAssembled(sv.showCurrentSample, main, work_, main);
      return true;
    case kSampleDialog:
      callOrNotAssembled(sv.openSampleDialog, main, work_, main);
      return true;
    case kCommandProcess: {
      recompute();
      const EditControl* edit = statementEdit();
      const std::string selection = edit != nullptr ? edit->selectedText() : std::string();
      callOrNotAssembled(sv.runStatements, main, work_, main, 0, selection, s.sampleFirst,
                         s.sampleLast);
      return true;
    }
    case kDurbinH:
    case kWallis:
      callOrNotAssembled(sv.runStatements, main, work_, main, 1,
                         id == kDurbinH ? "CDU  " : "CWA  ", s.sampleFirst, s.sampleLast);
      return true;
    case kLeastSquares:
      recompute();
      copyEstimationSample();
      callOrNotAssembled(sv.openLeastSquaresDialog, main, work_, main, kOrdinaryMethod,
                         s.sampleFirst, s.sampleLast);
      return true;
    case kWeightedLeastSquares:
      recompute();
      copyEstimationSample();
      callOrNotAssembled(sv.openWeightedLeastSquaresDialog, main, work_, main, kWeightedMethod,
                         s.sampleFirst, s.sampleLast);
      return true;
    case kRestrictedModel:
      callOrNotAssembled(sv.openLeastSquaresDialog, main, work_, main, kRestrictedMethod,
                         s.sampleFirst, s.sampleLast);
      return true;
    case kLastRegression:
      recompute();
      callOrNotAssembled(sv.showLastRegressionDialog, main, work_, main);
      return true;
    case kRestrictionTest:
      callOrNotAssembled(sv.openRestrictionTest, main, work_, main);
      return true;
    case kGoldfeldQuandt:
      callOrNotAssembled(sv.openGoldfeldQuandtDialog, main, work_, main);
      return true;
    case kWhiteTest:
      callOrNotAssembled(sv.openWhiteTestDialog, main, work_, main);
      return true;
    case kRankTest:
      callOrNotAssembled(sv.openRankTestDialog, main, work_, main);
      return true;
    case kAutocorrelation:
    case kPartialAutocorrelation:
      recompute();
      callOrNotAssembled(sv.openAutocorrelationTest, main, work_, main, s.sampleFirst,
                         s.sampleLast, id);
      return true;
    case kNormalityTest:
      recompute();
      callOrNotAssembled(sv.openNormalityTest, main, work_, main, s.sampleFirst, s.sampleLast);
      return true;
    case kDescriptiveStatistics:
      recompute();
      callOrNotAssembled(sv.runDescriptiveStatistics, main, work_, main, s.sampleFirst,
                         s.sampleLast);
      return true;
    case kHistogram:
      recompute();
      callOrNotAssembled(sv.openHistogram, main, work_, main, s.sampleFirst, s.sampleLast);
      return true;
    case kForecast:
      callOrNotAssembled(sv.onForecastCommand, main, work_, main);
      return true;
    case kTimeGraphs:
    case kScatterGraphs:
    case kSeriesTransformation: {
      recompute();
      const int kind = id == kTimeGraphs ? 0 : id == kScatterGraphs ? 1 : 3;
      callOrNotAssembled(sv.showSeriesDialog, main, work_, main, s.sampleFirst, s.sampleLast,
                         kind);
      return true;
    }
    case kAsciiImport:
    case kAsciiExport:
      recompute();
      if (!sv.runAsciiTransfer) {
        showNotAssembled(main);
        return true;
      }
      sv.runAsciiTransfer(work_, main, id == kAsciiImport ? 0 : 1, s.sampleFirst, s.sampleLast);
      // The import changed the series: the editor's grid shows them.
      if (id == kAsciiImport && sv.fillSeriesGrid) sv.fillSeriesGrid(work_, main);
      return true;
    case kPrintSelection: {
      // Nothing selected: the whole text is selected, so the user sees what goes to print.
      EditControl* edit = statementEdit();
      std::string text = edit != nullptr ? edit->selectedText() : std::string();
      if (text.empty() && edit != nullptr) {
        edit->setSelection(0, -1);
        text = edit->selectedText();
      }
      callOrNotAssembled(sv.printEditSelection, main, work_, main, text);
      return true;
    }
    case kAppendStatementFile:
    case kSaveStatementFile:
    case kOpenStatementFile:
      callOrNotAssembled(sv.runStatementFileCommand, main, work_, main, id);
      return true;
    default:
      return false;
  }
}

void MenuCommands::dataTypeCommand(WindowHandle main) {
  const WorkIdentity before(work_);
  callOrNotAssembled(services_.onDataTypeCommand, main, work_, main);
  // A new work was built: it came from no file, so its first save asks for one even when
  // its name is that of the file last opened or saved.
  if (!(WorkIdentity(work_) == before)) work_.settings.lastWorkFileName = kNoWorkFileName;
  setTitle();
}

void MenuCommands::editorCommand(int id, WindowHandle main) {
  if (id == kCommandSeriesEditor) recompute();
  if (rejectIfNoWork(work_, main) != 0) return;
  MainWindow* shell = mainWindow();
  if (!editorAssembled_ || shell == nullptr || shell->editorWindow() == nullptr) {
    showNotAssembled(main);
    return;
  }
  Window& editor = *shell->editorWindow();
  // A matrix typed and not stored is asked about before the series editor takes its place.
  SeriesMatrixEditor* matrixEditor = seriesMatrixEditor();
  if (id == kCommandSeriesEditor && editor.isVisible() && matrixEditor != nullptr &&
      !matrixEditor->settleTypedMatrix())
    return;
  work_.settings.editorMode = id == kCommandSeriesEditor ? 0 : 1;
  shell->showStatementText(false);
  editor.show(true);
  editor.showMaximised();
  editor.setFocus();
  editor.setCaption(id == kCommandSeriesEditor ? "Editor de series" : "Editor de matrices");
  shell->editorShown();
}

int MenuCommands::runWorkFileCommand(int id) {
  SeriesStore& store = work_.seriesStore;
  WorkSettings& s = work_.settings;
  const WindowHandle main = owner();

  // A save as that wrote nothing (cancelled, refused or failed) leaves the recorded name as it
  // was, as the work keeps its name: nothing names a file that was not saved.
  const std::string recorded = s.lastWorkFileName;
  if (id == kCommandSaveWork) {
    const std::string name = workNameOf(store);
    // A work under the proposed name has never been given a file of its own.
    if (name == kProposedNewWorkName) return runWorkFileCommand(kCommandSaveWorkAs);
    if (name != s.lastWorkFileName) {
      const int written = runWorkFileCommand(kCommandSaveWorkAs);
      s.lastWorkFileName = written == 1 ? workNameOf(store) : recorded;
      return written;
    }
  } else if (id == kCommandSaveWorkAs) {
    s.lastWorkFileName = workNameOf(store);
  }

  // Whose each series is: the reader of an opened work says so for its series (by their
  // names), while a work no file replaced keeps its own record of the engine's results.
  std::vector<std::string> engineOutputs;
  if (id == kCommandOpenWork) {
    engineOutputs = work_.engineOutputSeries;
    forgetLastRegression(work_);
    if (services_.resetLeastSquaresMemory) services_.resetLeastSquaresMemory();
  }
  // The work-file library always receives a work with a data type.
  if (store.dataType >= kNoDataType) {
    store.dataType = kUndated;
    s.observationLabelsFlag = 0;
    if (services_.initNewWork) services_.initNewWork(work_, main);
  }
  recompute();
  int result = 0;
  if (services_.masfichabrir) result = services_.masfichabrir(work_, main, id);
  else showNotAssembled(main);
  // Only a file actually read names the file the next save may write to without asking.
  if (id == kCommandOpenWork && result == 1) s.lastWorkFileName = workNameOf(store);
  if (id == kCommandSaveWorkAs && result != 1) s.lastWorkFileName = recorded;
  if (id == kCommandOpenWork && result != 1) work_.engineOutputSeries = std::move(engineOutputs);
  recompute();
  if (services_.clearSampleBounds) services_.clearSampleBounds(work_);
  setTitle();
  return result;
}

}  // namespace tarsil
