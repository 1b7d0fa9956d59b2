// The open, save and save-as commands with their question and file dialogs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "KOVRAD44/work_file_library.h"
#include "tests/workfiles/work_fixture.h"

namespace tarsil {
namespace {

using testing::addMatrix;
using testing::addSeries;
using testing::fileBytes;
using testing::makeWork;
using testing::setValue;
using testing::TemporaryFolder;
using testing::writeBytes;

class WorkFileCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    work = makeWork();
    work->seriesStore.dataType = kUndated;
    varini3(*work, kNoWindow);
    // A cancelled save-as forgets the file of earlier tests.
    platform.queueFileName(std::nullopt);
    masfichabrir(*work, kNoWindow, kCommandSaveWorkAs);
    platform.fileDialogs.clear();
  }

  int run(int command) { return masfichabrir(*work, kNoWindow, command); }

  HeadlessPlatform platform;
  TemporaryFolder folder;
  std::unique_ptr<Workspace> work;
};

TEST_F(WorkFileCommands, SaveAsOffersTheWorkFileKindAndRemembersTheFile) {
  int x = addSeries(*work, "X");
  setValue(*work, 0, x, 2.0);
  std::string path = folder.file("PRIMERO.TR2");
  platform.queueFileName(path);
  EXPECT_EQ(run(kCommandSaveWorkAs), 1);
  ASSERT_EQ(platform.fileDialogs.size(), 1u);
  const FileDialogRecord& dialog = platform.fileDialogs[0];
  EXPECT_TRUE(dialog.save);
  EXPECT_TRUE(dialog.request.confirmOverwrite);
  EXPECT_EQ(dialog.request.proposedName, "*.tr2");
  EXPECT_EQ(dialog.request.defaultExtension, "tr2");
  ASSERT_EQ(dialog.request.filters.size(), 3u);
  EXPECT_EQ(dialog.request.filters[0].description, "Archivos de trabajo (*.TR2)");
  EXPECT_EQ(dialog.request.filters[0].pattern, "*.tr2");
  EXPECT_EQ(dialog.request.filters[1].description, "Archivos ASCII (*.ASC)");
  EXPECT_EQ(dialog.request.filters[2].pattern, "*.*");
  EXPECT_STREQ(work->seriesStore.workName, "PRIMERO");

  // The next save writes there without a dialog; the next open starts at that file.
  setValue(*work, 1, x, 3.0);
  EXPECT_EQ(run(kCommandSaveWork), 1);
  EXPECT_EQ(platform.fileDialogs.size(), 1u);
  platform.queueAnswer(MessageAnswer::kCancel);
  EXPECT_EQ(run(kCommandOpenWork), 0);
  platform.queueAnswer(MessageAnswer::kOk);
  platform.queueFileName(std::nullopt);
  EXPECT_EQ(run(kCommandOpenWork), 0);
  ASSERT_EQ(platform.fileDialogs.size(), 2u);
  EXPECT_FALSE(platform.fileDialogs[1].save);
  EXPECT_FALSE(platform.fileDialogs[1].request.askCreate);  // an open never creates its file
  EXPECT_EQ(platform.fileDialogs[1].request.proposedName, path);

  auto back = makeWork();
  ASSERT_EQ(openWorkFile(*back, path, kNoWindow), 1);
  EXPECT_EQ(back->seriesStore.values[1][0], 3.0);
}

