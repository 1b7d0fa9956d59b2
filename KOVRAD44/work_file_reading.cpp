// Whole-file reading and matrix blocks for the work-file readers.
#include "KOVRAD44/work_file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "KOVRAD44/text_encoding.h"

namespace tarsil {

namespace workfile {

namespace {

constexpr std::size_t kRecordsPerRead = 1024;  // small enough to stay on the heap

}  // namespace

RecordFile::~RecordFile() {
  if (descriptor_ >= 0) close(descriptor_);
}

bool RecordFile::open(const std::string& path, int recordSize) {
  // Non-blocking, so that a pipe or device named by mistake cannot hang the open.
  descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor_ < 0) return false;
  struct stat info;
  if (fstat(descriptor_, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  recordSize_ = recordSize;
  buffer_.resize(static_cast<std::size_t>(recordSize) * kRecordsPerRead);
  return true;
}

bool RecordFile::rewind() {
  if (descriptor_ < 0 || lseek(descriptor_, 0, SEEK_SET) != 0) return false;
  filled_ = 0;
  position_ = 0;
  atEnd_ = false;
  return true;
}

const unsigned char* RecordFile::next() {
  std::size_t size = static_cast<std::size_t>(recordSize_);
  if (filled_ - position_ < size) {
    // Keep the piece of a record that the last read ended in, and read on after it.
    std::size_t rest = filled_ - position_;
    std::memmove(buffer_.data(), buffer_.data() + position_, rest);
    filled_ = rest;
    position_ = 0;
    while (filled_ < size) {
      ssize_t got = read(descriptor_, buffer_.data() + filled_, buffer_.size() - filled_);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return nullptr;
      if (got == 0) {
        atEnd_ = filled_ == 0;  // a piece shorter than a record is not an end
        return nullptr;
      }
      filled_ += static_cast<std::size_t>(got);
    }
  }
  const unsigned char* record = buffer_.data() + position_;
  position_ += size;
  return record;
}

void blankField(char* field, int size) {
  std::memset(field, ' ', static_cast<std::size_t>(size - 1));
  field[size - 1] = '\0';
}

void setField(char* field, std::size_t fieldSize, std::string_view piece) {
  copyIntoField(windows1252ToUtf8(piece), field, fieldSize);
}

int rangeNumber(const char* rangeText, int first, int last) {
  std::string_view text = fieldText(rangeText, kRangeTextSize);
  int value = 0;
  int at = first;
  while (at <= last && at < static_cast<int>(text.size()) && text[at] == ' ') ++at;
  for (; at <= last && at < static_cast<int>(text.size()); ++at) {
    if (text[at] < '0' || text[at] > '9') break;
    value = value * 10 + (text[at] - '0');
  }
  return value;
}

void clearSeriesData(Workspace& work) {
  SeriesStore& store = work.seriesStore;
  store.seriesCount = 0;
  std::memset(store.values, 0, sizeof(double) * kMaxObservations * kMaxSeries);
  std::memset(store.presence, 0, sizeof(int32_t) * kMaxObservations * kMaxSeries);
  for (auto& name : store.seriesNames) blankField(name, kNameFieldSize);
  for (int t = 0; t < kMaxObservations; ++t) {
    blankField(store.observationLabels[t], kObservationLabelSize);
  }
  EquationList& list = work.equationList;
  list.count = 0;
  for (int i = 0; i < kEquationSlots; ++i) {
    list.codes[i][0] = '\0';
    if (list.texts[i] != nullptr) list.texts[i][0] = '\0';
  }
}

bool takeMatrixBlocks(Workspace& work, int count, std::vector<MatrixHandle>& blocks) {
  blocks.clear();
  blocks.resize(kMatrixSlots);
  // Allocate first, so that a failure leaves every block of the work where it was.
  for (int k = 0; k < count; ++k) {
    if (work.matrixHandles[k] == nullptr) {
      blocks[k].reset(new (std::nothrow) double[kMatrixBlockSize]);
      if (blocks[k] == nullptr) return false;
    }
  }
  for (int k = 0; k < count; ++k) {
    if (blocks[k] == nullptr) blocks[k] = std::move(work.matrixHandles[k]);
  }
  return true;
}

}  // namespace workfile

}  // namespace tarsil
