// Names of the work's objects: the stores' lookups, the record of made objects and the journal
// that puts a failed statement's objects back, held against comparisons written out here.
#include <cctype>
#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "estimation/work_objects.h"
#include "tests/estimation/engine_fixture.h"

namespace tarsil {
namespace {

using namespace std::string_literals;

class ObjectNamesTest : public EngineTest {};

// The name upper-cased by std::toupper, trailing blanks dropped.
std::string upperTrimmed(std::string name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// The lookups' rule: the first field whose first 12 characters, compared as C strings, equal
// the name padded with blanks to 12; none for a longer name.
int firstStored(const std::vector<const char*>& fields, const std::string& name) {
  if (name.size() > 12) return -1;
  char padded[13];
  std::memset(padded, ' ', 12);
  std::memcpy(padded, name.data(), name.size());
  padded[12] = '\0';
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (std::strncmp(fields[k], padded, 12) == 0) return static_cast<int>(k);
  }
  return -1;
}

TEST_F(ObjectNamesTest, LookupsFindTheFirstFieldThatHoldsThePaddedName) {
  // Stored fields as the grid, the files and the engine may leave them: padded, cut short by a
  // NUL with other bytes after it, blank, twice the same name, twelve characters.
  const std::vector<std::string> stored = {
      "A           ", "AB\0CDEFGHIJ"s, "_RES        ", "ab          ", "            ",
      "ABCDEFGHIJKL", "_RES        ", "X1\0         "s, "Q\0\0\0\0\0\0\0\0\0\0\0"s};
  const std::vector<std::string> queries = {
      "A", "A ", "A           ", "A            ", "a", "AB", "AB\0"s, "AB\0CDEFGHIJ"s, "AB\0X"s,
      "_RES", "_RES   ", "ab", "AB ", "", " ", "ABCDEFGHIJKL", "ABCDEFGHIJK", "ABCDEFGHIJKLM",
      "X1", "X1\0"s, "X1\0ZZZ"s, "Q", "Q\0"s, "Z", "\0"s};
  SeriesStore& store = work.seriesStore;
  std::vector<const char*> seriesFields, scalarFields, matrixFields;
  for (std::size_t k = 0; k < stored.size(); ++k) {
    std::memcpy(store.seriesNames[k], stored[k].data(), 12);
    store.seriesNames[k][12] = '\0';
    std::memcpy(work.scalarTable.entries[k].name, stored[k].data(), 12);
    std::memcpy(work.matrixTable.entries[k].name, stored[k].data(), 12);
    seriesFields.push_back(store.seriesNames[k]);
    scalarFields.push_back(work.scalarTable.entries[k].name);
    matrixFields.push_back(work.matrixTable.entries[k].name);
  }
  store.seriesCount = static_cast<uint16_t>(stored.size());
  work.scalarCount = static_cast<int32_t>(stored.size());
  work.matrixTable.count = static_cast<int16_t>(stored.size());
  for (const std::string& q : queries) {
    EXPECT_EQ(findSeries(work, q), firstStored(seriesFields, q)) << '"' << q << '"';
    EXPECT_EQ(findScalar(work, q), firstStored(scalarFields, q)) << '"' << q << '"';
    EXPECT_EQ(findMatrix(work, q), firstStored(matrixFields, q)) << '"' << q << '"';
  }
  // Only the tables' counts are searched.
  store.seriesCount = 2;
  work.scalarCount = 2;
  work.matrixTable.count = 2;
  EXPECT_EQ(findSeries(work, "_RES"), -1);
  EXPECT_EQ(findScalar(work, "_RES"), -1);
  EXPECT_EQ(findMatrix(work, "_RES"), -1);
  EXPECT_EQ(findSeries(work, "A"), 0);
}

TEST_F(ObjectNamesTest, MadeNamesAgreeWithASetOfUpperCasedNamesThroughEveryChange) {
  // Around the longest name kept as a key (15 characters), with NULs, case and blanks.
  const std::vector<std::string> names = {
      "_XIND", "_xind  ", "_RESM", "_A", "_A\0"s, "_A\0\0"s, "", " ", "ABCDEFGHIJKLMNO",
      "abcdefghijklmno ", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOQ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123",
      " _XIND", "_X", "_DTE1", "_dte2", "\xe9t\xe9"};
  std::set<std::string> reference;
  const auto check = [&](const std::string& step) {
    EXPECT_EQ(work.lastRegression.reservedObjectsMade.size(), reference.size()) << step;
    for (const std::string& name : names) {
      EXPECT_EQ(isReservedObjectMade(work, name), reference.count(upperTrimmed(name)) == 1)
          << step << " asked about \"" << name << '"';
    }
  };
  // Notes and forgets in an order that empties and refills the set, each name twice.
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string& name = names[(i * 7 + round) % names.size()];
      noteReservedObjectMade(work, name);
      reference.insert(upperTrimmed(name));
      check("note " + name);
      if (i % 3 == 2) {
        const std::string& gone = names[(i * 5) % names.size()];
        forgetReservedObject(work, gone);
        reference.erase(upperTrimmed(gone));
        check("forget " + gone);
      }
    }
  }
  for (const std::string& name : names) {
    forgetReservedObject(work, name);
    reference.erase(upperTrimmed(name));
    check("forget " + name);
  }
  EXPECT_TRUE(work.lastRegression.reservedObjectsMade.empty());
}

