// The series editor shown while the work is saved, replaced or the program ends: what its grid
// shows is what is saved and what the closing question counts; a code it refuses stops the
// command with the editor's own message.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KOVRAD44/work_file_library.h"
#include "estimation/analysis/descriptive_statistics.h"
#include "estimation/dialogs/least_squares_dialog.h"
#include "reports/graphs.h"
#include "shell/editor/editor_services.h"
#include "shell/editor/editor_window.h"
#include "tests/menu/menu_fixture.h"
#include "tests/workfiles/work_fixture.h"

namespace tarsil::testing {
namespace {

constexpr int kSeriesCodeCell = 17;  // the first column's code cell
constexpr int kSeriesListCommand = 2065;  // Datos > Relación de series

// The program's shell with the real editor and the linked services.
struct EditorShell {
  HeadlessPlatform platform;
  std::unique_ptr<Workspace> owned = std::make_unique<Workspace>();
  Workspace& work = *owned;
  SeriesMatrixEditor editor{work};
  MenuCommands menu;
  std::unique_ptr<MainWindow> main;

  explicit EditorShell(MenuServices services = linkedMenuServices())
      : menu(work, std::move(services)) {
    ShellHooks hooks;
    hooks.editorProcedure = &editor;
    hooks.splashMilliseconds = 0;
    menu.install(hooks);
    main = std::make_unique<MainWindow>(work, hooks);
    EXPECT_TRUE(main->create());
    initWorkSession(work);
  }

