// Flow control's conditions: a MIENTRAS or SI header read, its two sides run as statements
// into the condition scalars and compared; an SI header inside a loop read once from its
// template and its condition statements run from what was read of them.
#include <algorithm>
#include <string>

#include "platform/message_box.h"
#include "statements/flow_control.h"

namespace tarsil::flow {
namespace {

// Runs one condition statement; refuses a name that flow control did not make.
enum class ConditionRun { kDone, kFailed, kReserved };

int executeCondition(Flow& f, const std::string& statement, const ConditionReads& reads,
                     int side) {
  if (reads.texts == nullptr || !f.readOnce) return runHandedIn(f, statement);
  std::string& before = reads.texts[side];
  LoopStatement& read = reads.reads[side];
  if (before != statement) {
    before = statement;
    read = LoopStatement{};
    return runHandedIn(f, statement);
  }
  MarkedText text(f, statement, false, 0.0);
  return runReadStatement(f, read, statement, text, LoopValue{}, 0.0);
}

ConditionRun runConditionStatement(Flow& f, const std::string& statement,
                                   std::string_view name, bool& made,
                                   const ConditionReads& reads, int side) {
  if (!made && (findSeries(f.work, name) >= 0 || findScalar(f.work, name) >= 0 ||
                findMatrix(f.work, name) >= 0)) {
    showCancelled(f.owner, "Nombre reservado en uso: " + std::string(name));
    return ConditionRun::kReserved;
  }
  if (executeCondition(f, statement, reads, side) == 0) {
    return ConditionRun::kFailed;
  }
  made = true;
  return ConditionRun::kDone;
}

}  // namespace

bool compareConditionScalars(Flow& f, int op) {
  // Found again after any statement read from its text: only such a statement adds or
  // removes scalars.
  if (f.conditionsFoundAt != f.work.statementState.textStatements) {
    f.conditionSlots[0] = findScalar(f.work, kConditionLeftName);
    f.conditionSlots[1] = findScalar(f.work, kConditionRightName);
    f.conditionsFoundAt = f.work.statementState.textStatements;
  }
  const int left = f.conditionSlots[0];
  const int right = f.conditionSlots[1];
  if (left < 0 || right < 0) return false;
  const double a = f.work.scalarTable.entries[left].value;
  const double b = f.work.scalarTable.entries[right].value;
  switch (op) {
    case 1: return a > b;
    case 2: return a < b;
    case 3: return a >= b;
    case 4: return a <= b;
    case 5: return a != b;
    default: return a == b;
  }
}

namespace {

int readOperator(std::string_view header, std::size_t& pos) {
  if (pos < header.size()) {
    switch (header[pos]) {
      case '?': ++pos; return 3;
      case '@': ++pos; return 4;
      case '|': ++pos; return 5;
      default: break;
    }
  }
  const std::size_t start = pos;
  while (pos < header.size() &&
         (header[pos] == '<' || header[pos] == '>' || header[pos] == '=')) {
    ++pos;
  }
  const std::string_view op = header.substr(start, pos - start);
  if (op == ">") return 1;
  if (op == "<") return 2;
  if (op == ">=") return 3;
  if (op == "<=") return 4;
  if (op == "<>") return 5;
  if (op == "=") return 6;
  return 0;
}

// The left side of a MIENTRAS or SI header: from its "(" up to the comparison operator (or
// the header's end), and whether it is the list form's ENUM.
struct HeaderLeft {
  std::size_t end = 0;  // where the operator stands
  std::string_view text;
  bool isEnum = false;
};

// Reads past the header's first word and its blanks to the "(" and the left side after it:
// false when no "(" stands there (pos on what stands instead).
bool readHeaderLeft(std::string_view header, std::size_t& pos, HeaderLeft& left) {
  nextWord(header, pos);
  while (pos < header.size() && header[pos] == ' ') ++pos;
  if (pos >= header.size() || header[pos] != '(') return false;
  const std::size_t open = pos;
  std::size_t k = header.find_first_of("<>=?@|", open);
  if (k == std::string_view::npos) k = header.size();
  left.end = k;
  left.text = header.substr(open, k - open);
  std::size_t a = 1;
  std::size_t b = left.text.size();
  while (a < b && left.text[a] == ' ') ++a;
  while (b > a && left.text[b - 1] == ' ') --b;
  left.isEnum = left.text.substr(a, b - a) == "ENUM";
  return true;
}

// The condition statement of the left side, its "(" closed.
std::string leftConditionStatement(std::string_view left) {
  return "ESC " + std::string(kConditionLeftName) + " =  " + std::string(left) + ")";
}

// The condition statement of the right side read from pos (just past the operator) up to
// its ")" or the header's end; pos moves past it.
std::string rightConditionStatement(std::string_view header, std::size_t& pos) {
  while (pos < header.size() && header[pos] == ' ') ++pos;
  const std::size_t close = header.find(')', pos);
  const std::size_t rightEnd = close == std::string_view::npos ? header.size() : close + 1;
  std::string statement = "ESC " + std::string(kConditionRightName) + " = (  " +
                          std::string(header.substr(pos, rightEnd - pos));
  pos = rightEnd;
  return statement;
}

// Runs the condition statement of one side (0 left, 1 right): false after the message, for
// a statement too long, a reserved name in use, or a failure (refused at failPoint).
bool runConditionSide(Flow& f, const std::string& statement, int side,
                      const ConditionReads& reads, std::string_view text, int failPoint) {
  if (statement.size() > kLineField) {
    refuseLine(f, "ESC", statement);
    return false;
  }
  const std::string_view name = side == 0 ? kConditionLeftName : kConditionRightName;
  bool& made = side == 0 ? f.made.left : f.made.right;
  switch (runConditionStatement(f, statement, name, made, reads, side)) {
    case ConditionRun::kReserved: return false;
    case ConditionRun::kFailed: refuse(f, text, failPoint); return false;
    case ConditionRun::kDone: break;
  }
  return true;
}

}  // namespace

int runConditionReads(Flow& f, LoopStatement (&reads)[2], const std::string (&statements)[2],
                      const std::size_t (&marks)[2], const LoopValue& value, double rawValue) {
  const bool valued[2] = {marks[0] > 0, marks[1] > 0};
  const LoopValue values[2] = {valued[0] ? value : LoopValue{}, valued[1] ? value : LoopValue{}};
  const int planned = runScalarPlans(f.work, reads, values, 2, f.first, f.last);
  if (planned > 0) {
    f.lastPlanned = &reads[planned - 1];
    f.lastPlannedValue = rawValue;
  }
  for (int side = planned; side < 2; ++side) {
    MarkedText text(f, statements[side], valued[side], rawValue);
    if (runReadStatement(f, reads[side], statements[side], text, values[side], rawValue) == 0) {
      return side;
    }
  }
  return -1;
}

// Reads a MIENTRAS or SI header, runs its condition statements and compares: false after
// the message.
bool readCondition(Flow& f, std::string_view header, bool si, Condition& c, bool& holds,
                   const ConditionReads& reads) {
  const std::string_view text = si ? kSyntaxSi : kSyntax;
  const int base = si ? 100 : 0;
  std::size_t pos = 0;
  HeaderLeft left;
  if (!readHeaderLeft(header, pos, left)) {
    const char found = pos < header.size() ? header[pos] : ' ';
    refuse(f,
           "Error:[" + std::string(1, found) + "][" +
               std::string(header.substr(0, kLineField)) + "]",
           7);
    return false;
  }
  const std::size_t k = left.end;

  if (left.isEnum) {
    if (si) {  // the list form belongs to MIENTRAS
      refuse(f, text, base + 2);
      return false;
    }
    c.isEnum = true;
    pos = k < header.size() ? k + 1 : k;
    while (pos < header.size() && header[pos] == ' ') ++pos;
    while (pos < header.size() && header[pos] != ')') {
      const std::size_t start = pos;
      while (pos < header.size() && header[pos] != ' ' && header[pos] != ')') ++pos;
      const std::string_view name = header.substr(start, pos - start);
      if (!name.empty()) {
        if (name.size() > static_cast<std::size_t>(kNameLength) || c.names.size() >= kEnumNames) {
          refuse(f, text, base + 2);
          return false;
        }
        std::string padded(name);
        padded.resize(kNameLength, ' ');
        c.names.push_back(std::move(padded));
      }
      while (pos < header.size() && header[pos] == ' ') ++pos;
    }
    if (c.names.empty()) {
      refuse(f, text, base + 2);
      return false;
    }
    if (pos < header.size()) ++pos;  // the ")"
  } else {
    c.statements[0] = leftConditionStatement(left.text);
    if (!runConditionSide(f, c.statements[0], 0, reads, text, base + 2)) return false;
    pos = k;
    c.op = readOperator(header, pos);
    if (c.op == 0) {
      refuse(f, text, base + 3);
      return false;
    }
    c.statements[1] = rightConditionStatement(header, pos);
    if (!runConditionSide(f, c.statements[1], 1, reads, text, base + 4)) return false;
  }
  if (nextWord(header, pos) != "ENTONCES") {
    refuse(f, text, base + 5);
    return false;
  }
  if (!restIsEmpty(header, pos)) {
    refuse(f, text, base + 6);
    return false;
  }
  holds = c.isEnum || compareConditionScalars(f, c.op);
  return true;
}

namespace {

// Reads an SI header's template as readCondition reads the header, without running anything:
// false at any fault, and for the ENUM form (such a header is read at every pass, and refused
// there).
bool readSiTemplate(std::string_view header, SiHeaderRead& read) {
  std::size_t pos = 0;
  HeaderLeft left;
  if (!readHeaderLeft(header, pos, left) || left.isEnum) return false;
  read.statements[0] = leftConditionStatement(left.text);
  pos = left.end;
  read.op = readOperator(header, pos);
  if (read.op == 0) return false;
  read.statements[1] = rightConditionStatement(header, pos);
  if (nextWord(header, pos) != "ENTONCES" || !restIsEmpty(header, pos)) return false;
  for (int side = 0; side < 2; ++side) {
    const std::string& statement = read.statements[side];
    read.marks[side] =
        static_cast<std::size_t>(std::count(statement.begin(), statement.end(), kLoopValueMark));
  }
  return true;
}

}  // namespace

// The condition of an SI header inside a loop, from its template read once: false when the
// header must be read as text (its first pass, a fault, a value not written in plain digits,
// a statement that would be too long). done is false after the failure's message.
bool runSiTemplate(Flow& f, LineAtHand& headerLine, const Substitution& substitution,
                   SiHeaderRead*& read, bool& holds, bool& done) {
  done = true;
  CachedLine* c = headerLine.cached;
  read = nullptr;
  if (c == nullptr || !f.readOnce) return false;
  // The header as read, or its template with the loop value's places.
  bool asRead = false;
  if (headerLine.ready && headerLine.text.data() == c->line.text.data()) {
    asRead = true;
  } else if (headerLine.ready || !substitution.loopValue || c->markInLine) {
    return false;
  }
  read = &c->si;
  if (!read->made) {
    // A header holding the mark character itself is read as text.
    read->usable = asRead ? c->line.text.find(kLoopValueMark) == std::string::npos &&
                                readSiTemplate(c->line.text, *read)
                          : readSiTemplate(c->templateText, *read);
    read->made = true;
    return false;
  }
  if (!read->usable || !f.made.left || !f.made.right) return false;
  LoopValue value;
  if (read->marks[0] + read->marks[1] > 0) {
    value = loopValueOf(f, substitution.value);
    if (!value.plain) return false;
    for (int side = 0; side < 2; ++side) {
      const std::size_t length =
          read->statements[side].size() + read->marks[side] * (value.length - 1);
      if (read->marks[side] > 0 && length > kLineField) return false;
    }
  }
  const int failed = runConditionReads(f, read->reads, read->statements, read->marks, value,
                                       substitution.value);
  if (failed >= 0) {
    refuse(f, kSyntaxSi, failed == 0 ? 102 : 104);
    done = false;
    return true;
  }
  holds = compareConditionScalars(f, read->op);
  return true;
}

}  // namespace tarsil::flow
