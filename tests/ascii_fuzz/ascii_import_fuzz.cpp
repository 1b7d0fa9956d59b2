// libFuzzer target: any bytes as a file of the ASCII import. The first byte picks the options
// (separator, delimiter, codes, labels, decimal comma, fixed fields); the rest is the file,
// read line by line and imported into a small undated work. Every line the reader gives must
// be valid UTF-8 within its length limit, and the import must keep the store's bounds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "services.h"
#include "shell/app/text_files.h"
#include "shell/ascii/ascii_import.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace {

using namespace tarsil;

bool validUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    if (lead < 0x80) extra = 0;
    else if (lead >= 0xC2 && lead <= 0xDF) extra = 1;
    else if (lead >= 0xE0 && lead <= 0xEF) extra = 2;
    else if (lead >= 0xF0 && lead <= 0xF4) extra = 3;
    else return false;
    if (i + extra >= text.size() && extra > 0) return false;
    for (std::size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0u) != 0x80u) return false;
    i += extra + 1;
  }
  return true;
}

std::string filePath() {
  static const std::string path = "/tmp/tarsil_ascii_fuzz_" + std::to_string(getpid()) + ".txt";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static HeadlessPlatform platform;
  const uint8_t pick = data[0];
  const std::string path = filePath();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data + 1, 1, size - 1, file);
  std::fclose(file);

  // The reader alone, without refusing anything: every line decoded.
  {
    TextFileReader reader(path, false);
    for (std::string line; reader.nextLine(line);)
      if (!validUtf8(line) || line.size() > 3 * TextFileReader::kMaxLineBytes) std::abort();
  }

  // One work for every input: a replacing import clears whatever the last one left.
  static const std::unique_ptr<Workspace> work = [] {
    auto made = std::make_unique<Workspace>();
    if (!createWorkStores(*made, kNoWindow)) std::abort();
    initWorkSession(*made);
    made->seriesStore.dataType = kUndated;
    made->seriesStore.observationCount = 40;
    std::snprintf(made->seriesStore.rangeText, sizeof made->seriesStore.rangeText, " 1 # 40");
    initNewWork(*made, kNoWindow);
    return made;
  }();
  SeriesStore& store = work->seriesStore;
  store.seriesCount = 0;

  AsciiTransferOptions options;
  const char separators[] = {',', ';', ' ', '\t'};
  options.separator = separators[pick & 3];
  options.delimiter = (pick & 4) != 0 ? '"' : 0;
  options.onlyLabelsDelimited = (pick & 8) != 0 ? 1 : 0;
  options.firstRecordCodes = (pick & 16) != 0 ? 1 : 0;
  options.labelsField = (pick & 32) != 0 ? 1 : 0;
  options.decimalComma = (pick & 64) != 0 ? 1 : 0;
  options.variableFormat = (pick & 128) != 0 ? 0 : 1;
  std::vector<FixedFieldRecord> fields;
  if (options.variableFormat == 0) {
    if (options.labelsField != 0) fields.push_back({"L", 'A', 1, 6, 0});
    fields.push_back({"A", 'N', 7, 5, 0});
    fields.push_back({"B", 'N', 12, 9, 0});
  }
  TextFileReader reader(path, true);
  const AsciiRecords records = gatherAsciiRecords(*work, options, fields, reader, true, 0, 39);
  if (records.kept.size() > 41) std::abort();
  if (reader.status() == TextFileRead::kRead) {
    importAsciiRecords(*work, options, fields, records, true, 0, 39);
    if (store.seriesCount > kMaxSeries) std::abort();
  }
  platform.messages.clear();
  return 0;
}
