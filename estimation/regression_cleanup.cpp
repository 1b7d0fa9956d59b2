// deleteRegressionObjects: removes an estimation's or test's temporaries and, by kind, its
// results. Only objects recorded as made by an estimation or test are removed, so a user's
// object under one of these names survives.
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "estimation/result_names.h"
#include "estimation/work_objects.h"
#include "services.h"

namespace tarsil {
namespace {

enum class Store { kMatrix, kScalar, kSeries };

// The removals of series results below name the rows the table of results does not keep (all
// three for the tests); the owners of an opened work's series read the same table.
static_assert(kResultSeriesRows == std::array{kResultDiv, kResultProbt, kResultRes});
static_assert(!kResultTable[kResultDiv].kept && !kResultTable[kResultProbt].kept &&
              kResultTable[kResultRes].kept);

struct Removal {
  Workspace& work;
  int blankedSeries = 0;

  void remove(Store store, const KnownName& name) {
    if (isReservedObjectMade(work, name)) removeMade(store, name);
  }
  // The same for a name known to be recorded as made.
  void removeMade(Store store, const KnownName& name) {
    switch (store) {
      case Store::kMatrix: removeMatrixNamed(work, name); break;
      case Store::kScalar: removeScalarNamed(work, name); break;
      case Store::kSeries:
        if (blankSeriesNamed(work, name)) ++blankedSeries;
        break;
    }
    forgetReservedObject(work, name);
  }
  void result(Store store, int row, int kind) { remove(store, knownResultName(row, kind)); }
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

// The names the removals look for at every statement, made into their lookup forms once for
// the whole run: "_TMP" and "_TMR" followed by 1 .. kNumberedNames, and the variants of the
// result names that end in "1" and "2".
constexpr int kNumberedNames = 320;

class RemovalNames {
 public:
  RemovalNames() {
    for (int i = 1; i <= kNumberedNames; ++i) {
      temporaries_.push_back(&add(Numbered("_TMP", i)));
      shifted_.push_back(&add(Numbered("_TMR", i)));
    }
    for (int m = 0; m < kMethodColumns; ++m) {
      firstVariant_.push_back(&add(resultName(kResultDte, m) + "1"));
      secondVariant_.push_back(&add(resultName(kResultDte, m) + "2"));
    }
  }
  // "_TMP" i and "_TMR" i for i in 1 .. kNumberedNames.
  const KnownName& temporary(int i) const { return *temporaries_[static_cast<std::size_t>(i - 1)]; }
  const KnownName& shifted(int i) const { return *shifted_[static_cast<std::size_t>(i - 1)]; }
  // The result name of row kResultDte of method m followed by "1" or "2" (m within the table).
  const KnownName& firstVariant(int m) const { return *firstVariant_[static_cast<std::size_t>(m)]; }
  const KnownName& secondVariant(int m) const {
    return *secondVariant_[static_cast<std::size_t>(m)];
  }

