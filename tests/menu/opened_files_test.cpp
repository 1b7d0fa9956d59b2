// Files opened from the main menu that the program refuses: work files its writer could never
// have written, and statement files that are not text. The work and the statement text stay
// as they were.
#include <gtest/gtest.h>

#include <random>

#include "KOVRAD44/work_file_library.h"
#include "statements/statement_files.h"
#include "tests/menu/menu_fixture.h"
#include "tests/workfiles/work_fixture.h"

namespace tarsil::testing {
namespace {

using Records = std::vector<std::vector<unsigned char>>;

constexpr std::size_t kRecordSize = 40;

Records splitRecords(const std::vector<unsigned char>& bytes) {
  Records records;
  for (std::size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
    records.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + kRecordSize));
  }
  return records;
}

std::vector<unsigned char> joinRecords(const Records& records) {
  std::vector<unsigned char> bytes;
  for (const auto& record : records) bytes.insert(bytes.end(), record.begin(), record.end());
  return bytes;
}

// An annual work 2000-2004 of two series; observation 2 holds no value and no label.
int writeAnnualWork(const std::string& path) {
  auto work = makeWork();
  work->seriesStore.dataType = kAnnual;
  setText(work->seriesStore.rangeText, kRangeTextSize, "2000#2004");
  varini3(*work, kNoWindow);
  const int a = addSeries(*work, "A");
  const int b = addSeries(*work, "B");
  for (int t : {0, 1, 3, 4}) {
    setValue(*work, t, a, t + 1.0);
    setValue(*work, t, b, 10.0 * (t + 1));
  }
  return writeWorkFile(*work, path, kNoWindow);
}

TEST(OpenedFiles, WorkFilesTheWriterNeverWritesAreRefused) {
  TemporaryFolder folder;
  MenuShell shell;
  const std::string whole = folder.file("ANUAL.TR2");
  ASSERT_EQ(writeAnnualWork(whole), 1);
  const Records records = splitRecords(fileBytes(whole));
  // c, s/c, s/y, s/z, m/n and two s/e; then per observation s/p, s/q, s/r, s/d, two s/v.
  constexpr std::size_t kHeader = 7;
  constexpr std::size_t kGroup = 6;
  ASSERT_EQ(records.size(), kHeader + 5 * kGroup);

  // A sixth observation, a copy of the fifth with other values.
  Records sixObservations = records;
  for (std::size_t i = records.size() - kGroup; i < records.size(); ++i) {
    sixObservations.push_back(records[i]);
    if (records[i][8] == 'v') sixObservations.back()[30] ^= 0x01;
  }
  // Cut right after observation 2, whose values are all missing and whose label is blank.
  Records cutAfterEmpty(records.begin(), records.begin() + kHeader + 3 * kGroup);

  shell.platform.queueFileName(whole);
  shell.main->dispatchCommand(kCommandOpenWork);
  ASSERT_TRUE(shell.platform.messages.empty());
  const SeriesStore& store = shell.work.seriesStore;
  ASSERT_EQ(store.seriesCount, 2);
  ASSERT_EQ(store.observationCount, 5);

  const std::pair<const char*, const Records*> damaged[] = {
      {"SEXTA.TR2", &sixObservations}, {"CORTADO.TR2", &cutAfterEmpty}};
  for (const auto& [name, file] : damaged) {
    SCOPED_TRACE(name);
    const std::string path = folder.file(name);
    writeBytes(path, joinRecords(*file));
    shell.platform.messages.clear();
    shell.platform.queueAnswer(MessageAnswer::kOk);  // the work in progress may be lost
    shell.platform.queueFileName(path);
    shell.main->dispatchCommand(kCommandOpenWork);
    ASSERT_EQ(shell.platform.messages.size(), 2u);
    EXPECT_EQ(shell.platform.messages[1].text, "Error de lectura");
    EXPECT_EQ(shell.platform.messages[1].caption, "Acceso a ficheros de trabajo");
    EXPECT_EQ(shell.title(), "Tarsil: ANUAL");
    EXPECT_EQ(store.seriesCount, 2);
    EXPECT_EQ(store.observationCount, 5);
    EXPECT_EQ(store.values[4][0], 5.0);
    EXPECT_EQ(store.values[4][1], 50.0);
    EXPECT_EQ(store.presence[5][0], 0);
  }

  // The statements run over the work as it was: no sixth observation enters the sample.
  shell.platform.messages.clear();
  shell.edit().setText("SER Z = A * 10");
  shell.edit().setSelection(0, 14);
  shell.main->dispatchCommand(kCommandProcess);
  EXPECT_TRUE(shell.platform.messages.empty());
  const int z = findSeries(shell.work, "Z");
  ASSERT_GE(z, 0);
  EXPECT_EQ(store.values[4][z], 50.0);
  EXPECT_EQ(store.presence[5][z], 0);
}

TEST(OpenedFiles, AStatementFileThatIsNotTextLeavesTheStatementsAsTheyWere) {
  TemporaryFolder folder;
  std::mt19937 random(2026);
  std::vector<unsigned char> noise(600);
  for (auto& byte : noise) byte = static_cast<unsigned char>(random() & 0xFFu);
  const std::string path = folder.file("programa.txt");
  writeBytes(path, noise);

  MenuShell shell;
  const std::string statements = "SER X = 1\nSER Y = X * 2";
  for (int command : {kCommandOpenStatements, kCommandAppendStatements}) {
    SCOPED_TRACE(command);
    shell.platform.messages.clear();
    shell.edit().setText(statements);
    shell.platform.queueFileName(path);
    shell.main->dispatchCommand(command);
    ASSERT_EQ(shell.messageTexts(), std::vector<std::string>{"El archivo no es de texto"});
    EXPECT_EQ(shell.platform.messages[0].caption, "Proceso cancelado");
    EXPECT_EQ(shell.platform.messages[0].icon, MessageIcon::kInformation);
    EXPECT_EQ(shell.edit().text(), statements);
  }
}

}  // namespace
}  // namespace tarsil::testing