TEST_F(WorkFileCommands, OpeningAsksOnlyWhenTheWorkHoldsSeries) {
  std::string path = folder.file("OTRO.TR2");
  auto other = makeWork();
  other->seriesStore.dataType = kAnnual;
  std::strcpy(other->seriesStore.rangeText, "1990#1999");
  varini3(*other, kNoWindow);
  setValue(*other, 0, addSeries(*other, "Z"), 8.0);
  ASSERT_EQ(writeWorkFile(*other, path, kNoWindow), 1);

  addMatrix(*work, "A", 1, 1);  // matrices only: no question
  platform.queueFileName(path);
  EXPECT_EQ(run(kCommandOpenWork), 1);
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_STREQ(work->seriesStore.workName, "OTRO");
  EXPECT_EQ(work->matrixTable.count, 0);
  EXPECT_EQ(work->seriesStore.observationCount, 10);  // the labels were rebuilt
  EXPECT_STREQ(work->seriesStore.rangeText, "1990#1999");
  // A save now writes to the opened file without a dialog.
  setValue(*work, 1, 0, 9.0);
  EXPECT_EQ(run(kCommandSaveWork), 1);
  EXPECT_EQ(platform.fileDialogs.size(), 1u);
  ASSERT_EQ(openWorkFile(*other, path, kNoWindow), 1);
  EXPECT_EQ(other->seriesStore.values[1][0], 9.0);

  // Now it holds a series: the question comes, and Cancel ends the command.
  platform.queueAnswer(MessageAnswer::kCancel);
  EXPECT_EQ(run(kCommandOpenWork), 0);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text,
            "Existe un trabajo en curso.\t\nSus datos se perderán.\t\n¿Continuar?");
  EXPECT_EQ(platform.messages[0].caption, "Acceso a ficheros");
  EXPECT_EQ(platform.messages[0].buttons, MessageButtons::kOkCancel);
  EXPECT_EQ(platform.fileDialogs.size(), 1u);
}

TEST_F(WorkFileCommands, AFailedOpenKeepsTheWorkAndTheFileItCameFrom) {
  std::string mine = folder.file("MIO.TR2");
  int x = addSeries(*work, "X");
  setValue(*work, 0, x, 1.0);
  platform.queueFileName(mine);
  ASSERT_EQ(run(kCommandSaveWorkAs), 1);
  int countBefore = work->seriesStore.observationCount;

  std::string broken = folder.file("ROTO.TR2");
  writeBytes(broken, std::vector<unsigned char>(41, 's'));
  platform.queueAnswer(MessageAnswer::kOk);
  platform.queueFileName(broken);
  EXPECT_EQ(run(kCommandOpenWork), 0);
  EXPECT_EQ(platform.messages.back().text, "Error de lectura");
  EXPECT_EQ(work->seriesStore.seriesCount, 1);
  EXPECT_EQ(work->seriesStore.observationCount, countBefore);

  // A save still goes to the work's own file, never to the one that failed.
  EXPECT_EQ(run(kCommandSaveWork), 1);
  EXPECT_EQ(fileBytes(broken).size(), 41u);
  EXPECT_STREQ(work->seriesStore.workName, "MIO");
}

// A work that holds two series of one name (as an older build could leave it) is not saved:
// the save says so, naming the series, before a file is chosen or touched; the work keeps its
// name and the file its old contents.
TEST_F(WorkFileCommands, TwoSeriesOfOneNameAreNamedAndNothingIsSaved) {
  addSeries(*work, "Y");
  addSeries(*work, "X1");
  const std::string path = folder.file("BUENO.TR2");
  platform.queueFileName(path);
  ASSERT_EQ(run(kCommandSaveWorkAs), 1);
  const std::vector<unsigned char> saved = fileBytes(path);
  for (const char* second : {"Y", "y", " y"}) {
    SCOPED_TRACE(second);
    const int j = addSeries(*work, "Z");
    std::snprintf(work->seriesStore.seriesNames[j], kNameFieldSize, "%-12s", second);
    std::strcpy(work->seriesStore.workName, "OTRO");
    for (const int command : {kCommandSaveWork, kCommandSaveWorkAs}) {
      platform.messages.clear();
      platform.fileDialogs.clear();
      EXPECT_EQ(run(command), 0);
      ASSERT_EQ(platform.messages.size(), 1u);
      EXPECT_EQ(platform.messages[0].text, "Dos series con el mismo código: Y");
      EXPECT_EQ(platform.messages[0].caption, "Acceso a ficheros de trabajo");
      EXPECT_EQ(platform.messages[0].icon, MessageIcon::kError);
      EXPECT_TRUE(platform.fileDialogs.empty());
      EXPECT_STREQ(work->seriesStore.workName, "OTRO");
    }
    EXPECT_EQ(writeWorkFile(*work, path, kNoWindow), 0);
    EXPECT_EQ(fileBytes(path), saved);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"BUENO.TR2"});
    std::memset(work->seriesStore.seriesNames[j], ' ', kNameLength);
    --work->seriesStore.seriesCount;
  }
}

TEST_F(WorkFileCommands, SaveWithNothingChosenYetAsksForAFile) {
  platform.queueFileName(std::nullopt);
  EXPECT_EQ(run(kCommandSaveWork), 0);
  ASSERT_EQ(platform.fileDialogs.size(), 1u);
  EXPECT_TRUE(platform.fileDialogs[0].save);
  EXPECT_TRUE(folder.entries().empty());
}