TEST_F(ObjectNamesTest, ManyMadeNamesStayFoundThroughGrowthAndRemovalsInAnyOrder) {
  // Sets crowded to the limit of their room (31, 63 names) and grown several times (300),
  // in several sets of names, each removed in three orders.
  for (const int count : {31, 63, 300}) {
    for (int variant = 0; variant < (count < 300 ? 64 : 2); ++variant) {
      std::vector<std::string> names;
      for (int i = 0; i < count; ++i) {
        names.push_back("_W" + std::to_string(variant) + "_" + std::to_string(i));
      }
      for (int order = 0; order < 3; ++order) {
        std::set<std::string> reference;
        for (const std::string& name : names) {
          noteReservedObjectMade(work, name);
          reference.insert(name);
        }
        for (std::size_t step = 0; step < names.size(); ++step) {
          const std::size_t i = order == 0   ? step
                                : order == 1 ? names.size() - 1 - step
                                             : (step * 11) % names.size();
          forgetReservedObject(work, names[i]);
          reference.erase(names[i]);
          if (count == 300 && step % 10 != 0) continue;
          ASSERT_EQ(work.lastRegression.reservedObjectsMade.size(), reference.size()) << step;
          for (const std::string& name : names) {
            ASSERT_EQ(isReservedObjectMade(work, name), reference.count(name) == 1)
                << "order " << order << " step " << step << ' ' << name;
          }
        }
        EXPECT_TRUE(work.lastRegression.reservedObjectsMade.empty());
      }
    }
  }
}

TEST_F(ObjectNamesTest, AClaimTakesAMadeOrFreeNameAndRefusesAnyOther) {
  addScalar("_USER", 1);
  addSeries("_MADE", {2});
  noteReservedObjectMade(work, "_made");
  const struct {
    const char* name;
    bool taken;
  } cases[] = {{"_USER", false}, {"_user", true}, {"_MADE", true}, {"_made  ", true},
               {"_FREE", true},  {"_FREE", true}};
  for (const auto& c : cases) {
    const std::size_t messages = platform.messages.size();
    EXPECT_EQ(claimReservedName(work, kNoWindow, c.name), c.taken) << c.name;
    EXPECT_EQ(platform.messages.size(), messages + (c.taken ? 0 : 1)) << c.name;
    EXPECT_EQ(isReservedObjectMade(work, c.name), c.taken) << c.name;
  }
  EXPECT_EQ(messageTexts().back(), "Nombre reservado en uso: _USER");
  EXPECT_EQ(work.lastRegression.reservedObjectsMade.size(), 3u);  // _MADE, _USER (lower), _FREE
}

// What a failed statement must leave as it found it: each table's objects with their names,
// sizes and values, and the record of made objects, as text. (An object put back takes the
// end of its table, so the order within a table is not compared.)
std::string snapshotOf(const Workspace& work, const std::vector<std::string>& names) {
  std::multiset<std::string> scalars, matrices, series;
  for (int k = 0; k < work.scalarCount; ++k) {
    scalars.insert(std::string(work.scalarTable.entries[k].name, 12) + "=" +
                   std::to_string(work.scalarTable.entries[k].value));
  }
  for (int k = 0; k < work.matrixTable.count; ++k) {
    const MatrixEntry& m = work.matrixTable.entries[k];
    std::string text = std::string(m.name, 12) + ":" + std::to_string(m.rows) + "x" +
                       std::to_string(m.cols) + "=";
    for (int i = 0; i < m.rows * m.cols; ++i) text += std::to_string(m.values[i]) + ",";
    matrices.insert(text);
  }
  const SeriesStore& store = work.seriesStore;
  for (int j = 0; j < store.seriesCount; ++j) {
    std::string text = std::string(store.seriesNames[j], 12) + "=";
    for (int t = 0; t < 6; ++t) {
      text += store.presence[t][j] != 0 ? std::to_string(store.values[t][j]) + "," : "-,";
    }
    series.insert(text);
  }
  std::string out = "scalars";
  for (const auto& t : scalars) out += " [" + t + "]";
  out += "\nmatrices";
  for (const auto& t : matrices) out += " [" + t + "]";
  out += "\nseries";
  for (const auto& t : series) out += " [" + t + "]";
  out += "\nmade";
  for (const std::string& name : names) {
    if (isReservedObjectMade(work, name)) out += " " + upperTrimmed(name);
  }
  return out;
}

