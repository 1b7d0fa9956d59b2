// Saves a picture of each set-up dialog, filled by its own procedure, as docs/screenshots/
// dialog-<number>.png. A tool run by hand:
//   QT_QPA_PLATFORM=offscreen render_setup_dialogs <output folder>   (or under xvfb-run)
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/qt/qt_dialog.h"
#include "resources/embedded.h"
#include "services.h"
#include "shell/setup/data_type.h"
#include "shell/setup/panel_dialogs.h"
#include "shell/setup/sample_dialogs.h"
#include "shell/setup/text_fields.h"

namespace tarsil {
namespace {

// Runs the real procedure's opening, then photographs the dialog and closes it.
class Snapshot final : public DialogProcedure {
 public:
  Snapshot(DialogProcedure& inner, QString path) : inner_(inner), path_(std::move(path)) {}
  void onInit(DialogControls& dialog) override {
    inner_.onInit(dialog);
    auto* widget = dynamic_cast<QtDialog*>(&dialog);
    QTimer::singleShot(300, widget, [widget, this] {
      saved_ = widget->grab().save(path_);
      widget->endDialog(kIdOk);
    });
  }
  bool onCommand(DialogControls& dialog, int id, Notification notification) override {
    return inner_.onCommand(dialog, id, notification);
  }
  bool saved_ = false;

 private:
  DialogProcedure& inner_;
  QString path_;
};

}  // namespace
}  // namespace tarsil

int main(int argc, char** argv) {
  using namespace tarsil;
  QApplication application(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("docs/screenshots");
  const ResourceSet& resources = programResources();

  auto work = std::make_unique<Workspace>();
  createWorkStores(*work, kNoWindow);
  initWorkSession(*work);
  // A quarterly work with bounds, a few panel records and labels, so the dialogs show content.
  work->seriesStore.dataType = kQuarterly;
  writeField(work->seriesStore.rangeText, kRangeTextSize, "1990#1#2005#4");
  initNewWork(*work, kNoWindow);
  parseSampleStatement(*work, "MUEST 1995.1 2000.4");
  writeField(work->rangeMemory.rangeStartYear, 8, "1990");
  writeField(work->rangeMemory.rangeEndYear, 8, "2005");
  PanelStructure& scratch = work->panelScratch;
  std::memcpy(scratch.individualLabels[0], "ESPANA      ", 13);
  std::memcpy(scratch.individualLabels[1], "FRANCIA     ", 13);
  DataTypeSession session{*work, kNoWindow};

  int failures = 0;
  auto shoot = [&](int id, DialogProcedure& procedure, const std::function<void()>& prepare) {
    prepare();
    const DialogTemplate* dialogTemplate = resources.findDialog(id);
    if (dialogTemplate == nullptr) {
      std::fprintf(stderr, "no dialog %d\n", id);
      ++failures;
      return;
    }
    Snapshot snapshot(procedure, folder + QString("/dialog-%1.png").arg(id));
    QtDialog dialog(nullptr, *dialogTemplate, snapshot, resources);
    dialog.run();
    if (!snapshot.saved_) ++failures;
  };
  auto nothing = [] {};

  DataTypeDialogProc dataType(session);
  shoot(kDataTypeDialog, dataType, nothing);
  UndatedRangeDialogProc undated(session);
  shoot(kUndatedRangeDialog, undated, nothing);
  AnnualRangeDialogProc annual(session);
  shoot(kAnnualRangeDialog, annual, nothing);
  QuarterlyRangeDialogProc quarterly(session);
  shoot(kQuarterlyRangeDialog, quarterly, nothing);
  MonthlyRangeDialogProc monthly(session);
  shoot(kMonthlyRangeDialog, monthly, nothing);
  PanelDataDialogProc panelData(session);
  shoot(kPanelDataDialog, panelData, nothing);
  PanelLabelsDialogProc labels(session);
  shoot(kPanelLabelsDialog, labels, nothing);
  ConstantPanelDialogProc constant(session);
  shoot(kConstantPanelDialog, constant, [&] {
    work->panelKindOpened = work->panelKindLast = 0;
    scratch.variableMode = 0;
    scratch.count = 3;
  });
  PeriodFirstPanelDialogProc periodFirst(session);
  shoot(kPeriodFirstPanelDialog, periodFirst, [&] {
    work->panelKindOpened = work->panelKindLast = 1;
    scratch.variableMode = 1;
    scratch.firstConcept = 0;
    scratch.count = 3;
    scratch.periodEntries[0] = {2, "1995"};
    scratch.periodEntries[1] = {3, "1996"};
    scratch.periodEntries[2] = {3, "1997"};
  });
  IndividualFirstPanelDialogProc individualFirst(session);
  shoot(kIndividualFirstPanelDialog, individualFirst, [&] {
    work->panelKindOpened = work->panelKindLast = 2;
    scratch.firstConcept = 1;
    scratch.count = 2;
    scratch.individualGroups[0] = {};
    scratch.individualGroups[0].individual = 1;
    scratch.individualGroups[0].periodCount = 2;
    std::strcpy(scratch.individualGroups[0].periods[0], "1990");
    std::strcpy(scratch.individualGroups[0].periods[1], "1991");
    scratch.individualGroups[1] = {};
    scratch.individualGroups[1].individual = 2;
    scratch.individualGroups[1].periodCount = 1;
    std::strcpy(scratch.individualGroups[1].periods[0], "1995");
  });
  CurrentSampleDialogProc current(*work);
  shoot(kCurrentSampleDialog, current, nothing);
  SampleDialogProc sample(*work);
  shoot(kSampleDialog, sample, nothing);

  std::printf("%d dialogs could not be saved\n", failures);
  return failures == 0 ? 0 : 1;
}
