#include "shell/app/text_files.h"

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KOVRAD44/messages.h"
#include "KOVRAD44/safe_file_writer.h"
#include "KOVRAD44/text_encoding.h"
#include "platform/message_box.h"

namespace tarsil {
namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 16;

bool isTextByte(unsigned char byte) {
  return byte >= 0x20 || byte == '\t' || byte == '\f';
}

// The bytes that stop a run of a line's bytes: line ends and Ctrl-Z, and, where the file must
// be text, the control characters that are not.
struct RunStops {
  bool stops[2][256] = {};
  RunStops() {
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<unsigned char>(b);
      const bool lineEnd = byte == '\n' || byte == '\r' || byte == 0x1A;
      stops[0][b] = lineEnd;
      stops[1][b] = lineEnd || !isTextByte(byte);
    }
  }
};
const RunStops kRunStops;

}  // namespace

bool TextLines::nextLine(std::string& line) {
  line.clear();
  if (rest_.empty()) return false;
  const std::size_t end = rest_.find_first_of("\r\n");
  if (end == std::string_view::npos) {
    line.assign(rest_);
    rest_ = {};
    return true;
  }
  line.assign(rest_.substr(0, end));
  const std::size_t next = rest_[end] == '\r' && end + 1 < rest_.size() && rest_[end + 1] == '\n'
                               ? end + 2
                               : end + 1;
  rest_.remove_prefix(next);
  return true;
}

TextFileReader::TextFileReader(const std::string& path, bool refuseBinary)
    : refuseBinary_(refuseBinary) {
  struct stat info;
  int error = 0;
  if (stat(path.c_str(), &info) != 0) {
    error = errno;
  } else if (S_ISREG(info.st_mode)) {
    file_.reset(std::fopen(path.c_str(), "rb"));
    if (!file_) error = errno;
  }
  if (!file_) {
    // A disk that fails already while the file is looked at or opened is a failed read.
    status_ = error == EIO ? TextFileRead::kReadFailed : TextFileRead::kCannotOpen;
    ended_ = true;
    return;
  }
  buffer_.resize(kBufferBytes);
  fd_ = fcntl(fileno(file_.get()), F_DUPFD_CLOEXEC, 0);
}

// A pass over the file, keeping nothing, decides how all of its lines are read. It is made
// when the first byte outside ASCII is to be decoded, by reads at their own offsets, so the
// reading goes on where it stands; a file of ASCII alone is read once, and the pass stops at a
// byte-order mark or at the first stray byte.
void TextFileReader::decideEncoding() {
  decided_ = true;
  if (fd_ < 0) return;
  workfile::TextEncodingGuess guess;
  std::vector<char> piece(kBufferBytes);
  std::size_t carried = 0;  // the start of a sequence cut by the last read
  off_t offset = 0;
  for (;;) {
    const ssize_t got = pread(fd_, piece.data() + carried, piece.size() - carried, offset);
    if (got < 0 && errno == EINTR) continue;
    // A pass cut short would decide on part of the file.
    if (got < 0) readFailed();
    const bool last = got <= 0;
    const std::size_t held = carried + static_cast<std::size_t>(std::max<ssize_t>(got, 0));
    const std::size_t taken = guess.add(std::string_view(piece.data(), held), last);
    if (last || guess.settled()) break;
    offset += got;
    carried = held - taken;
    std::memmove(piece.data(), piece.data() + taken, carried);
  }
  encoding_ = guess.decide();
}

TextFileReader::~TextFileReader() {
  if (fd_ >= 0) close(fd_);
}