TEST_F(ObjectNamesTest, AFailedStatementPutsBackEveryObjectItsWritersChanged) {
  // Writers of each store, called with names as the engine writes them and with trailing
  // blanks, over objects of their own store, of another store, and new ones.
  const std::vector<double> values = {1.5, -2.5, 3.5};
  const bool valid[] = {true, false, true};
  using Writer = void (*)(Workspace&, const std::string&, const std::vector<double>&,
                          const bool*);
  const struct {
    const char* what;
    Writer write;
  } writers[] = {
      {"scalar", [](Workspace& w, const std::string& n, const std::vector<double>& v,
                    const bool*) { storeResultScalar(w, kNoWindow, n, v[0]); }},
      {"scalar removed", [](Workspace& w, const std::string& n, const std::vector<double>&,
                            const bool*) { removeScalarNamed(w, n); }},
      {"matrix", [](Workspace& w, const std::string& n, const std::vector<double>& v,
                    const bool*) {
         double* block = prepareResultMatrix(w, kNoWindow, n, 1, static_cast<int>(v.size()));
         if (block != nullptr) std::copy(v.begin(), v.end(), block);
       }},
      {"matrix removed", [](Workspace& w, const std::string& n, const std::vector<double>&,
                            const bool*) { removeMatrixNamed(w, n); }},
      {"series", [](Workspace& w, const std::string& n, const std::vector<double>& v,
                    const bool* ok) {
         storeResultSeries(w, kNoWindow, n, 1, static_cast<int>(v.size()), v.data(), ok);
       }},
  };
  const std::vector<std::string> names = {"_SC", "_SC   ", "_MA", "_MA ", "_SE",
                                          "_SE  ", "K",   "_NEW", "_NEW  "};
  for (const auto& writer : writers) {
    for (const std::string& name : names) {
      // An empty work again.
      while (work.matrixTable.count > 0) {
        removeMatrixNamed(work, std::string(work.matrixTable.entries[0].name, 12));
      }
      std::memset(work.scalarTable.entries, 0, sizeof work.scalarTable.entries);
      work.scalarCount = 0;
      for (int j = 0; j < work.seriesStore.seriesCount; ++j) {
        for (int t = 0; t < kMaxObservations; ++t) {
          work.seriesStore.values[t][j] = 0.0;
          work.seriesStore.presence[t][j] = 0;
        }
        forgetHeldRows(work.seriesStore, j);
      }
      work.seriesStore.seriesCount = 0;
      work.lastRegression.reservedObjectsMade = {};
      addScalar("_SC", 4.0);
      addScalar("K", 5.0);
      addSeries("_SE", {7, 8, 9});
      addSeries("Y", {1, 2});
      double* block = prepareResultMatrix(work, kNoWindow, "_MA", 2, 1);
      block[0] = 6.0;
      block[1] = 6.5;
      noteReservedObjectMade(work, "_SC");
      noteReservedObjectMade(work, "_MA");
      const std::string before = snapshotOf(work, names);
      {
        ResultTransaction transaction(work);
        writer.write(work, name, values, valid);
        // A second change of the same object is not noted again.
        writer.write(work, name, values, valid);
      }
      EXPECT_EQ(snapshotOf(work, names), before) << writer.what << " \"" << name << '"';
    }
  }
}

