// Whole-file reading and matrix blocks for the work-file readers.
#include "KOVRAD44/work_file_reading.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "KOVRAD44/messages.h"
#include "KOVRAD44/text_encoding.h"
#include "platform/message_box.h"
#include "shell/name_rule.h"

namespace tarsil {

namespace workfile {

namespace {

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

RecordFile::~RecordFile() { release(); }

void RecordFile::release() {
  if (bytes_ != nullptr) munmap(bytes_, capacity_);
  bytes_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

// Memory for `capacity` bytes that keeps those already read. It is taken from the system
// as it is, not cleared (the read fills it), and in large pages where the system offers
// them: a full work file takes tens of megabytes, and touching them page by page for the
// first time would cost more than reading them.
bool RecordFile::reserve(std::size_t capacity) {
  constexpr std::size_t kLargePage = std::size_t{2} << 20;
  void* memory = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return false;
  if (capacity >= kLargePage) madvise(memory, capacity, MADV_HUGEPAGE);  // only a hint
  unsigned char* bytes = static_cast<unsigned char*>(memory);
  const std::size_t kept = size_;
  if (kept > 0) std::memcpy(bytes, bytes_, kept);
  release();
  bytes_ = bytes;
  size_ = kept;
  capacity_ = capacity;
  return true;
}

bool RecordFile::open(const std::string& path, int recordSize) {
  recordSize_ = recordSize;
  release();
  // Non-blocking, so that a pipe or device named by mistake cannot hang the open.
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) return false;
  struct stat info;
  if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (static_cast<std::size_t>(info.st_size) > kMaxFileBytes) return false;
  // Room for the whole file and its end: the read that finds the end needs no more memory.
  constexpr std::size_t kSlack = std::size_t{1} << 16;
  if (!reserve(std::min(kMaxFileBytes, static_cast<std::size_t>(info.st_size) + kSlack))) {
    return false;
  }
  // Read to the end, also if the file grew since fstat; never past the largest size.
  for (;;) {
    if (size_ == capacity_) {
      if (capacity_ >= kMaxFileBytes) {
        release();
        return false;
      }
      if (!reserve(std::min(kMaxFileBytes, capacity_ + std::max(kSlack, capacity_ / 2)))) {
        release();
        return false;
      }
    }
    ssize_t got = read(file.fd, bytes_ + size_, capacity_ - size_);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      release();
      return false;
    }
    if (got == 0) break;
    size_ += static_cast<std::size_t>(got);
  }
  return true;
}

void showReadRefusal(WindowHandle owner, const std::string& repeatedSeries) {
  std::string text(kReadError);
  if (!repeatedSeries.empty()) {
    text = kRepeatedSeries;
    text.replace(text.find("%s"), 2, repeatedSeries);
  }
  showMessage(owner, text, kFileCaption, MessageIcon::kError, MessageButtons::kOk);
}

bool isStoredName(std::string_view bytes) {
  if (bytes.size() != static_cast<std::size_t>(kNameLength)) return false;
  char name[kNameFieldSize];
  std::memcpy(name, bytes.data(), bytes.size());
  name[kNameLength] = '\0';
  return validateName(name) == 1 && std::memcmp(name, bytes.data(), bytes.size()) == 0;
}

std::optional<std::string> fileNameByRule(std::string_view bytes) {
  if (bytes.size() > static_cast<std::size_t>(kNameLength)) return std::nullopt;
  char name[kNameFieldSize] = {};
  std::memcpy(name, bytes.data(), bytes.size());
  if (validateName(name) != 1) return std::nullopt;
  return std::string(name, kNameLength);
}

bool isPrintableText(std::string_view bytes) {
  for (char c : bytes) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
    if (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D) return false;
  }
  return true;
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
  forgetAllHeldRows(store);
  std::memset(store.values, 0, sizeof(double) * kMaxObservations * kMaxSeries);
  std::memset(store.presence, 0, sizeof(int32_t) * kMaxObservations * kMaxSeries);
  for (auto& name : store.seriesNames) blankField(name, kNameFieldSize);
  for (int t = 0; t < kMaxObservations; ++t) {
    blankTextField(store.observationLabels[t], kObservationLabelSize, kLabelLength);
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