 private:
  const KnownName& add(std::string_view text) {
    texts_.emplace_back(text);
    return names_.emplace_back(texts_.back());
  }
  // Neither deque moves what it holds as it grows: the names view the texts.
  std::deque<std::string> texts_;
  std::deque<KnownName> names_;
  std::vector<const KnownName*> temporaries_;
  std::vector<const KnownName*> shifted_;
  std::vector<const KnownName*> firstVariant_;
  std::vector<const KnownName*> secondVariant_;
};

const RemovalNames& removalNames() {
  static const RemovalNames names;
  return names;
}

// Removes base + i ("_TMP" or "_TMR") from the store if it is recorded as made.
void removeNumbered(Removal& r, Store store, bool temporary, int i) {
  if (i >= 1 && i <= kNumberedNames) {
    const RemovalNames& names = removalNames();
    r.remove(store, temporary ? names.temporary(i) : names.shifted(i));
    return;
  }
  const Numbered text(temporary ? "_TMP" : "_TMR", i);
  r.remove(store, KnownName(text));
}

// Whether base + i is recorded as made, and its removal when it is.
bool removeNumberedIfMade(Removal& r, Store store, bool temporary, int i) {
  if (i >= 1 && i <= kNumberedNames) {
    const RemovalNames& names = removalNames();
    const KnownName& name = temporary ? names.temporary(i) : names.shifted(i);
    if (!isReservedObjectMade(r.work, name)) return false;
    r.removeMade(store, name);
    return true;
  }
  const Numbered text(temporary ? "_TMP" : "_TMR", i);
  const KnownName name(text);
  if (!isReservedObjectMade(r.work, name)) return false;
  r.removeMade(store, name);
  return true;
}

// Removes each of the fixed names from the store where it is recorded as made.
template <std::size_t N>
void removeAll(Removal& r, Store store, const KnownName (&names)[N]) {
  for (const KnownName& name : names) r.remove(store, name);
}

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

// The result name of row kResultDte of the kind followed by "1" or "2", as `use` takes it.
template <typename Use>
void withVariant(int kind, bool first, Use use) {
  if (kind >= 0 && kind < kMethodColumns) {
    const RemovalNames& names = removalNames();
    use(first ? names.firstVariant(kind) : names.secondVariant(kind));
    return;
  }
  const std::string text = resultName(kResultDte, kind) + (first ? "1" : "2");
  use(KnownName(text));
}

// The removals of one kind, in the order of the table of removals.
void removePass(Removal& r, int kind) {
  static const KnownName kDataMatrices[] = {KnownName("_YDEP"), KnownName("_XIND"),
                                            KnownName("_YAJU1")};
  static const KnownName kResidualMatrices[] = {KnownName("_RESM"), KnownName("_SCR1")};
  static const KnownName kStatisticScalar("_TMF7");
  static const KnownName kWhiteScalars[] = {KnownName("_TM11"), KnownName("_TM12"),
                                            KnownName("_TM13")};
  static const KnownName kRestrictionScalar("_EST5");
  static const KnownName kSubSampleScalars[] = {KnownName("_ESTFG"), KnownName("_TMPD"),
                                                KnownName("_TMPN")};
  static const KnownName kRankScalar("_TMP7");
  static const KnownName kSquaredResiduals("_RESCUAD");
  static const KnownName kFittedSeries[] = {KnownName("_YAJUS"), KnownName("_BETA2")};
  LastRegression& last = r.work.lastRegression;
  removeAll(r, Store::kMatrix, kDataMatrices);
  r.result(Store::kMatrix, kResultDte, kind);
  withVariant(kind, true, [&r](const KnownName& name) { r.remove(Store::kMatrix, name); });
  removeAll(r, Store::kMatrix, kResidualMatrices);
  if (between(kind, 9, 12)) {
    r.result(Store::kMatrix, kResultBeta, kind);
    r.result(Store::kMatrix, kResultCov, kind);
  }
  if (kind == 13) {
    for (int i = 2; i <= 6; ++i) removeNumbered(r, Store::kMatrix, true, i);
  }
  for (int row : {kResultMtr, kResultMvd, kResultStvd, kResultLv, kResultAic, kResultScvd,
                  kResultDtvd, kResultDcr, kResultRc, kResultRcc, kResultEa1, kResultAnreg}) {
    r.result(Store::kScalar, row, kind);
  }
  r.remove(Store::kScalar, kStatisticScalar);
  if (between(kind, 9, 12)) {
    for (int row : {kResultNreg, kResultScr, kResultNore, kResultForla, kResultDtr, kResultEstf,
                    kResultDw}) {
      r.result(Store::kScalar, row, kind);
    }
  }
  if (kind == 12) removeAll(r, Store::kScalar, kWhiteScalars);
  if (kind == 9) r.remove(Store::kScalar, kRestrictionScalar);
  if (kind == 11) removeAll(r, Store::kScalar, kSubSampleScalars);
  if (kind == 13) r.remove(Store::kScalar, kRankScalar);
  if (kind == 10) {
    for (int i = 1; i <= last.lastRegressorCount + 2; ++i) {
      removeNumbered(r, Store::kSeries, true, i);
    }
  }
  if (kind == 12) {
    // A test that failed while expanding may have made more products than its count tells;
    // only those recorded as made are removed.
    // The search ends once it has met every such name the record holds.
    const int products = std::max(3 * last.regressorCountByMethod[12], kMaxSeries);
    int left = madeNumberedCount(r.work, "_TMP", products);
    for (int i = 1; i <= products && left > 0; ++i) {
      if (removeNumberedIfMade(r, Store::kSeries, true, i)) --left;
    }
    r.remove(Store::kSeries, kSquaredResiduals);
  }
  // Every shifted or observation term made a temporary; counting them by name covers a
  // statement that failed before its count was complete.
  for (int i = 1; i <= kMaxSeries; ++i) {
    if (!removeNumberedIfMade(r, Store::kSeries, false, i)) {
      if (i > r.work.lastRegression.regressorCountByMethod[kind]) break;
    }
  }
  // The series results: MC and MCP keep those the table marks kept, the tests none.
  if (between(kind, 9, 12)) r.result(Store::kSeries, kResultRes, kind);
  withVariant(kind, false, [&r](const KnownName& name) { r.remove(Store::kSeries, name); });
  r.result(Store::kSeries, kResultDiv, kind);
  r.result(Store::kSeries, kResultProbt, kind);
  removeAll(r, Store::kSeries, kFittedSeries);
}

}  // namespace

int deleteTypedNumeratorTemporaries(Workspace& work) {
  static const KnownName kMatrices[] = {KnownName("_YDEP"), KnownName("_XIND"),
                                        KnownName("_YAJU1"), KnownName("_RESM"),
                                        KnownName("_SCR1")};
  static const KnownName kStatisticScalar("_TMF7");
  static const KnownName kFittedSeries[] = {KnownName("_YAJUS"), KnownName("_BETA2")};
  constexpr int kind = kStatementMgn;
  Removal r{work};
  removeAll(r, Store::kMatrix, kMatrices);
  // The standard errors ("_DTEGN") are a result, kept with the coefficients and covariance.
  withVariant(kind, true, [&r](const KnownName& name) { r.remove(Store::kMatrix, name); });
  r.remove(Store::kScalar, kStatisticScalar);
  for (int i = 1; i <= kMaxSeries; ++i) {
    if (!removeNumberedIfMade(r, Store::kSeries, false, i)) {
      if (i > work.lastRegression.regressorCountByMethod[kind]) break;
    }
  }
  withVariant(kind, false, [&r](const KnownName& name) { r.remove(Store::kSeries, name); });
  // Of its series results it keeps, as MC does, those the table marks kept.
  r.result(Store::kSeries, kResultDiv, kind);
  r.result(Store::kSeries, kResultProbt, kind);
  removeAll(r, Store::kSeries, kFittedSeries);
  if (r.blankedSeries > 0) compactSeriesStore(work, work.mainWindow);
  return 0;
}

int deleteRegressionObjects(Workspace& work, int methodCode) {
  static const KnownName kTestMatrices[] = {
      KnownName("_TMF2"), KnownName("_TMF3"), KnownName("_TMF4"), KnownName("_TMF5"),
      KnownName("_TMF6"), KnownName("_S0"),   KnownName("_S2"),   KnownName("_S3"),
      KnownName("_S8"),   KnownName("_S5"),   KnownName("_S9"),   KnownName("_S7"),
      KnownName("_S6"),   KnownName("_TMS2"), KnownName("_TMS3"), KnownName("_TMS4")};
  Removal removal{work};
  const WindowHandle owner = work.mainWindow;
  if (methodCode == 104) {
    for (int i = 1; i <= 7; ++i) removeNumbered(removal, Store::kSeries, true, i);
    compactSeriesStore(work, owner);
    for (int i = 8; i <= 12; ++i) removeNumbered(removal, Store::kScalar, true, i);
    return 0;
  }
  if (methodCode == 11) removePass(removal, 10);
  removePass(removal, methodCode);
  if (removal.blankedSeries > 0) compactSeriesStore(work, owner);
  removeAll(removal, Store::kMatrix, kTestMatrices);
  return 0;
}

}  // namespace tarsil
