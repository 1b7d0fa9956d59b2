#include "shell/app/file_dialogs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/support/headless_platform.h"

namespace tarsil {
namespace {

TEST(FileDialogs, KindsOfferTheirFiltersAndExtensions) {
  HeadlessPlatform headless;
  prepareFileDialog(kNoWindow, 2);
  std::string file = "";
  std::string title;
  headless.queueFileName("/home/u/datos/consumo");  // typed without extension
  ASSERT_NE(askOpenFileName(kNoWindow, file, title), 0);
  EXPECT_EQ(file, "/home/u/datos/consumo.txt");
  EXPECT_EQ(title, "consumo.txt");
  prepareFileDialog(kNoWindow, 1);
  file = "*.tr2";
  headless.queueFileName("/home/u/w/trabajo");
  ASSERT_NE(askSaveFileName(kNoWindow, file, title), 0);
  EXPECT_EQ(file, "/home/u/w/trabajo.tr2");
  EXPECT_EQ(title, "trabajo.tr2");
  // A text dialog offers one filter; a later work-file dialog still its three in order.
  prepareFileDialog(kNoWindow, 2);
  headless.queueFileName("/tmp/a.TXT");
  askSaveFileName(kNoWindow, file, title);
  EXPECT_EQ(file, "/tmp/a.TXT");  // has an extension: kept
  prepareFileDialog(kNoWindow, 1);
  askOpenFileName(kNoWindow, file, title);

  ASSERT_EQ(headless.fileDialogs.size(), 4u);
  const auto& text = headless.fileDialogs[0].request;
  ASSERT_EQ(text.filters.size(), 1u);
  EXPECT_EQ(text.filters[0].description, "Archivos de texto (*.TXT)");
  EXPECT_EQ(text.filters[0].pattern, "*.txt");
  EXPECT_FALSE(text.askCreate);  // every open reads its file: none offers to create it
  EXPECT_FALSE(text.confirmOverwrite);
  const auto& work = headless.fileDialogs[1].request;
  EXPECT_EQ(work.proposedName, "*.tr2");
  EXPECT_TRUE(work.confirmOverwrite);
  EXPECT_FALSE(work.askCreate);
  const auto& later = headless.fileDialogs[3].request;
  ASSERT_EQ(later.filters.size(), 3u);
  EXPECT_EQ(later.filters[0].description, "Archivos de trabajo (*.TR2)");
  EXPECT_EQ(later.filters[1].pattern, "*.asc");
  EXPECT_EQ(later.filters[2].description, "Todos los archivos (*.*)");
  EXPECT_EQ(headless.fileDialogs[2].request.filters.size(), 1u);
}

// A name that ends in "/" names a folder: it gets no extension, so that the save refuses it as
// a folder instead of writing a hidden file into it.
TEST(FileDialogs, ANameEndingInASlashGetsNoExtension) {
  HeadlessPlatform headless;
  for (const int kind : {1, 2}) {
    prepareFileDialog(kNoWindow, kind);
    std::string file = "*.txt";
    std::string title;
    headless.queueFileName("/home/u/datos/");
    ASSERT_NE(askSaveFileName(kNoWindow, file, title), 0);
    EXPECT_EQ(file, "/home/u/datos/") << kind;
    EXPECT_EQ(title, "") << kind;
  }
}

// Names differ by case on this system: a dialog that adds the kind's extension to a name typed
// without one takes the one file of the folder whose name differs from that only in the
// extension's case: the one an open opens, and the one a save replaces (the save dialog asks
// before replacing it), never a second file beside it. A name that exists, several such files,
// a folder of such a name or a name typed with its extension keep the name as it is.
TEST(FileDialogs, TheOneFileWhoseExtensionDiffersOnlyInCaseIsTheOneMeant) {
  HeadlessPlatform headless;
  const auto folder = std::filesystem::temp_directory_path() / "tarsil_extension_case_test";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "CARPETA.TR2");
  for (const char* name : {"ANU.TR2", "sent.TXT", "DOS.TR2", "DOS.Tr2", "MIXTO.Tr2", "IGUAL.tr2",
                           "IGUAL.TR2", "anu.tr2x", "OTRO.TR2", "solo.tR2"})
    std::fclose(std::fopen((folder / name).c_str(), "wb"));
  struct Case {
    int kind;
    const char* typed;
    const char* meant;
  };
  const Case cases[] = {
      {1, "ANU", "ANU.TR2"},         {2, "sent", "sent.TXT"},     {1, "MIXTO", "MIXTO.Tr2"},
      {1, "IGUAL", "IGUAL.tr2"},     {1, "DOS", "DOS.tr2"},       {1, "anu", "anu.tr2"},
      {1, "CARPETA", "CARPETA.tr2"}, {2, "ANU", "ANU.txt"},       {1, "NADA", "NADA.tr2"},
      {1, "OTRO.tr2", "OTRO.tr2"},   {1, "solo", "solo.tR2"},
  };
  for (const bool save : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(save ? "save " : "open ") + c.typed);
      prepareFileDialog(kNoWindow, c.kind);
      std::string file = "*.tr2";
      std::string title;
      headless.queueFileName((folder / c.typed).string());
      ASSERT_NE(save ? askSaveFileName(kNoWindow, file, title)
                     : askOpenFileName(kNoWindow, file, title),
                0);
      EXPECT_EQ(file, (folder / c.meant).string());
      EXPECT_EQ(title, c.meant);
    }
  }
  std::filesystem::remove_all(folder);
}

