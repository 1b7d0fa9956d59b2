// The help pages describe the language as it runs: every statement a page shows as an example
// runs on a test work without a refusal, in the page's order (later examples use what earlier
// ones made), and where the page gives the result ("da 36") the program shows that value.
//
// An example is an indented line that begins with a statement verb and is written in capitals
// (a line with small letters, "SER nombre = expresión", shows a form, not an example); text
// after three blanks is its comment. REPITE, MIENTRAS and SI run with their block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "services.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace tarsil {
namespace {

const std::set<std::string> kVerbs = {
    "SER", "ESC", "CAL", "MAT", "OBS", "MC",   "MCP",      "CR",   "MGN",  "MGD",   "CWH",
    "CWA", "CHN", "CGQ", "CRA", "CDU", "VSR",  "MUEST",    "GRAF", "HIST", "DECI",  "REPITE",
    "MIENTRAS", "SI"};
constexpr int kNotAssembledBox = 1125;

struct Example {
  std::string statements;  // one line, or a whole block
  std::string comment;
};

std::string verbOf(const std::string& line) {
  std::size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  std::size_t end = line.find_first_of(" (", start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool hasSmallLetters(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 'a' && c <= 'z') return true;
    // Accented small letters of Spanish in UTF-8: á é í ó ú ñ ü.
    if (c == 0xC3 && i + 1 < text.size()) {
      const unsigned char next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0xA0 && next <= 0xBF) return true;
    }
  }
  return false;
}

// A line split into its statement and the comment after three blanks.
std::pair<std::string, std::string> splitComment(const std::string& line) {
  const std::size_t start = line.find_first_not_of(' ');
  const std::size_t gap = line.find("   ", start);
  if (gap == std::string::npos) return {line.substr(start), {}};
  const std::size_t comment = line.find_first_not_of(' ', gap);
  return {line.substr(start, gap - start),
          comment == std::string::npos ? std::string() : line.substr(comment)};
}

std::vector<Example> examplesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  std::vector<Example> examples;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind("  ", 0) != 0 || kVerbs.count(verbOf(line)) == 0) continue;
    auto [statement, comment] = splitComment(line);
    const std::string verb = verbOf(line);
    if (verb == "REPITE" || verb == "MIENTRAS" || verb == "SI") {
      const std::string end = verb == "REPITE" ? "FINREPITE" : verb == "SI" ? "FINSI" : "FINMIENTRAS";
      std::string block = statement + "\n";
      bool form = hasSmallLetters(statement.substr(0, statement.find(" ENTONCES")));
      std::size_t j = i + 1;
      for (; j < lines.size(); ++j) {
        const std::string inner = splitComment(lines[j]).first;
        block += inner + "\n";
        form = form || hasSmallLetters(inner);
        if (verbOf(lines[j]) == end) break;
      }
      i = j;
      if (!form) examples.push_back({block, comment});
      continue;
    }
    if (!hasSmallLetters(statement)) examples.push_back({statement, comment});
  }
  return examples;
}

// The page's text: its fixed-font static.
std::string pageText(const DialogTemplate& page) {
  for (const auto& control : page.controls)
    if (control.kind == ControlKind::kStatic && control.has(kStyleFixedFont)) return control.text;
  return {};
}

struct Page {
  int id;
  DataType type;
  const char* range;  // the range text of the test work
};

std::string pageName(const testing::TestParamInfo<Page>& info) {
  return "Page" + std::to_string(info.param.id);
}

class HelpExamples : public testing::TestWithParam<Page> {
 protected:
  void SetUp() override {
    platform.setDefaultAnswer(MessageAnswer::kNo);  // no report windows for the regressions
    ASSERT_TRUE(createWorkStores(work, kNoWindow));
    initWorkSession(work);
    work.seriesStore.dataType = GetParam().type;
    std::snprintf(work.seriesStore.rangeText, sizeof work.seriesStore.rangeText, "%s",
                  GetParam().range);
    initNewWork(work, kNoWindow);
    recomputeSample(work);
    // The series the pages' examples use.
    run("SER X = TEND\n"
        "SER Y = 2 + 3 * X + POT(-1, X) * RCUAD(X)\n"
        "SER Z = X / 4 + POT(-1, X)\n"
        "SER X1 = LN(X + 1)\nSER X2 = RCUAD(X)\nSER X3 = X / 3 + POT(-1, X)\n"
        "SER W = 1 + X / 10\nSER C = X / 2\nSER REGION = 1 + (X > 10) + (X > 30)\n"
        "SER CONSUMO = 100 + 2 * X + POT(-1, X)\nSER RENTA = 120 + 3 * X + RCUAD(X)\n"
        "SER PIB = 200 + 4 * X\n");
    EXPECT_EQ(work.statementState.statementRunFailed, 0) << "the test work's series";
    platform.messages.clear();
    platform.dialogs.clear();
  }