TEST_F(WorkFileCommands, WithoutADataTypeNothingIsSaved) {
  work->seriesStore.dataType = kNoDataType;
  for (int command : {kCommandSaveWork, kCommandSaveWorkAs}) {
    platform.messages.clear();
    EXPECT_EQ(run(command), 0);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "No existe un trabajo en curso");
    EXPECT_EQ(platform.messages[0].caption, "Proceso cancelado");
  }
  EXPECT_TRUE(platform.fileDialogs.empty());
  EXPECT_EQ(run(2058), 0);
}

TEST_F(WorkFileCommands, AFailedSaveAsIsReportedAndForgotten) {
  std::string path = "/nonexistent/folder/X.TR2";
  platform.queueFileName(path);
  EXPECT_EQ(run(kCommandSaveWorkAs), 0);
  EXPECT_EQ(platform.messages.back().text, "La carpeta no existe: /nonexistent");
  // The next save asks again rather than writing to that path.
  platform.queueFileName(std::nullopt);
  EXPECT_EQ(run(kCommandSaveWork), 0);
  EXPECT_EQ(platform.fileDialogs.size(), 2u);
}

// A save as that is refused or fails leaves the work its name: the work is named after a file
// only once that file holds it. A name that ends in "/" is a folder's, refused as one: no
// hidden ".tr2" is made in it.
TEST_F(WorkFileCommands, ARefusedSaveAsKeepsTheWorksName) {
  addSeries(*work, "X");
  std::strcpy(work->seriesStore.workName, "Proyec01");
  const std::string sub = folder.file("sub");
  std::filesystem::create_directory(sub);
  const struct {
    const char* name;
    std::string chosen;
    std::string message;
  } cases[] = {
      {"MissingFolder", folder.file("falta/NUEVO.TR2"),
       "La carpeta no existe: " + folder.file("falta")},
      {"ANameEndingInASlash", sub + "/", "Es una carpeta, no un fichero: " + sub + "/"},
      {"AFolderOfThatName", sub + "/NUEVO.TR2/", "La carpeta no existe: " + sub + "/NUEVO.TR2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform.messages.clear();
    platform.queueFileName(c.chosen);
    EXPECT_EQ(run(kCommandSaveWorkAs), 0);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, c.message);
    EXPECT_EQ(platform.messages[0].caption, "Acceso a ficheros de trabajo");
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::kError);
    EXPECT_STREQ(work->seriesStore.workName, "Proyec01");
  }
  EXPECT_TRUE(std::filesystem::is_empty(sub)) << "no hidden \".tr2\" in the folder";

  // Saved: the work takes the file's name.
  platform.queueFileName(folder.file("NUEVO.TR2"));
  EXPECT_EQ(run(kCommandSaveWorkAs), 1);
  EXPECT_STREQ(work->seriesStore.workName, "NUEVO");
}

// Names differ by case on this system: Guardar como with a name typed without extension,
// beside the one work file that has the extension in other letters, saves over that file (the
// dialog having asked), as Abrir with that name opens it; no second file is made beside it.
TEST_F(WorkFileCommands, SaveAsOfABareNameReplacesTheFileWhoseExtensionDiffersInCase) {
  setValue(*work, 0, addSeries(*work, "X"), 2.0);
  const std::string old = folder.file("solo.tR2");
  writeBytes(old, {1, 2, 3});
  platform.queueFileName(folder.file("solo"));
  EXPECT_EQ(run(kCommandSaveWorkAs), 1);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"solo.tR2"});
  EXPECT_NE(fileBytes(old), (std::vector<unsigned char>{1, 2, 3}));  // the work in its place
  EXPECT_STREQ(work->seriesStore.workName, "solo");
  // The next open of "solo" opens it.
  platform.queueAnswer(MessageAnswer::kOk);
  platform.queueFileName(folder.file("solo"));
  EXPECT_EQ(run(kCommandOpenWork), 1);
  EXPECT_EQ(work->seriesStore.values[0][0], 2.0);
}