  // Datos > Tipo de datos: an annual work 1990-1999 of that name.
  void newWork(const char* name) {
    platform.onDialog(1111, [name](HeadlessDialog& d) {
      d.type(101, name);
      d.press(4002);
      d.press(kIdOk);
    });
    platform.onDialog(1124, [](HeadlessDialog& d) {
      d.type(104, "1990");
      d.type(105, "1999");
      d.press(kIdOk);
    });
    main->dispatchCommand(kCommandDataType);
    ASSERT_EQ(work.seriesStore.dataType, kAnnual);
  }
  void run(const std::string& statements) {
    main->statementEdit()->setText(statements);
    main->statementEdit()->setSelection(0, -1);
    main->dispatchCommand(kCommandProcess);
  }
  Window& editorWindow() { return *main->editorWindow(); }
  void key(Key k) { editor.onKeyDown(editorWindow(), k, {}); }
  // Typed into the current cell and committed with Enter, as the user types.
  void enter(std::string_view text) {
    for (const char c : text) editor.onChar(editorWindow(), static_cast<unsigned char>(c));
    key(Key::kReturn);
  }
  // Typed into the current cell, without Return: the text stays in the entry box.
  void type(std::string_view text) {
    for (const char c : text) editor.onChar(editorWindow(), static_cast<unsigned char>(c));
  }
  void click(int cell) {
    editor.onMouseDown(editorWindow(), MouseButton::kLeft,
                       {editor.cellPlace(cell).left + 2, editor.cellPlace(cell).top + 2});
  }
  // A code and its values typed down the data column given (1 the first).
  void typeSeries(int column, std::string_view code, const std::vector<std::string>& values) {
    for (int i = 1; i < column; ++i) key(Key::kTab);
    enter(code);
    for (const auto& v : values) enter(v);
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const auto& m : platform.messages) texts.push_back(m.text);
    return texts;
  }
};

// The series of a saved work file, by code: its values over the first observations.
std::vector<double> savedValues(const std::string& path, const char* code, int count) {
  auto read = makeWork();
  if (readWorkFile(*read, path, kNoWindow) != 1) return {};
  const int j = findSeries(*read, code);
  if (j < 0) return {};
  std::vector<double> values;
  for (int t = 0; t < count; ++t)
    values.push_back(read->seriesStore.presence[t][j] == 1 ? read->seriesStore.values[t][j] : -1);
  return values;
}

// The counted series as a command finds them: "CODE=v0,v1" for each, "." for a missing value.
std::string countedSeries(const Workspace& work) {
  const SeriesStore& store = work.seriesStore;
  std::string text;
  for (int j = 0; j < store.seriesCount; ++j) {
    std::string code(store.seriesNames[j], strnlen(store.seriesNames[j], kNameLength));
    code.erase(code.find_last_not_of(' ') + 1);
    if (!text.empty()) text += ' ';
    text += code + '=';
    for (int t = 0; t < 2; ++t) {
      char value[32] = ".";
      if (store.presence[t][j] == 1) std::snprintf(value, sizeof value, "%g", store.values[t][j]);
      text += (t == 0 ? "" : ",");
      text += value;
    }
  }
  return text;
}

// Replaces a command's handler with one that notes its name and the counted series.
template <typename... Args>
void watch(std::function<int(Workspace&, Args...)>& handler, const char* name,
           std::vector<std::string>& seen) {
  handler = [name, &seen](Workspace& work, Args...) {
    seen.push_back(std::string(name) + " " + countedSeries(work));
    return 0;
  };
}

void watchEveryHandler(MenuServices& s, std::vector<std::string>& seen) {
  watch(s.onDataTypeCommand, "dataType", seen);
  watch(s.openSampleDialog, "sampleDialog", seen);
  watch(s.showCurrentSample, "currentSample", seen);
  watch(s.showElementList, "elementList", seen);
  watch(s.runAsciiTransfer, "ascii", seen);
  watch(s.masfichabrir, "workFile", seen);
  watch(s.runStatements, "statements", seen);
  watch(s.openLeastSquaresDialog, "leastSquares", seen);
  watch(s.openWeightedLeastSquaresDialog, "weighted", seen);
  watch(s.showLastRegressionDialog, "lastRegression", seen);
  watch(s.onForecastCommand, "forecast", seen);
  watch(s.openAutocorrelationTest, "autocorrelation", seen);
  watch(s.openGoldfeldQuandtDialog, "goldfeldQuandt", seen);
  watch(s.openRankTestDialog, "ranks", seen);
  watch(s.openWhiteTestDialog, "white", seen);
  watch(s.openNormalityTest, "normality", seen);
  watch(s.openRestrictionTest, "restriction", seen);
  watch(s.runDescriptiveStatistics, "statistics", seen);
  watch(s.openHistogram, "histogram", seen);
  watch(s.showSeriesDialog, "seriesDialog", seen);
}

// What the user leaves in the series editor of a work holding Y = 1 and X1 = 2, and what
// every command then finds; no expectation means the editor refuses a code.
struct GridCase {
  const char* name;
  std::function<void(EditorShell&)> edit;
  const char* counted;     // the series the command finds, or nullptr: refused
  const char* entryAfter;  // the entry box's text after the command, blanks dropped
};

// A series typed in the third column beyond the two counted ones: Guardar and Guardar como
// write it, while the editor stays shown with the grid as it was.
TEST(EditorCommit, SaveWritesTheSeriesTypedInTheShownEditor) {
  for (const int command : {kCommandSaveWork, kCommandSaveWorkAs}) {
    SCOPED_TRACE(command);
    TemporaryFolder folder;
    EditorShell s;
    s.newWork("NUEVAS");
    s.run("SER Y = 1\nSER X1 = 2");
    ASSERT_EQ(s.work.seriesStore.seriesCount, 2);
    s.main->dispatchCommand(kCommandSeriesEditor);
    ASSERT_TRUE(s.editorWindow().isVisible());
    s.typeSeries(3, "nueva", {"5", "6", "7"});
    const std::string file = folder.file("NUEVAS.TR2");
    s.platform.queueFileName(file);
    s.main->dispatchCommand(command);
    EXPECT_TRUE(s.messages().empty());
    EXPECT_EQ(s.work.seriesStore.seriesCount, 3);
    EXPECT_EQ(savedValues(file, "NUEVA", 4), (std::vector<double>{5, 6, 7, -1}));
    EXPECT_EQ(savedValues(file, "Y", 1), std::vector<double>{1});
    EXPECT_TRUE(s.editorWindow().isVisible());
    EXPECT_EQ(s.editor.cellText(3 * kSeriesCodeCell).substr(0, 5), "NUEVA");
  }
}

// A new work whose only series was typed in the editor: Salir asks, Cancel keeps the program
// and the editor, Yes saves the series and ends.
TEST(EditorCommit, ClosingAsksForTheSeriesTypedInTheShownEditor) {
  TemporaryFolder folder;
  EditorShell s;
  s.newWork("SOLO");
  s.main->dispatchCommand(kCommandSeriesEditor);
  s.typeSeries(1, "X", {"1.5", "2.5", "3.5"});
  s.platform.queueAnswer(MessageAnswer::kCancel);
  s.main->dispatchCommand(kCommandExit);
  EXPECT_EQ(s.messages(), std::vector<std::string>{"¿Desea guardar su trabajo?"});
  EXPECT_FALSE(s.main->ending());
  EXPECT_TRUE(s.editorWindow().isVisible());

  const std::string file = folder.file("SOLO.TR2");
  s.platform.queueAnswer(MessageAnswer::kYes);
  s.platform.queueFileName(file);
  EXPECT_TRUE(s.main->closingSequence());  // the close box
  EXPECT_TRUE(s.main->ending());
  EXPECT_EQ(savedValues(file, "X", 3), (std::vector<double>{1.5, 2.5, 3.5}));
}

// A code the name rule refuses: the matrix editor, every save command, the open and a new
// work show the editor's own message and do nothing more; nothing is written and the title
// stays. (The closing sequence asks its question first: below.)
TEST(EditorCommit, ARefusedCodeStopsTheCommandWithTheEditorsMessage) {
  TemporaryFolder folder;
  EditorShell s;
  s.newWork("MALOS");
  s.run("SER Y = 1");
  s.main->dispatchCommand(kCommandSeriesEditor);
  s.typeSeries(2, "51", {"4"});
  const std::string file = folder.file("MALOS.TR2");
  const std::size_t dialogsBefore = s.platform.dialogIds().size();
  for (const int command : {kCommandMatrixEditor, kCommandSaveWork, kCommandSaveWorkAs,
                            kCommandOpenWork, kCommandDataType}) {
    SCOPED_TRACE(command);
    s.platform.messages.clear();
    s.main->dispatchCommand(command);
    ASSERT_EQ(s.messages().size(), 1u);
    EXPECT_EQ(s.messages()[0].rfind("Primer caracter código no válido", 0), 0u) << s.messages()[0];
    EXPECT_EQ(s.platform.messages[0].caption, "Proceso cancelado");
    EXPECT_TRUE(s.platform.fileDialogs.empty());
    EXPECT_EQ(s.platform.dialogIds().size(), dialogsBefore);
    EXPECT_FALSE(s.main->ending());
    EXPECT_TRUE(s.editorWindow().isVisible());
    EXPECT_EQ(s.work.settings.editorMode, 0);
    EXPECT_EQ(s.main->window()->caption(), "Tarsil: MALOS");
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  // The code mended, the save writes both series.
  s.platform.messages.clear();
  s.editor.onMouseDown(s.editorWindow(), MouseButton::kLeft,
                       {s.editor.cellPlace(2 * kSeriesCodeCell).left + 2,
                        s.editor.cellPlace(2 * kSeriesCodeCell).top + 2});
  s.enter("Z51");
  s.platform.queueFileName(file);
  s.main->dispatchCommand(kCommandSaveWork);
  EXPECT_TRUE(s.messages().empty());
  EXPECT_EQ(savedValues(file, "Z51", 1), std::vector<double>{4});
}

// A code typed in lower case beside a series of that name is refused by the first commit, so
// the work never holds two series of one name: Guardar como says "Códigos repetidos" with
// the grid on the new code, nothing is written and no title changes; mended, the save writes
// both.
TEST(EditorCommit, ACodeBesideASeriesOfItsNameIsRefusedAtOnce) {
  TemporaryFolder folder;
  EditorShell s;
  s.newWork("DOBLE");
  s.run("SER Y = 1\nSER X1 = 2");
  s.main->dispatchCommand(kCommandSeriesEditor);
  s.typeSeries(3, "y", {"5", "6"});
  const std::string file = folder.file("DOBLE.TR2");
  for (const int command : {kCommandSaveWorkAs, kCommandSaveWork, kSeriesListCommand}) {
    SCOPED_TRACE(command);
    s.platform.messages.clear();
    s.main->dispatchCommand(command);
    EXPECT_EQ(s.messages(), std::vector<std::string>{"Códigos repetidos : Y"});
    EXPECT_TRUE(s.platform.fileDialogs.empty());
    EXPECT_EQ(s.editor.currentCell(), 3 * kSeriesCodeCell);
    EXPECT_EQ(s.editor.focusedCell(), 3 * kSeriesCodeCell);
    EXPECT_EQ(s.work.seriesStore.seriesCount, 2);
    EXPECT_EQ(s.main->window()->caption(), "Tarsil: DOBLE");
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  // Leaving the editor is refused the same way.
  s.platform.messages.clear();
  s.editor.onCommand(s.editorWindow(), kEditorExit);
  EXPECT_EQ(s.messages(), std::vector<std::string>{"Códigos repetidos : Y"});
  EXPECT_TRUE(s.editorWindow().isVisible());

  s.platform.messages.clear();
  s.enter("y2");  // over the selected code
  s.platform.queueFileName(file);
  s.main->dispatchCommand(kCommandSaveWork);
  EXPECT_TRUE(s.messages().empty());
  EXPECT_EQ(savedValues(file, "Y", 2), (std::vector<double>{1, 1}));
  EXPECT_EQ(savedValues(file, "Y2", 3), (std::vector<double>{5, 6, -1}));
}

// A statement finds a series by its stored, upper-cased name: "ser y" writes Y.
TEST(EditorCommit, AStatementFindsTheSeriesOfItsName) {
  EditorShell s;
  s.newWork("ROADS");
  s.run("SER Y = 1\nser y = 3");
  ASSERT_EQ(s.work.seriesStore.seriesCount, 1);
  EXPECT_EQ(countedSeries(s.work), "Y=3,3");
}

// With a refused code in the grid, the close box and Salir ask the closing question first:
// No ends the program without the editor's edits, Cancelar stays, Sí commits and, refused,
// shows the refusal with the grid on the code and the program open.
TEST(EditorCommit, ClosingWithARefusedCodeAsksFirst) {
  struct Answer {
    MessageAnswer answer;
    bool ends;
    bool refusalShown;
  };
  const Answer answers[] = {{MessageAnswer::kNo, true, false},
                            {MessageAnswer::kCancel, false, false},
                            {MessageAnswer::kYes, false, true}};
  const struct {
    const char* code;
    const char* refusal;
  } codes[] = {{"51ES", "Primer caracter código no válido51ES"}, {"y", "Códigos repetidos : Y"}};
  for (const auto& code : codes) {
    for (const Answer& a : answers) {
      for (const bool closeBox : {true, false}) {
        SCOPED_TRACE(std::string(code.code) + " " + std::to_string(static_cast<int>(a.answer)) +
                     (closeBox ? " close box" : " Salir"));
        TemporaryFolder folder;
        EditorShell s;
        s.newWork("SALIDA");
        s.run("SER Y = 1");
        s.main->dispatchCommand(kCommandSeriesEditor);
        s.typeSeries(2, code.code, {"4"});
        s.click(kSeriesCodeCell + 1);  // the user moved on
        s.platform.messages.clear();
        s.platform.queueAnswer(a.answer);
        if (closeBox) EXPECT_EQ(s.main->closingSequence(), a.ends);
        else s.main->dispatchCommand(kCommandExit);
        std::vector<std::string> expected{"¿Desea guardar su trabajo?"};
        if (a.refusalShown) expected.push_back(code.refusal);
        EXPECT_EQ(s.messages(), expected);
        EXPECT_EQ(s.platform.messages[0].caption, "Aviso");
        EXPECT_EQ(s.main->ending(), a.ends);
        EXPECT_TRUE(s.platform.fileDialogs.empty());
        if (a.ends) continue;
        EXPECT_TRUE(s.editorWindow().isVisible());
        if (a.refusalShown) {
          EXPECT_EQ(s.platform.messages[1].caption, "Proceso cancelado");
          EXPECT_EQ(s.editor.currentCell(), 2 * kSeriesCodeCell);
          EXPECT_EQ(s.editor.focusedCell(), 2 * kSeriesCodeCell);
        }
      }
    }
  }
}

// The matrix editor shown: its typed name is taken, not required, and the save goes on.
TEST(EditorCommit, TheMatrixEditorLetsTheSaveGoOn) {
  TemporaryFolder folder;
  EditorShell s;
  s.newWork("MATRIZ");
  s.run("SER Y = 1");
  s.main->dispatchCommand(kCommandMatrixEditor);
  ASSERT_EQ(s.editor.currentCell(), kNameBoxCell);
  s.type("m1");  // a name left in the entry box, not required
  const std::string file = folder.file("MATRIZ.TR2");
  s.platform.queueFileName(file);
  s.main->dispatchCommand(kCommandSaveWork);
  EXPECT_TRUE(s.messages().empty());
  EXPECT_EQ(savedValues(file, "Y", 1), std::vector<double>{1});
  EXPECT_TRUE(s.editorWindow().isVisible());
  EXPECT_EQ(std::string(s.work.workingMatrix.name).substr(0, 3), "m1 ");
  EXPECT_EQ(s.work.matrixTable.count, 0);  // the working matrix is not stored
}

// Typed without Return and never entered: Guardar writes it, and Salir's save after it too.
TEST(EditorCommit, TextLeftInTheEntryBoxIsSavedAndTheBoxShowsTheCell) {
  TemporaryFolder folder;
  EditorShell s;
  s.newWork("TECLEO");
  s.run("SER Y = 1");
  s.main->dispatchCommand(kCommandSeriesEditor);
  s.key(Key::kDown);
  s.enter("11");
  s.type("22");
  const std::string file = folder.file("TECLEO.TR2");
  s.platform.queueFileName(file);
  s.main->dispatchCommand(kCommandSaveWork);
  EXPECT_TRUE(s.messages().empty());
  EXPECT_EQ(savedValues(file, "Y", 3), (std::vector<double>{11, 22, 1}));
  EXPECT_EQ(s.editor.entryText().substr(0, 20), "       22.0000000000");
  EXPECT_EQ(s.editor.focus(), SeriesMatrixEditor::Focus::kCell);
  EXPECT_EQ(s.editor.currentCell(), kSeriesCodeCell + 2);

  // Typed again without Return; Salir → Sí saves it before the program ends.
  s.type("33");
  s.platform.queueAnswer(MessageAnswer::kYes);
  s.platform.queueFileName(file);
  s.main->dispatchCommand(kCommandExit);
  EXPECT_TRUE(s.main->ending());
  EXPECT_EQ(savedValues(file, "Y", 3), (std::vector<double>{11, 33, 1}));
}

std::string listedSeries;  // what the editor's Imprimir found

// The editor's own Imprimir lists, and its Salir keeps, what was typed without Return.
TEST(EditorCommit, TheEditorsOwnCommandsTakeTheTypedTextToo) {
  EditorShell s;
  s.newWork("PROPIOS");
  s.run("SER Y = 1");
  s.main->dispatchCommand(kCommandSeriesEditor);
  s.key(Key::kDown);
  s.enter("11");
  s.type("22");
  const EditorServices saved = editorServices();
  editorServices().showSeriesDialog = [](Workspace& work, WindowHandle, int, int, int) {
    listedSeries = countedSeries(work);
    return 0;
  };
  s.editor.onCommand(s.editorWindow(), kEditorPrint);
  editorServices() = saved;
  EXPECT_EQ(listedSeries, "Y=11,22");

  // Imprimir put the grid back at its first cell: Down is the first observation.
  s.key(Key::kDown);
  s.type("33");
  s.editor.onCommand(s.editorWindow(), kEditorExit);
  EXPECT_FALSE(s.editorWindow().isVisible());
  EXPECT_EQ(countedSeries(s.work), "Y=33,22");
  EXPECT_TRUE(s.messages().empty());
}

// The analysis dialogs offer the new and renamed series and estimate with them.
TEST(EditorCommit, AnalysisDialogsOfferAndTakeWhatTheGridShows) {
  EditorShell s;
  s.newWork("ANALISIS");
  s.run("SER Y = RND\nSER X1 = RND");
  s.main->dispatchCommand(kCommandSeriesEditor);
  s.click(2 * kSeriesCodeCell);
  s.enter("ingreso");
  s.click(3 * kSeriesCodeCell);
  s.enter("nueva");
  for (const char* v : {"3", "1", "4", "1", "5", "9", "2", "6", "5"}) s.enter(v);
  s.type("8");
  const auto offers = [](const HeadlessDialog& d) {
    std::vector<std::string> codes;
    for (std::string item : d.items(kSeriesList)) {
      item.erase(item.find_last_not_of(' ') + 1);
      codes.push_back(item);
    }
    return codes;
  };
  std::vector<std::string> expected{"Y", "INGRESO", "NUEVA"};
  std::vector<std::string> offered;
  s.platform.onDialog(kDescriptiveSelectionDialog, [&](HeadlessDialog& d) {
    offered = offers(d);
    d.press(kIdCancel);
  });
  s.main->dispatchCommand(2039);
  EXPECT_EQ(offered, expected);

  offered.clear();
  s.platform.onDialog(kTimeSelectionDialog, [&](HeadlessDialog& d) {
    offered = offers(d);
    d.press(kIdCancel);
  });
  s.main->dispatchCommand(2013);
  EXPECT_EQ(offered, expected);
  EXPECT_TRUE(s.messages().empty());

  offered.clear();
  s.platform.onDialog(kOrdinaryDialog, [&](HeadlessDialog& d) {
    offered = offers(d);
    d.type(kEquationEdit, "Y 1 NUEVA ingreso");
    d.press(kIdOk);
    d.press(kIdCancel);
  });
  s.main->dispatchCommand(2004);
  expected.push_back("1");  // the constant
  EXPECT_EQ(offered, expected);
  // Estimated: the report's question, and no refusal.
  EXPECT_EQ(s.messages(), std::vector<std::string>{"¿Desea ver la regresion?"});
  EXPECT_EQ(s.work.lastRegression.regressionExists, 1);
}

const GridCase kGridCases[] = {
    {"ValueTypedWithoutReturn",
     [](EditorShell& s) {
       s.key(Key::kDown);
       s.enter("11");
       s.type("22");
     },
     "Y=11,22 X1=2,2", "22.0000000000"},
    {"NewColumnLastValueWithoutReturn",
     [](EditorShell& s) {
       s.typeSeries(3, "nueva", {"5"});
       s.type("6");
     },
     "Y=1,1 X1=2,2 NUEVA=5,6", "6.0000000000"},
    {"CodeRenamedWithoutReturn",
     [](EditorShell& s) {
       s.key(Key::kTab);
       s.type("ingreso");
     },
     "Y=1,1 INGRESO=2,2", "INGRESO"},
    {"CodeRenamed",
     [](EditorShell& s) {
       s.key(Key::kTab);
       s.enter("ingreso");
     },
     "Y=1,1 INGRESO=2,2", nullptr},
    {"RefusedCode", [](EditorShell& s) { s.typeSeries(3, "51", {"4"}); }, nullptr, nullptr},
    {"RefusedCodeWithoutReturn",
     [](EditorShell& s) {
       s.key(Key::kTab);
       s.key(Key::kTab);
       s.type("2");
     },
     nullptr, nullptr},
};

struct CommandCase {
  int id;
  const char* handler;  // nullptr: the editor commands, which call none
};

const CommandCase kCommands[] = {
    {kCommandSaveWork, "workFile"},     {kCommandSaveWorkAs, "workFile"},
    {kCommandOpenWork, "workFile"},     {kCommandDataType, "dataType"},
    {2004, "leastSquares"},             {2081, "weighted"},
    {2075, "leastSquares"},             {2086, "lastRegression"},
    {2012, "restriction"},              {2078, "goldfeldQuandt"},
    {2080, "white"},                    {2079, "ranks"},
    {2082, "statements"},               {2083, "statements"},
    {2073, "autocorrelation"},          {2093, "autocorrelation"},
    {2087, "normality"},                {2039, "statistics"},
    {2007, "histogram"},                {2036, "forecast"},
    {2013, "seriesDialog"},             {2023, "seriesDialog"},
    {2094, "seriesDialog"},             {2071, "ascii"},
    {2072, "ascii"},                    {2064, "elementList"},
    {2065, "elementList"},              {2066, "elementList"},
    {2085, "currentSample"},            {2038, "sampleDialog"},
    {kCommandMatrixEditor, nullptr},    {kCommandSeriesEditor, nullptr},
};

// Every command that reads or writes the work finds what the series editor shows: the text
// still in the entry box, a new column, a renamed code. A refused code stops each command with
// the editor's message before anything runs; no name, title or editor changes.
TEST(EditorCommit, EveryCommandFindsWhatTheGridShows) {
  for (const GridCase& g : kGridCases) {
    for (const CommandCase& c : kCommands) {
      SCOPED_TRACE(std::string(g.name) + " " + std::to_string(c.id));
      EditorShell s;
      s.newWork("TABLA");
      s.run("SER Y = 1\nSER X1 = 2");
      s.main->dispatchCommand(kCommandSeriesEditor);
      ASSERT_TRUE(s.editorWindow().isVisible());
      g.edit(s);
      std::vector<std::string> seen;
      watchEveryHandler(s.menu.services(), seen);
      s.platform.messages.clear();
      const std::string title = s.main->window()->caption();
      const std::string lastName = s.work.settings.lastWorkFileName;
      s.main->dispatchCommand(c.id);
      EXPECT_TRUE(s.editorWindow().isVisible());
      if (g.counted == nullptr) {
        ASSERT_EQ(s.messages().size(), 1u);
        EXPECT_EQ(s.messages()[0].rfind("Primer caracter código no válido", 0), 0u)
            << s.messages()[0];
        EXPECT_EQ(s.platform.messages[0].caption, "Proceso cancelado");
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(s.main->window()->caption(), title);
        EXPECT_EQ(s.work.settings.lastWorkFileName, lastName);
        EXPECT_EQ(workName(s.work), "TABLA");
        EXPECT_EQ(s.work.settings.editorMode, 0);
        EXPECT_EQ(s.editorWindow().caption(), "Editor de series");
        continue;
      }
      EXPECT_TRUE(s.messages().empty());
      if (c.handler != nullptr) {
        EXPECT_EQ(seen, std::vector<std::string>{std::string(c.handler) + " " + g.counted});
      } else {
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(countedSeries(s.work), g.counted);
        EXPECT_EQ(s.work.settings.editorMode, c.id == kCommandMatrixEditor ? 1 : 0);
      }
      if (g.entryAfter != nullptr && c.handler != nullptr) {
        std::string entry = s.editor.entryText();
        entry.erase(0, entry.find_first_not_of(' '));
        entry.erase(entry.find_last_not_of(' ') + 1);
        EXPECT_EQ(entry, g.entryAfter);
      }
    }
  }
}

}  // namespace
}  // namespace tarsil::testing
