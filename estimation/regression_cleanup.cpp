// deleteRegressionObjects: removes an estimation's or test's temporaries and, by kind, its
// results. Only objects recorded as made by an estimation or test are removed, so a user's
// object under one of these names survives.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "estimation/result_names.h"
#include "estimation/work_objects.h"
#include "services.h"

namespace tarsil {
namespace {

enum class Store { kMatrix, kScalar, kSeries };

struct Removal {
  Workspace& work;
  int blankedSeries = 0;

  void remove(Store store, std::string_view name) {
    if (isReservedObjectMade(work, name)) removeMade(store, name);
  }
  // The same for a name known to be recorded as made.
  void removeMade(Store store, std::string_view name) {
    switch (store) {
      case Store::kMatrix: removeMatrixNamed(work, name); break;
      case Store::kScalar: removeScalarNamed(work, name); break;
      case Store::kSeries:
        if (blankSeriesNamed(work, name)) ++blankedSeries;
        break;
    }
    forgetReservedObject(work, name);
  }
  void result(Store store, int row, int kind) { remove(store, resultName(row, kind)); }
};

// A base name followed by a number, held on the stack: the numbered temporaries are looked for
// by the hundred.
class Numbered {
 public:
  Numbered(std::string_view base, int i) {
    base = base.substr(0, sizeof text_ - 12);
    std::memcpy(text_, base.data(), base.size());
    length_ = base.size();
    char digits[12];
    std::size_t count = 0;
    unsigned value = i < 0 ? 0u - static_cast<unsigned>(i) : static_cast<unsigned>(i);
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    if (i < 0) text_[length_++] = '-';
    while (count > 0) text_[length_++] = digits[--count];
  }
  operator std::string_view() const { return std::string_view(text_, length_); }

 private:
  char text_[32];
  std::size_t length_ = 0;
};

Numbered numbered(const char* base, int i) { return Numbered(base, i); }

// How many of the names base + "1" .. base + highest (the number written plainly) the record
// of made objects holds.
int madeNumberedCount(const Workspace& work, std::string_view base, int highest) {
  int count = 0;
  work.lastRegression.reservedObjectsMade.forEachName([&](std::string_view key) {
    if (key.size() <= base.size() || key.substr(0, base.size()) != base) return;
    const std::string_view digits = key.substr(base.size());
    if (digits.front() == '0' || digits.size() > 9) return;
    long value = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return;
      value = value * 10 + (c - '0');
    }
    if (value <= highest) ++count;
  });
  return count;
}

bool between(int kind, int low, int high) { return kind >= low && kind <= high; }

// The removals of one kind, in the order of the table of removals.
void removePass(Removal& r, int kind) {
  LastRegression& last = r.work.lastRegression;
  for (const char* name : {"_YDEP", "_XIND", "_YAJU1"}) r.remove(Store::kMatrix, name);
  r.result(Store::kMatrix, kResultDte, kind);
  r.remove(Store::kMatrix, resultName(kResultDte, kind) + "1");
  for (const char* name : {"_RESM", "_SCR1"}) r.remove(Store::kMatrix, name);
  if (between(kind, 9, 12)) {
    r.result(Store::kMatrix, kResultBeta, kind);
    r.result(Store::kMatrix, kResultCov, kind);
  }
  if (kind == 13) {
    for (int i = 2; i <= 6; ++i) r.remove(Store::kMatrix, numbered("_TMP", i));
  }
  for (int row : {kResultMtr, kResultMvd, kResultStvd, kResultLv, kResultAic, kResultScvd,
                  kResultDtvd, kResultDcr, kResultRc, kResultRcc, kResultEa1, kResultAnreg}) {
    r.result(Store::kScalar, row, kind);
  }
  r.remove(Store::kScalar, "_TMF7");
  if (between(kind, 9, 12)) {
    for (int row : {kResultNreg, kResultScr, kResultNore, kResultForla, kResultDtr, kResultEstf,
                    kResultDw}) {
      r.result(Store::kScalar, row, kind);
    }
  }
  if (kind == 12) {
    for (const char* name : {"_TM11", "_TM12", "_TM13"}) r.remove(Store::kScalar, name);
  }
  if (kind == 9) r.remove(Store::kScalar, "_EST5");
  if (kind == 11) {
    for (const char* name : {"_ESTFG", "_TMPD", "_TMPN"}) r.remove(Store::kScalar, name);
  }
  if (kind == 13) r.remove(Store::kScalar, "_TMP7");
  if (kind == 10) {
    for (int i = 1; i <= last.lastRegressorCount + 2; ++i) r.remove(Store::kSeries, numbered("_TMP", i));
  }
  if (kind == 12) {
    // A test that failed while expanding may have made more products than its count tells;
    // only those recorded as made are removed.
    // The search ends once it has met every such name the record holds.
    const int products = std::max(3 * last.regressorCountByMethod[12], kMaxSeries);
    int left = madeNumberedCount(r.work, "_TMP", products);
    for (int i = 1; i <= products && left > 0; ++i) {
      const Numbered name("_TMP", i);
      if (!isReservedObjectMade(r.work, name)) continue;
      --left;
      r.removeMade(Store::kSeries, name);
    }
    r.remove(Store::kSeries, "_RESCUAD");
  }
  // Every shifted or observation term made a temporary; counting them by name covers a
  // statement that failed before its count was complete.
  for (int i = 1; i <= kMaxSeries; ++i) {
    const Numbered name("_TMR", i);
    if (!isReservedObjectMade(r.work, name)) {
      if (i > r.work.lastRegression.regressorCountByMethod[kind]) break;
      continue;
    }
    r.remove(Store::kSeries, name);
  }
  if (between(kind, 9, 12)) r.result(Store::kSeries, kResultRes, kind);
  r.remove(Store::kSeries, resultName(kResultDte, kind) + "2");
  r.result(Store::kSeries, kResultDiv, kind);
  r.result(Store::kSeries, kResultProbt, kind);
  for (const char* name : {"_YAJUS", "_BETA2"}) r.remove(Store::kSeries, name);
}

}  // namespace

int deleteRegressionObjects(Workspace& work, int methodCode) {
  Removal removal{work};
  const WindowHandle owner = work.mainWindow;
  if (methodCode == 104) {
    for (int i = 1; i <= 7; ++i) removal.remove(Store::kSeries, numbered("_TMP", i));
    compactSeriesStore(work, owner);
    for (int i = 8; i <= 12; ++i) removal.remove(Store::kScalar, numbered("_TMP", i));
    return 0;
  }
  if (methodCode == 11) removePass(removal, 10);
  removePass(removal, methodCode);
  if (removal.blankedSeries > 0) compactSeriesStore(work, owner);
  for (const char* name : {"_TMF2", "_TMF3", "_TMF4", "_TMF5", "_TMF6", "_S0", "_S2", "_S3",
                           "_S8", "_S5", "_S9", "_S7", "_S6", "_TMS2", "_TMS3", "_TMS4"}) {
    removal.remove(Store::kMatrix, name);
  }
  return 0;
}

}  // namespace tarsil
