#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "workspace.h"

namespace tarsil {
namespace {

class RecordingMessages final : public MessageService {
 public:
  MessageAnswer showMessage(WindowHandle, std::string_view text, std::string_view caption,
                            MessageIcon, MessageButtons) override {
    shown.push_back(std::string(caption) + ": " + std::string(text));
    return MessageAnswer::kOk;
  }
  void setCursor(CursorShape) override {}
  void beep() override {}
  std::vector<std::string> shown;
};

class WorkStoresTest : public ::testing::Test {
 protected:
  void SetUp() override { installMessageService(&messages); }
  void TearDown() override { installMessageService(nullptr); }
  RecordingMessages messages;
};

TEST_F(WorkStoresTest, StartUpStateIsTheNoWorkState) {
  auto work = std::make_unique<Workspace>();
  ASSERT_TRUE(createWorkStores(*work, kNoWindow));
  EXPECT_EQ(initWorkSession(*work), 1);

  const SeriesStore& store = work->seriesStore;
  EXPECT_EQ(store.seriesCount, 0);
  EXPECT_EQ(work->matrixTable.count, 0);
  EXPECT_EQ(store.dataType, kNoDataType);
  EXPECT_STREQ(store.workName, "Proyec01");
  EXPECT_EQ(work->settings.lastWorkFileName, "PROYECT01");
  EXPECT_EQ(work->settings.decimalsSetting, 2);
  EXPECT_EQ(work->settings.regressionDisplayFlag, 1);
  EXPECT_EQ(work->settings.editorMode, 0);
  EXPECT_EQ(work->settings.observationLabelsFlag, 0);
  EXPECT_EQ(work->settings.listDialogCommand, 2065);
  EXPECT_EQ(work->equationList.count, 0);
  for (int k = 0; k < kMatrixSlots; ++k) EXPECT_EQ(work->matrixBlockStates[k], kNoBlock);
  for (int t = 0; t < kMaxObservations; ++t) {
    for (int j = 0; j < kMaxSeries; ++j) {
      ASSERT_EQ(store.presence[t][j], 0);
      ASSERT_EQ(store.values[t][j], 0.0);
    }
    ASSERT_EQ(store.periodLabels[t][0], '\0');
    ASSERT_EQ(store.observationLabels[t][0], '\0');
  }
  for (int i = 0; i < kEquationSlots; ++i) EXPECT_EQ(work->equationList.texts[i][0], '\0');
  // The reset panel leaves the period-entry view with its first count reading 1.
  EXPECT_EQ(work->panelStructure.periodEntries[0].individualCount, 1);
  EXPECT_EQ(work->panelStructure.count, 0);
  EXPECT_STREQ(work->panelStructure.individualLabels[49], "            ");
  EXPECT_TRUE(messages.shown.empty());
}

int failingStep = 0;
int failingIndex = 0;
bool failAtConfiguredStep(int step, int index) {
  return !(step == failingStep && index == failingIndex);
}

TEST_F(WorkStoresTest, FailedAllocationShowsThatStepsNumbers) {
  struct Case {
    int step, index;
    const char* message;
  };
  const Case cases[] = {
      {1, 0, "No hay suficiente memoria. Ptos: 1004 2"},
      {2, 0, "No hay suficiente memoria. Ptos: 1002 4"},
      {3, 0, "No hay suficiente memoria. Ptos: 1002 40001"},
      {4, 1500, "No hay suficiente memoria. Ptos: 1002 1500"},
      {6, 7, "No hay suficiente memoria. Ptos: 1003 7"},
      {8, 19, "No hay suficiente memoria. Ptos: 1703 19"},
      {9, 0, "No hay suficiente memoria. Ptos: 1004 2"},
      {12, 3999, "No hay suficiente memoria. Ptos: 1002 3999"},
  };
  for (const Case& c : cases) {
    messages.shown.clear();
    failingStep = c.step;
    failingIndex = c.index;
    auto work = std::make_unique<Workspace>();
    EXPECT_FALSE(createWorkStores(*work, kNoWindow, failAtConfiguredStep)) << c.step;
    ASSERT_EQ(messages.shown.size(), 1u) << c.step;
    EXPECT_EQ(messages.shown[0], std::string("Proceso cancelado: ") + c.message);
  }
}

TEST_F(WorkStoresTest, MatrixBlocksAreReusedZeroedAndFreed) {
  auto work = std::make_unique<Workspace>();
  ASSERT_TRUE(createWorkStores(*work, kNoWindow));
  double* block = allocateMatrixBlock(*work, 3);
  ASSERT_NE(block, nullptr);
  block[40000] = 7.0;
  EXPECT_EQ(allocateMatrixBlock(*work, 3), block);  // the slot keeps its block
  EXPECT_EQ(block[40000], 0.0);
  EXPECT_EQ(work->matrixBlockStates[3], kBlockAllocated);
  releaseMatrixBlock(*work, 3);
  EXPECT_EQ(work->matrixBlockStates[3], kNoBlock);
  EXPECT_EQ(work->matrixTable.entries[3].values, nullptr);
  EXPECT_EQ(allocateMatrixBlock(*work, kMatrixSlots), nullptr);
  EXPECT_EQ(allocateMatrixBlock(*work, -1), nullptr);
}

}  // namespace
}  // namespace tarsil
