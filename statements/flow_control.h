// Flow control's shared reading of a block, for its three files: the block's lines and the
// statements they hold (flow_lines.cpp), the conditions of MIENTRAS and SI headers
// (flow_conditions.cpp), and the REPITE, MIENTRAS and SI blocks themselves (flow_control.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "statements/statement_interpreter.h"

namespace tarsil::flow {

enum BlockKind { kRepite = 0, kMientras = 1, kSi = 2 };

// Headers, block lines after substitution and the condition statements hold at most 99
// characters; the REPITE variable's name 55; the ENUM list 100 names of 12.
inline constexpr std::size_t kLineField = 99;
inline constexpr std::size_t kWordField = 59;
inline constexpr std::size_t kLoopNameField = 55;
inline constexpr std::size_t kEnumNames = 100;

inline constexpr std::string_view kSyntax = "Sintaxis no adecuada";
inline constexpr std::string_view kSyntaxSi = "Sintaxis no idónea";

struct BlockLine {
  std::size_t start = 0;  // offset of the line's first character in the block text
  std::size_t end = 0;    // offset just after its last character
  std::string text;       // trailing blanks removed, upper case
};

// What a line's first word makes of it.
enum class LineKind { kSkip, kVerb, kSi, kSino, kRompe, kContinua, kOther };

// A line's first word, whether anything follows it, and its kind.
struct LineHead {
  std::string word;
  bool restEmpty = true;
  LineKind kind = LineKind::kSkip;
  bool estimation = false;  // the verb begins with MC
};

struct CachedLine;

// A line of an SI block's part not taken that holds the loop value: its template's length
// and the value's places in it.
struct ValuedLine {
  std::size_t length = 0;
  std::size_t marks = 0;
};

// An SI header inside a loop read once from its template: its two condition statements with
// the loop value's places, and the FINSI line that closes it.
struct SiHeaderRead {
  bool made = false;
  bool usable = false;  // read without fault: the conditions run from their templates
  int op = 0;
  std::string statements[2];
  std::size_t marks[2] = {0, 0};
  LoopStatement reads[2];
  bool endKnown = false;
  BlockLine endLine;
  // The part not taken, when each of its lines was seen to be a comment or a statement line
  // whose head was read once: passed over whole while its lines holding the value fit.
  bool passKnown = false;
  CachedLine* passEnd = nullptr;  // the end line
  std::vector<ValuedLine> passValued;
};

// A line of the block text read once per block run. For the loop's substitution it keeps
// the line with kLoopValueMark wherever the substituted word stood, cut at the marks.
struct CachedLine {
  bool read = false;
  bool found = false;
  BlockLine line;
  std::size_t next = 0;  // where reading goes on after it
  std::string word;      // the substituted word the pieces were made for
  const char* wordSource = nullptr;  // where that word was last read from
  bool piecesMade = false;
  bool substituted = false;  // the word stands in the line
  bool markInLine = false;   // the line holds the mark character itself: text road only
  std::string templateText;
  std::vector<std::string> pieces;
  std::string text;  // this pass's line
  bool textFor = false;    // text holds the line for textValue
  double textValue = 0.0;
  LoopStatement statement;
  std::size_t marks = 0;     // places of the loop value in templateText
  bool plainHeadMade = false;
  LineHead plainHead;        // the head of the line as read
  bool valueHeadMade = false;
  bool valueHeadUsable = false;  // the value does not stand in the template's first word
  LineHead valueHead;            // the head of the template
  CachedLine* following = nullptr;  // the line read after this one
  std::size_t jumpOffset = 0;       // where reading last went on elsewhere (a loop's body)
  CachedLine* jump = nullptr;
  SiHeaderRead si;
  // An SI header's two condition statements, read once while their text stays the same.
  std::string conditionTexts[2];
  LoopStatement conditions[2];
};

// A body line ready to be read: the loop value or the ENUM name substituted.
struct Substitution {
  std::string_view word;
  std::string_view replacement;  // an ENUM name; the loop value's text is written when needed
  bool loopValue = false;        // the replacement is the loop value
  double value = 0.0;
};

struct Flow {
  Workspace& work;
  WindowHandle owner;
  std::string_view text;  // the block text
  int first;              // the block's own copies of the sample
  int last;
  ConditionScalarsMade& made;
  std::string loopName = " ";
  bool loopBreak = false;
  bool branchSkip = false;
  // Lines and statements read once per block run; off on the plain road.
  bool readOnce = false;
  std::unordered_map<std::size_t, CachedLine> lines{};
  // The text of the loop value last written, and the number the evaluator reads from it.
  bool valueWritten = false;
  double writtenValue = 0.0;
  std::string valueText{};
  double valueRead = 0.0;
  // The loop value as the statements of the pass read it.
  bool valueKnown = false;
  double knownValue = 0.0;
  LoopValue value{};
  // The line read last (the next is found from it), and the statement run last when it ran
  // by its plan, with its pass's value: its line goes into the level buffer at the end.
  CachedLine* lastLine = nullptr;
  // The hourglass stands since it was last asked for: only a statement read from its text
  // (or a message) can change the cursor, so the lines between ask for nothing.
  bool hourglassShown = false;
  LoopStatement* lastPlanned = nullptr;
  double lastPlannedValue = 0.0;
  // The condition scalars' slots, and the count of statements read from text they were
  // found at.
  int64_t conditionsFoundAt = -1;
  int conditionSlots[2] = {-1, -1};
};

// A line taken from the block text. Its text with the substitution made is written only when
// something reads it (lineText).
struct LineAtHand {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string_view text;  // when ready
  bool ready = false;
  CachedLine* cached = nullptr;  // the line read once; none on the plain road
  BlockLine plainLine;           // the plain road's line and text
  std::string plainText;
};

// The condition of a MIENTRAS or SI header.
struct Condition {
  bool isEnum = false;
  std::vector<std::string> names;  // ENUM form, each padded to 12
  std::string statements[2];  // the left side's, the right side's
  int op = 0;  // 1 ">", 2 "<", 3 ">=", 4 "<=", 5 "<>", 6 "="
  // The two statements as read once, for a MIENTRAS loop's passes.
  LoopStatement reads[2];
};

// A condition statement of an SI header met at every pass of a loop: read once from the
// second pass on which its text is the same as at the pass before.
struct ConditionReads {
  std::string* texts = nullptr;  // two
  LoopStatement* reads = nullptr;
};

// A statement text with the loop value's text where kLoopValueMark stands.
struct MarkedText final : LoopLineText {
  MarkedText(Flow& flow, std::string_view marked, bool valued, double loopValue)
      : f(flow), text(marked), hasValue(valued), value(loopValue) {}
  std::string_view line() override;
  std::string_view valueText() override;
  Flow& f;
  std::string_view text;
  bool hasValue;
  double value;
  std::string written;
};

// --- The block's lines (flow_lines.cpp) -------------------------------------------------

// The next word of a line: a break character other than the blank stands alone when first.
std::string_view nextWord(std::string_view line, std::size_t& pos);
bool restIsEmpty(std::string_view line, std::size_t pos);
// A non-empty word of digits and points, "-" allowed first in a word of two or more.
bool isLoopNumber(std::string_view word);
double readLoopNumber(std::string_view word);
// The loop value written into a line: the shortest text that reads back as the same double.
std::string_view loopValueText(Flow& f, double value);
// The loop value as a statement reads it from its text.
const LoopValue& loopValueOf(Flow& f, double value);
void refuse(const Flow& f, std::string_view text, int point);
void refuseLine(const Flow& f, std::string_view word, std::string_view line);
// The next non-empty line at or after offset (offset moves past it), substituted.
bool takeBlockLine(Flow& f, std::size_t& offset, const Substitution& substitution,
                   LineAtHand& at);
// The line's text with the substitution made.
std::string_view lineText(Flow& f, LineAtHand& at, const Substitution& substitution);
// The next non-empty line as takeBlockLine takes it, with its head (its first word, whether
// anything follows, its kind) and the length of its text with the substitution made: the
// head, or nullptr at the block's end.
const LineHead* nextBlockLine(Flow& f, std::size_t& offset, const Substitution& substitution,
                              LineAtHand& at, LineHead& scratch, std::size_t& length);
// Runs a statement read once and notes whether its line is owed to the level buffer.
int runReadStatement(Flow& f, LoopStatement& statement, std::string_view templateText,
                     LoopLineText& text, const LoopValue& value, double rawValue);
// The level buffer takes the line of the statement last run by its plan.
void writeOwedLine(Flow& f);
int runHandedIn(Flow& f, std::string_view text);
// A statement line of a block: run unless ROMPE or an SI part not taken holds it back.
bool runBodyStatement(Flow& f, const LineHead& head, LineAtHand& at,
                      const Substitution& substitution);

// --- The conditions (flow_conditions.cpp) -----------------------------------------------

// Runs a condition's two statements read once, the loop value in those whose templates hold
// it (marks: its places in each): by their plans where they can be, else as runReadStatement
// runs them. The side that failed, or -1 when both are done.
int runConditionReads(Flow& f, LoopStatement (&reads)[2], const std::string (&statements)[2],
                      const std::size_t (&marks)[2], const LoopValue& value, double rawValue);
// Compares the two condition scalars by the header's operator.
bool compareConditionScalars(Flow& f, int op);
// Reads a MIENTRAS or SI header, runs its condition statements and compares: false after
// the message.
bool readCondition(Flow& f, std::string_view header, bool si, Condition& c, bool& holds,
                   const ConditionReads& reads = {});
// The condition of an SI header inside a loop, from its template read once: false when the
// header must be read as text. done is false after the failure's message.
bool runSiTemplate(Flow& f, LineAtHand& headerLine, const Substitution& substitution,
                   SiHeaderRead*& read, bool& holds, bool& done);

}  // namespace tarsil::flow
