#include "shell/app/text_files.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "KOVRAD44/safe_file_writer.h"
#include "KOVRAD44/text_encoding.h"

namespace tarsil {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool isValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t extra = 0;
    unsigned int code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) extra = 1, code = lead & 0x1Fu;
    else if (lead >= 0xE0 && lead <= 0xEF) extra = 2, code = lead & 0x0Fu;
    else if (lead >= 0xF0 && lead <= 0xF4) extra = 3, code = lead & 0x07u;
    else return false;
    if (i + extra >= bytes.size()) return false;  // cut in the middle of a character
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0u) != 0x80u) return false;
      code = (code << 6) | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000) ||
        (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
      return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

bool isPlainText(std::string_view bytes) {
  if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") return false;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f') continue;
    return false;
  }
  return true;
}

TextFileRead readTextFile(const std::string& path, std::string& text, bool refuseBinary) {
  text.clear();
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return TextFileRead::kCannotOpen;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return TextFileRead::kCannotOpen;
  std::string bytes;
  char buffer[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, got);
  if (std::ferror(file.get())) return TextFileRead::kCannotOpen;

  if (refuseBinary && !isPlainText(bytes)) return TextFileRead::kNotText;
  std::string_view view(bytes);
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (view.substr(0, kByteOrderMark.size()) == kByteOrderMark) view.remove_prefix(kByteOrderMark.size());
  const std::string decoded =
      isValidUtf8(view) ? std::string(view) : workfile::windows1252ToUtf8(view);
  text.reserve(decoded.size());
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    if (decoded[i] == '\r' && i + 1 < decoded.size() && decoded[i + 1] == '\n') continue;
    text.push_back(decoded[i]);
  }
  return TextFileRead::kRead;
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

TextFileWrite writeTextFileSafely(const std::string& path, std::string_view bytes) {
  workfile::SafeFileWriter writer;
  if (!writer.create(path)) return TextFileWrite::kCannotCreate;
  if (!writer.write(bytes.data(), bytes.size()) || !writer.commit())
    return TextFileWrite::kWriteFailed;
  return TextFileWrite::kWritten;
}

std::string_view fileNamePart(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool acceptTextFileName(std::string& path) {
  const std::string_view name = fileNamePart(path);
  if (name.find_first_of("*?-") != std::string_view::npos) return false;
  if (name.find('.') == std::string_view::npos) path += ".TXT";
  return true;
}

}  // namespace tarsil
