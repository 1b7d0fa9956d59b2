// Works, files and records for the work-file tests.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace tarsil::testing {

// A work with its stores created and in the no-work state.
inline std::unique_ptr<Workspace> makeWork() {
  auto work = std::make_unique<Workspace>();
  if (!createWorkStores(*work, kNoWindow)) std::abort();
  initWorkSession(*work);
  for (int t = 0; t < kMaxObservations; ++t) {
    std::strcpy(work->seriesStore.observationLabels[t], "            ");
  }
  for (auto& name : work->seriesStore.seriesNames) std::strcpy(name, "            ");
  return work;
}

inline void setText(char* field, std::size_t size, const char* text) {
  std::strncpy(field, text, size - 1);
  field[size - 1] = '\0';
}

// Appends a series named `name` (padded to 12); its observations start missing.
inline int addSeries(Workspace& work, const char* name) {
  SeriesStore& store = work.seriesStore;
  int j = store.seriesCount++;
  std::snprintf(store.seriesNames[j], kNameFieldSize, "%-12.12s", name);
  return j;
}

inline void setValue(Workspace& work, int t, int j, double value) {
  work.seriesStore.values[t][j] = value;
  work.seriesStore.presence[t][j] = 1;
}

inline int addScalar(Workspace& work, const char* name, double value) {
  int k = work.scalarCount++;
  std::snprintf(work.scalarTable.entries[k].name, sizeof(ScalarEntry::name), "%-12.12s", name);
  work.scalarTable.entries[k].value = value;
  return k;
}

inline int addMatrix(Workspace& work, const char* name, int rows, int cols) {
  int k = work.matrixTable.count++;
  double* block = allocateMatrixBlock(work, k);
  MatrixEntry& entry = work.matrixTable.entries[k];
  std::snprintf(entry.name, sizeof entry.name, "%-12.12s", name);
  entry.rows = static_cast<int16_t>(rows);
  entry.cols = static_cast<int16_t>(cols);
  entry.values = block;
  return k;
}

// A folder of its own under the system's temporary folder, removed at the end.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "workfiles-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) std::abort();
    path_ = name.data();
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }
  // The names of the files in the folder.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline std::vector<unsigned char> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Dates the last write of every name in `folder` (not following links) a minute back: what a
// save killed or refused long enough ago left, which the next save takes for a leftover.
inline void ageEntries(const std::string& folder) {
  const timespec then[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    utimensat(AT_FDCWD, entry.path().c_str(), then, AT_SYMLINK_NOFOLLOW);
}

// Reads a fixture written as hexadecimal bytes; "#" starts a comment to the end of its line.
inline std::vector<unsigned char> hexFixture(const std::string& path) {
  std::ifstream in(path);
  std::vector<unsigned char> bytes;
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    for (std::size_t i = 0; i < line.size();) {
      if (std::isxdigit(static_cast<unsigned char>(line[i])) && i + 1 < line.size() &&
          std::isxdigit(static_cast<unsigned char>(line[i + 1]))) {
        bytes.push_back(static_cast<unsigned char>(std::stoi(line.substr(i, 2), nullptr, 16)));
        i += 2;
      } else {
        ++i;
      }
    }
  }
  return bytes;
}

// Bytes this process has taken through read() so far, as the kernel counts them; -1 when the
// count is not available.
inline long long bytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

// Builds records of a fixed size for crafted files: kind, sub-kind and fields by offset.
class RecordBuilder {
 public:
  explicit RecordBuilder(int size) : size_(size) {}
  RecordBuilder& record(char kind, char subKind = 0) {
    bytes_.resize(bytes_.size() + static_cast<std::size_t>(size_), 0);
    at_ = bytes_.size() - static_cast<std::size_t>(size_);
    bytes_[at_] = static_cast<unsigned char>(kind);
    if (subKind != 0) bytes_[at_ + 8] = static_cast<unsigned char>(subKind);
    return *this;
  }
  RecordBuilder& byte(int offset, unsigned char value) {
    bytes_[at_ + static_cast<std::size_t>(offset)] = value;
    return *this;
  }
  RecordBuilder& i32(int offset, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes_[at_ + offset + i] = static_cast<unsigned char>(v >> (8 * i));
    return *this;
  }
  RecordBuilder& f64(int offset, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    for (int i = 0; i < 8; ++i) bytes_[at_ + offset + i] = static_cast<unsigned char>(bits >> (8 * i));
    return *this;
  }
  // Raw bytes, without a terminator of their own (the record is zero-filled).
  RecordBuilder& text(int offset, const std::string& text) {
    std::memcpy(bytes_.data() + at_ + offset, text.data(), text.size());
    return *this;
  }
  std::vector<unsigned char>& bytes() { return bytes_; }

 private:
  int size_;
  std::size_t at_ = 0;
  std::vector<unsigned char> bytes_;
};

}  // namespace tarsil::testing
