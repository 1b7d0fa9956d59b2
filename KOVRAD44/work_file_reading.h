// Pieces of the work-file readers that both libraries use.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "workspace.h"

namespace tarsil::workfile {

// A regular file read as fixed-size records, in passes: the readers check the whole file
// in one pass and apply it in another, without holding it all in memory.
class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // False when the path is not a regular file that can be opened for reading.
  bool open(const std::string& path, int recordSize);

  // Calls visit(record) for each record from the start; false when visit refuses one, when a
  // read fails, or when the file ends inside a record.
  template <typename Visit>
  bool forEach(Visit visit) {
    if (!rewind()) return false;
    for (;;) {
      const unsigned char* record = next();
      if (record == nullptr) return atEnd_;
      if (!visit(record)) return false;
    }
  }

 private:
  bool rewind();
  // The next whole record, or nullptr at the end (atEnd_) or on a failure.
  const unsigned char* next();

  int descriptor_ = -1;
  int recordSize_ = 0;
  std::vector<unsigned char> buffer_;
  std::size_t filled_ = 0;
  std::size_t position_ = 0;
  bool atEnd_ = false;
};

// Fills a NUL-ended field of `size` bytes with blanks.
void blankField(char* field, int size);

// Sets a program field to a piece of the file's single-byte text, cut at the field's capacity.
void setField(char* field, std::size_t fieldSize, std::string_view piece);

// The decimal number at positions first..last of the range text: leading blanks skipped,
// stopping at the first character that is not a digit; blank or empty gives 0.
int rangeNumber(const char* rangeText, int first, int last);

// Empties the series (values, presence, names, observation labels) and the equation list;
// the observation count stays.
void clearSeriesData(Workspace& work);

// Blocks for matrix slots 0..count-1, taken from the work where a slot has one and
// allocated otherwise; false (the work untouched) when an allocation fails.
bool takeMatrixBlocks(Workspace& work, int count, std::vector<MatrixHandle>& blocks);

}  // namespace tarsil::workfile