// The journal finds an object's earlier note among all of a statement's notes by name and
// store, and a statement never takes a finished one's notes for its own: statements that change
// more objects than the journal's first table holds (some twice, one name in two stores), the
// first on a new work, the others after one that changed the same objects and completed, put
// every object back when they fail.
TEST_F(ObjectNamesTest, AFailedStatementPutsBackEveryObjectHoweverManyItChanged) {
  std::vector<std::string> scalars, matrices, series;
  for (int i = 1; i <= 55; ++i) scalars.push_back("_S" + std::to_string(i));
  for (int i = 1; i <= 27; ++i) matrices.push_back("_M" + std::to_string(i));
  for (int i = 1; i <= 90; ++i) series.push_back("_V" + std::to_string(i));
  std::vector<std::string> names = {"K1", "K2", "K3", "KC1", "KC2", "KC3"};
  for (const auto* group : {&scalars, &matrices, &series}) {
    names.insert(names.end(), group->begin(), group->end());
  }
  for (const char* name : {"K1", "K2", "K3"}) addScalar(name, 5.0);
  for (std::size_t i = 0; i < scalars.size(); i += 3) addScalar(scalars[i], 0.5 + i);
  for (std::size_t i = 0; i < series.size(); i += 3) addSeries(series[i], {1.0 * i, 2.0});
  for (std::size_t i = 0; i < matrices.size(); i += 3) {
    double* block = prepareResultMatrix(work, kNoWindow, matrices[i], 1, 1);
    ASSERT_NE(block, nullptr);
    block[0] = 0.25 + i;
  }
  const auto change = [&](double base, const std::string& twoStores) {
    for (std::size_t i = 0; i < scalars.size(); ++i) {
      ASSERT_EQ(storeResultScalar(work, kNoWindow, scalars[i], base + i), 0);
      if (i % 5 == 0) removeScalarNamed(work, scalars[i]);
      if (i % 10 == 0) {
        ASSERT_EQ(storeResultScalar(work, kNoWindow, scalars[i], -base), 0);
      }
    }
    for (std::size_t i = 0; i < matrices.size(); ++i) {
      double* block = prepareResultMatrix(work, kNoWindow, matrices[i], 1, 2);
      ASSERT_NE(block, nullptr);
      block[0] = base;
      block[1] = base + i;
      if (i % 4 == 0) removeMatrixNamed(work, matrices[i]);
    }
    const double values[] = {base, base + 1, base + 2};
    for (std::size_t i = 0; i < series.size(); ++i) {
      ASSERT_EQ(storeResultSeries(work, kNoWindow, series[i], 0, 3, values, nullptr), 0);
      if (i % 7 == 0) {
        EXPECT_TRUE(blankSeriesNamed(work, series[i]));
      }
    }
    compactSeriesStore(work, kNoWindow);
    // A scalar's name goes to a new series.
    removeScalarNamed(work, twoStores);
    ASSERT_EQ(storeResultSeries(work, kNoWindow, twoStores, 1, 3, values, nullptr), 0);
    // Objects changed early, changed again after many notes.
    for (std::size_t i = 0; i < scalars.size(); i += 2) {
      ASSERT_EQ(storeResultScalar(work, kNoWindow, scalars[i], 2 * base + i), 0);
    }
    for (std::size_t i = 1; i < matrices.size(); i += 2) removeMatrixNamed(work, matrices[i]);
  };
  for (int round = 1; round <= 3; ++round) {
    const std::string before = snapshotOf(work, names);
    {
      ResultTransaction transaction(work);
      change(100.0 * round + 50.0, "K" + std::to_string(round));
    }
    EXPECT_EQ(snapshotOf(work, names), before) << "round " << round;
    ResultTransaction transaction(work);
    change(100.0 * round, "KC" + std::to_string(round));
    transaction.commit();
  }
}

TEST_F(ObjectNamesTest, AFailedStatementPutsBackEveryFieldOfTheRecord) {
  LastRegressionFields& fields = work.lastRegression;
  unsigned char pattern[sizeof(LastRegressionFields)];
  for (std::size_t i = 0; i < sizeof pattern; ++i) pattern[i] = static_cast<unsigned char>(i * 7 + 1);
  std::memcpy(static_cast<void*>(&fields), pattern, sizeof pattern);
  noteReservedObjectMade(work, "_KEPT");
  {
    ResultTransaction transaction(work);
    std::memset(static_cast<void*>(&fields), 0x5a, sizeof fields);
    noteReservedObjectMade(work, "_OTHER");
  }
  unsigned char after[sizeof(LastRegressionFields)];
  std::memcpy(after, static_cast<const void*>(&fields), sizeof after);
  // Up to the end of the last field: the bytes after it are padding. The remembered statement
  // texts go back with the rest.
  const std::size_t end = offsetof(LastRegressionFields, lastWeightExpression) +
                          sizeof fields.lastWeightExpression;
  for (std::size_t i = 0; i < end; ++i) EXPECT_EQ(after[i], pattern[i]) << "byte " << i;
  // The list of made objects follows the objects, not the record.
  EXPECT_TRUE(isReservedObjectMade(work, "_KEPT"));
  EXPECT_TRUE(isReservedObjectMade(work, "_OTHER"));
}

}  // namespace
}  // namespace tarsil
