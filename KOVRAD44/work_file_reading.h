// Pieces of the work-file readers that both libraries use.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_handle.h"
#include "workspace.h"

namespace tarsil::workfile {

// A regular file read once, whole, as fixed-size records: the readers check these bytes in
// one pass and apply the very same bytes in another, so a file that changes on disk in
// between cannot leave a half-read work.
class RecordFile {
 public:
  // Larger than any work file either writer makes (about 65 MB at full capacity); a bigger
  // file is not a work file and is not read into memory.
  static constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;

  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // False when the path is not a regular file that can be read whole, or is too large.
  bool open(const std::string& path, int recordSize);

  // What a last piece shorter than a record means: a cut file, or the fill some programs
  // wrote up to the end of a disk block (Ctrl-Z or NUL bytes), which holds nothing.
  enum class ShortEnd { kRefused, kIgnored };

  // Calls visit(record) for each whole record from the start; false when visit refuses one
  // or when the file ends inside a record that `shortEnd` refuses.
  template <typename Visit>
  bool forEach(Visit visit, ShortEnd shortEnd = ShortEnd::kRefused) const {
    const std::size_t size = static_cast<std::size_t>(recordSize_);
    if (size == 0) return false;
    const std::size_t whole = size_ - size_ % size;
    for (std::size_t at = 0; at < whole; at += size) {
      if (!visit(bytes_ + at)) return false;
    }
    return whole == size_ || shortEnd == ShortEnd::kIgnored;
  }

 private:
  bool reserve(std::size_t capacity);
  void release();

  int recordSize_ = 0;
  // The file's bytes: size_ of them read into memory of capacity_ bytes of its own.
  unsigned char* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// A file a reader refused, said under the work-file caption: when it holds two series of one
// code (`repeatedSeries`, as comparedSeriesCode names it) it is named, as the save's refusal
// of such a work names it; anything else is a read error.
void showReadRefusal(WindowHandle owner, const std::string& repeatedSeries);

// Whether a name read from a file is one the program holds: 12 characters, in the form the
// name rule leaves a name it accepts (blank-filled, upper case).
bool isStoredName(std::string_view bytes);

// A name read from a file in the form the name rule leaves it (blank-filled to 12
// characters, upper case); nothing when the rule refuses it.
std::optional<std::string> fileNameByRule(std::string_view bytes);

// Whether a text read from a file holds only printable characters of its 8-bit set: no
// control character, and none of the byte values the set leaves unassigned.
bool isPrintableText(std::string_view bytes);

// Whether the TR2 work file at `path` is one the reader opens; nothing is changed. The writer
// reads back what it wrote with it before the file replaces the old one.
bool isReadableWorkFile(Workspace& work, const std::string& path);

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