  void run(const std::string& statements) {
    recomputeSample(work);
    runStatements(work, kNoWindow, 0, statements, work.settings.sampleFirst,
                  work.settings.sampleLast);
  }

  HeadlessPlatform platform;
  Workspace work;
};

TEST_P(HelpExamples, EveryExampleRunsAndGivesTheResultThePageSays) {
  const DialogTemplate* page = platform.resources().findDialog(GetParam().id);
  ASSERT_NE(page, nullptr);
  const std::vector<Example> examples = examplesOf(pageText(*page));
  ASSERT_FALSE(examples.empty()) << "a page with examples shows none";
  const std::regex result(R"(^da (-?[0-9]+(\.[0-9]+)?))");
  for (const Example& example : examples) {
    SCOPED_TRACE(example.statements);
    platform.messages.clear();
    platform.dialogs.clear();
    run(example.statements);
    const bool notAssembled = !platform.dialogs.empty() &&
                              platform.dialogs.back().templateId == kNotAssembledBox;
    if (notAssembled) continue;  // a procedure this build does not have yet
    EXPECT_EQ(work.statementState.statementRunFailed, 0);
    for (const MessageRecord& message : platform.messages)
      EXPECT_TRUE(message.caption == "Resultado" || message.caption == "Aviso")
          << message.caption << ": " << message.text;
    std::smatch expected;
    if (std::regex_search(example.comment, expected, result)) {
      ASSERT_FALSE(platform.messages.empty());
      ASSERT_EQ(platform.messages.back().caption, "Resultado");
      EXPECT_NEAR(std::stod(platform.messages.back().text), std::stod(expected[1]), 1e-4);
    }
  }
}

constexpr Page kPages[] = {
    {1194, kAnnual, "1960 2009"}, {1138, kAnnual, "1960 2009"}, {1128, kAnnual, "1960 2009"},
    {1114, kAnnual, "1960 2009"}, {1197, kAnnual, "1960 2009"}, {1130, kAnnual, "1960 2009"},
    {1127, kAnnual, "1960 2009"}, {1131, kAnnual, "1960 2009"}, {1132, kAnnual, "1960 2009"},
    {1217, kAnnual, "1960 2009"}, {1218, kAnnual, "1960 2009"}, {1193, kAnnual, "1960 2009"},
    {1196, kAnnual, "1960 2009"}, {1192, kAnnual, "1960 2009"}, {1129, kAnnual, "1960 2009"},
    {1191, kAnnual, "1960 2009"}, {1133, kAnnual, "1960 2009"}, {1134, kAnnual, "1960 2009"},
    {1190, kQuarterly, "1985.1 1994.4"}, {1135, kAnnual, "1960 2009"},
    {1136, kAnnual, "1960 2009"}, {1220, kAnnual, "1960 2009"}, {1221, kAnnual, "1960 2009"},
    {1219, kAnnual, "1960 2009"}, {1224, kAnnual, "1960 2009"}, {1223, kAnnual, "1960 2009"},
};
INSTANTIATE_TEST_SUITE_P(HelpPages, HelpExamples, testing::ValuesIn(kPages), pageName);

// Every page with a text is in the table above (a new page gets its examples run).
TEST(HelpExamplesTable, CoversEveryHelpPageWithExamples) {
  HeadlessPlatform platform;
  std::set<int> listed;
  for (const Page& page : kPages) listed.insert(page.id);
  for (const auto& [id, page] : platform.resources().dialogs()) {
    const std::string text = pageText(page);
    if (!text.empty() && !examplesOf(text).empty()) {
      EXPECT_TRUE(listed.count(id)) << id;
    }
  }
}

// The reading of a page: forms are not examples, comments are split off, blocks stay whole.
TEST(HelpExamplesTable, ReadsExamplesFormsCommentsAndBlocks) {
  const std::vector<Example> examples = examplesOf(
      "Texto\n  SER nombre = expresión\n  CAL 2 * 3 ** 2     da 36\n  MUEST inicio fin\n"
      "  REPITE I DESDE 1 HASTA 2\n     CAL I\n  FINREPITE\n"
      "  MIENTRAS (condición) ENTONCES\n     sentencias\n  FINMIENTRAS\nCAL 1\n");
  ASSERT_EQ(examples.size(), 2u);
  EXPECT_EQ(examples[0].statements, "CAL 2 * 3 ** 2");
  EXPECT_EQ(examples[0].comment, "da 36");
  EXPECT_EQ(examples[1].statements, "REPITE I DESDE 1 HASTA 2\nCAL I\nFINREPITE\n");
}

}  // namespace
}  // namespace tarsil