// Only "/" separates a path's parts: a name holding a backslash and a "." is a whole name with
// its extension. Guardar como replaces that very file and takes the work's name from it; Abrir
// opens it. No second file "…\\datos.tr2" is made beside it.
TEST_F(WorkFileCommands, ANameWithABackslashIsTheFileChosen) {
  setValue(*work, 0, addSeries(*work, "X"), 2.0);
  const std::string chosen = folder.file("Q1.2024\\datos");
  writeBytes(chosen, {1, 2, 3});
  platform.queueFileName(chosen);
  EXPECT_EQ(run(kCommandSaveWorkAs), 1);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"Q1.2024\\datos"});
  EXPECT_NE(fileBytes(chosen), (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_STREQ(work->seriesStore.workName, "Q1");

  setValue(*work, 0, 0, 5.0);
  platform.queueAnswer(MessageAnswer::kOk);  // the work in progress is given up
  platform.queueFileName(chosen);
  EXPECT_EQ(run(kCommandOpenWork), 1);
  ASSERT_EQ(platform.messages.size(), 1u);  // the question alone, no "Error de lectura"
  EXPECT_EQ(platform.messages[0].caption, "Acceso a ficheros");
  EXPECT_EQ(work->seriesStore.values[0][0], 2.0);
}

// A file that holds two series of one name could be neither read nor saved back: it is
// refused, naming the code as the save's refusal of such a work does, and the work stays.
TEST_F(WorkFileCommands, AFileWithTwoSeriesOfOneNameIsRefusedNamingTheCode) {
  auto other = makeWork();
  other->seriesStore.dataType = kUndated;
  varini3(*other, kNoWindow);
  setValue(*other, 0, addSeries(*other, "PIB"), 1.0);
  setValue(*other, 0, addSeries(*other, "PIC"), 2.0);
  const std::string path = folder.file("DOBLE.TR2");
  ASSERT_EQ(writeWorkFile(*other, path, kNoWindow), 1);
  std::vector<unsigned char> bytes = fileBytes(path);
  bool renamed = false;
  for (std::size_t at = 0; at + 40 <= bytes.size(); at += 40) {
    if (bytes[at] == 's' && bytes[at + 8] == 'e' && bytes[at + 18] == 'C') {
      bytes[at + 18] = 'B';  // "PIC" becomes a second "PIB"
      renamed = true;
    }
  }
  ASSERT_TRUE(renamed);
  writeBytes(path, bytes);

  setValue(*work, 0, addSeries(*work, "MIA"), 5.0);
  std::strcpy(work->seriesStore.workName, "MIO");
  platform.messages.clear();
  platform.queueAnswer(MessageAnswer::kOk);
  platform.queueFileName(path);
  EXPECT_EQ(run(kCommandOpenWork), 0);
  ASSERT_EQ(platform.messages.size(), 2u);  // the question, then the refusal
  EXPECT_EQ(platform.messages[1].text, "Dos series con el mismo código: PIB");
  EXPECT_EQ(platform.messages[1].caption, "Acceso a ficheros de trabajo");
  EXPECT_EQ(platform.messages[1].icon, MessageIcon::kError);
  EXPECT_EQ(work->seriesStore.seriesCount, 1);
  EXPECT_STREQ(work->seriesStore.workName, "MIO");
  EXPECT_EQ(work->seriesStore.values[0][0], 5.0);
}

// The save dialog asks about replacing only a file the save can replace: a pipe at the chosen
// name is not offered for replacing, and the save says why it refuses it, leaving the pipe.
TEST_F(WorkFileCommands, SaveAsAsksAboutReplacingOnlyWhatTheSaveCanReplace) {
  addSeries(*work, "X");
  const std::string old = folder.file("VIEJO.TR2");
  writeBytes(old, {1, 2, 3});
  const std::string fifo = folder.file("TUBO.TR2");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  platform.queueFileName(fifo);
  EXPECT_EQ(run(kCommandSaveWorkAs), 0);
  ASSERT_EQ(platform.fileDialogs.size(), 1u);
  const FileDialogRequest& request = platform.fileDialogs[0].request;
  EXPECT_TRUE(request.confirmOverwrite);
  ASSERT_TRUE(request.replaceable);
  EXPECT_FALSE(request.replaceable(fifo));
  EXPECT_FALSE(request.replaceable(folder.path().string()));
  EXPECT_TRUE(request.replaceable(old));
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Es una tubería, no un fichero: " + fifo);
  struct stat info;
  ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace
}  // namespace tarsil