TEST(FileDialogs, CancelReturnsNothingAndChangesNothing) {
  HeadlessPlatform headless;
  prepareFileDialog(kNoWindow, 2);
  std::string file = "propuesto.txt";
  std::string title = "antes";
  EXPECT_EQ(askOpenFileName(kNoWindow, file, title), 0);
  EXPECT_EQ(askSaveFileName(kNoWindow, file, title), 0);
  EXPECT_EQ(file, "propuesto.txt");
  EXPECT_EQ(title, "antes");
}

TEST(FileDialogs, WholeFileTransfers) {
  HeadlessPlatform headless;
  const auto folder = std::filesystem::temp_directory_path() / "tarsil_file_dialogs_test";
  std::filesystem::create_directories(folder);
  const std::string empty = (folder / "vacio.txt").string();
  const std::string full = (folder / "texto.txt").string();
  std::FILE* file = std::fopen(empty.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);

  HeadlessEditControl edit(1);
  edit.setText("previo");
  EXPECT_EQ(loadTextFileIntoWindow(edit, empty), 1);
  EXPECT_EQ(edit.text(), "");
  edit.setText("SER X = LOG(Y)\nCAL 2 ** 10\n");
  EXPECT_EQ(saveWindowTextToFile(edit, full), 1);
  edit.setText("");
  EXPECT_EQ(loadTextFileIntoWindow(edit, full), 1);
  EXPECT_EQ(edit.text(), "SER X = LOG(Y)\nCAL 2 ** 10\n");
  // Decoded as every text file: a Windows-1252 file whose "Ú”" looks like a UTF-8 pair.
  const std::string windows = (folder / "ventana.txt").string();
  file = std::fopen(windows.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("B\xDA\x94\nA\xF1o\n", file);
  std::fclose(file);
  EXPECT_EQ(loadTextFileIntoWindow(edit, windows), 1);
  EXPECT_EQ(edit.text(), "BÚ”\nAño\n");
  EXPECT_EQ(loadTextFileIntoWindow(edit, (folder / "no_existe.txt").string()), 0);
  EXPECT_EQ(saveWindowTextToFile(edit, (folder / "no" / "dir.txt").string()), 0);

  file = std::fopen(full.c_str(), "rb");
  std::fgetc(file);
  EXPECT_EQ(fileLength(file), 27);
  EXPECT_EQ(std::ftell(file), 1);  // the read position stays
  std::fclose(file);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tarsil