// More bytes into the buffer; false at the end of the file or on a failed read.
bool TextFileReader::fill() {
  if (!file_) return false;
  end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_.get());
  at_ = 0;
  // A read that failed part way gives what it had: the file is not read whole all the same.
  if (std::ferror(file_.get())) {
    end_ = 0;
    readFailed();
    return false;
  }
  if (end_ == 0) {
    file_.reset();
    return false;
  }
  if (atStart_) {
    atStart_ = false;
    const std::string_view head(buffer_.data(), end_);
    if (refuseBinary_ && (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF"))
      return refuse();
    if (head.substr(0, 3) == "\xEF\xBB\xBF") {
      at_ = 3;
      if (at_ == end_) return fill();  // nothing but the mark so far
    }
  }
  return true;
}

// The reading stops where the system failed to read; what was read is not the file.
void TextFileReader::readFailed() {
  if (status_ == TextFileRead::kRead) status_ = TextFileRead::kReadFailed;
  file_.reset();
  ended_ = true;
}

bool TextFileReader::refuse() {
  status_ = TextFileRead::kNotText;
  file_.reset();
  ended_ = true;
  return false;
}

bool TextFileReader::nextLine(std::string& line) {
  line.clear();
  raw_.clear();
  cut_ = false;
  if (ended_) return false;
  bool any = false;  // a line has begun: a byte of it, or its line end
  const auto keep = [this](const char* from, std::size_t count) {
    const std::size_t room = kMaxLineBytes - std::min(raw_.size(), kMaxLineBytes);
    if (count > room) cut_ = true;
    raw_.append(from, std::min(count, room));
  };
  for (;;) {
    if (at_ >= end_ && !fill()) {
      ended_ = true;
      if (status_ != TextFileRead::kRead) {
        raw_.clear();
        return false;
      }
      break;  // Ctrl-Z still pending was the end of the file
    }
    if (afterCarriageReturn_) {
      afterCarriageReturn_ = false;
      if (buffer_[at_] == '\n') {
        ++at_;
        continue;
      }
    }
    const auto byte = static_cast<unsigned char>(buffer_[at_]);
    if (byte == 0x1A) {
      ++pendingCtrlZ_;
      ++at_;
      continue;
    }
    if (pendingCtrlZ_ > 0) {
      // Text after a Ctrl-Z: it was not the end of the file.
      if (refuseBinary_) return refuse();
      if (pendingCtrlZ_ > kMaxLineBytes) cut_ = true;
      const std::string controls(std::min(pendingCtrlZ_, kMaxLineBytes), '\x1A');
      keep(controls.data(), controls.size());
      pendingCtrlZ_ = 0;
      any = true;
    }
    if (byte == '\n' || byte == '\r') {
      ++at_;
      afterCarriageReturn_ = byte == '\r';
      any = true;
      break;
    }
    if (!isTextByte(byte) && refuseBinary_) return refuse();
    // The run of bytes up to the next line end or control character, kept at once.
    const bool* stops = kRunStops.stops[refuseBinary_ ? 1 : 0];
    std::size_t stop = at_ + 1;
    while (stop < end_ && !stops[static_cast<unsigned char>(buffer_[stop])]) ++stop;
    keep(buffer_.data() + at_, stop - at_);
    at_ = stop;
    any = true;
  }
  if (!any) return false;
  decodeLine(line);
  return true;
}

void TextFileReader::decodeLine(std::string& line) {
  const std::string_view bytes(raw_);
  std::size_t i = 0;
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  if (i == bytes.size()) {
    line.swap(raw_);  // plain ASCII: the bytes are the text
    return;
  }
  if (!decided_) decideEncoding();
  if (cut_) {
    // A character cut by the limit is left out whole.
    std::size_t back = 0;
    while (back < 3 && back < raw_.size() &&
           (static_cast<unsigned char>(raw_[raw_.size() - 1 - back]) & 0xC0u) == 0x80u)
      ++back;
    const std::size_t lead = raw_.size() - 1 - std::min(back, raw_.size() - 1);
    if ((static_cast<unsigned char>(raw_[lead]) & 0xC0u) == 0xC0u &&
        workfile::validUtf8Length(std::string_view(raw_).substr(lead)) == 0)
      raw_.resize(lead);
  }
  line.reserve(raw_.size() + raw_.size() / 2);
  workfile::appendDecodedText(line, raw_, encoding_);
}

void TextFileReader::readToEnd() {
  std::string line;
  while (nextLine(line)) {
  }
}

std::string readFailureText(const std::string& path) {
  return withShownPath(workfile::kReadFailure, path);
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n')
      ++start;
  }
  return lines;
}

namespace {

// What a save refused, and the text that says why.
TextFileWrite refusedWrite(const workfile::SafeFileWriter& writer, const std::string& path,
                           std::string* refusal) {
  using workfile::SaveRefusal;
  const SaveRefusal why = writer.refusal();
  if (why == SaveRefusal::kNone || why == SaveRefusal::kCannotCreate) {
    if (refusal != nullptr) *refusal = workfile::saveRefusalText(SaveRefusal::kCannotCreate, path);
    return TextFileWrite::kCannotCreate;
  }
  if (refusal != nullptr) *refusal = workfile::saveRefusalText(why, writer.refusalNamed());
  switch (why) {
    case SaveRefusal::kFolderNotWritable:
      return TextFileWrite::kFolderNotWritable;
    case SaveRefusal::kIsFolder:
      return TextFileWrite::kIsFolder;
    case SaveRefusal::kOtherOwnersFile:
      return TextFileWrite::kOtherOwnersFile;
    case SaveRefusal::kOtherOwnersLink:
      return TextFileWrite::kOtherOwnersLink;
    case SaveRefusal::kAppendOnly:
    case SaveRefusal::kImmutable:
    case SaveRefusal::kReadOnly:
    case SaveRefusal::kOtherUsersFile:
    case SaveRefusal::kFileInUse:
      return TextFileWrite::kNotReplaceable;
    case SaveRefusal::kInvalidName:
    case SaveRefusal::kPathTooLong:
      return TextFileWrite::kNameNotHeld;
    case SaveRefusal::kNoSpace:
    case SaveRefusal::kQuotaExceeded:
    case SaveRefusal::kDiskError:
      return TextFileWrite::kWriteFailed;
    case SaveRefusal::kNameChanged:
      return TextFileWrite::kNameChanged;
    case SaveRefusal::kFolderMissing:
    case SaveRefusal::kNotAFolder:
    case SaveRefusal::kTooManyLinks:
      return TextFileWrite::kNoFolder;
    default:
      return TextFileWrite::kNotAFile;
  }
}

}  // namespace

TextFileWrite writeTextFileSafely(const std::string& path, std::string_view bytes,
                                  std::string* refusal, std::string* notice) {
  if (notice != nullptr) notice->clear();
  workfile::SafeFileWriter writer;
  if (!writer.create(path)) return refusedWrite(writer, path, refusal);
  if (writer.write(bytes.data(), bytes.size()) && writer.commit()) {
    if (notice != nullptr && !writer.modeKept()) *notice = writer.modeNotKeptNotice(path);
    return TextFileWrite::kWritten;
  }
  // After writing: a refusal of the rename that names its cause, or a failed write.
  if (writer.refusal() == workfile::SaveRefusal::kNone) {
    if (refusal != nullptr) *refusal = workfile::saveFailureText(writer.failureCause(), path);
    return TextFileWrite::kWriteFailed;
  }
  return refusedWrite(writer, path, refusal);
}

std::string_view fileNamePart(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool acceptTextFileName(std::string& path) {
  const std::string_view name = fileNamePart(path);
  if (name.find_first_of("*?-") != std::string_view::npos) return false;
  if (name.find('.') == std::string_view::npos && !path.ends_with('/')) path += ".TXT";
  return true;
}

}  // namespace tarsil
