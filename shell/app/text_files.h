// Plain text files of the user (statement files, ASCII data): read line by line as the
// reading goes and decoded, written only through a complete temporary file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KOVRAD44/text_encoding.h"

namespace tarsil {

// kReadFailed: the file was opened but the system failed to read it (a failing disk).
enum class TextFileRead { kRead, kCannotOpen, kNotText, kReadFailed };

// A source of text lines, each without its line end.
class TextLineSource {
 public:
  virtual ~TextLineSource() = default;
  // The next line into `line`; false, `line` empty, when there is none.
  virtual bool nextLine(std::string& line) = 0;
  // True when the line just given was longer than the source keeps, and was cut.
  virtual bool lineCut() const { return false; }
};

// The lines of a text held in memory: ended by LF, CR LF or CR alone. A last line without a
// line end is a line; a text ending with a line end has no empty tail.
class TextLines final : public TextLineSource {
 public:
  explicit TextLines(std::string_view text) : rest_(text) {}
  bool nextLine(std::string& line) override;

 private:
  std::string_view rest_;
};

// The lines of a file, read as they are asked for, so that the memory held does not grow with
// the file. Its encoding is decided once for the whole file, in a first pass that keeps
// nothing (workfile::TextEncodingGuess): a file valid as UTF-8 throughout (but perhaps for a
// last character that its end cuts), or with a UTF-8 byte-order mark, is UTF-8, its stray bytes
// each taken as Windows-1252; in any other file each sequence is read on its own
// (workfile::TextEncoding::kMixed). A leading byte-order mark is dropped; LF, CR LF and CR
// alone end a line; Ctrl-Z (0x1A) at the end of the file, once or repeated, ends the text. A
// line longer than kMaxLineBytes keeps its first bytes (whole characters) and says lineCut().
// With `refuseBinary`, a file that is not text stops the reading with kNotText: a byte-order
// mark of UTF-16 or UTF-32 at its start, NUL bytes or control characters other than tab, line
// ends and page breaks (a Ctrl-Z with other text after it among them).
class TextFileReader final : public TextLineSource {
 public:
  static constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

  TextFileReader(const std::string& path, bool refuseBinary);
  ~TextFileReader() override;
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  bool nextLine(std::string& line) override;
  bool lineCut() const override { return cut_; }
  // Reads the rest of the file without keeping it, so that status() speaks of all of it.
  void readToEnd();
  // kCannotOpen for a missing file or a folder, kReadFailed when the system failed to read
  // the file (also to open or look at it: an input/output error), kNotText once a byte that
  // is not text was met (refuseBinary), else kRead.
  TextFileRead status() const { return status_; }
  // Decided at the first byte outside ASCII (a file of ASCII alone reads the same either way).
  workfile::TextEncoding encoding() {
    if (!decided_) decideEncoding();
    return encoding_;
  }

 private:
  void decideEncoding();
  bool fill();
  bool refuse();
  void readFailed();
  void decodeLine(std::string& line);

  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, FileCloser> file_;
  bool refuseBinary_;
  int fd_ = -1;  // the file again, for the pass that decides the encoding
  bool decided_ = false;
  workfile::TextEncoding encoding_ = workfile::TextEncoding::kUtf8;
  TextFileRead status_ = TextFileRead::kRead;
  std::vector<char> buffer_;
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  bool atStart_ = true;
  bool ended_ = false;
  bool afterCarriageReturn_ = false;  // a LF next belongs to the line end just read
  std::size_t pendingCtrlZ_ = 0;      // Ctrl-Z bytes not yet known to be the file's end
  bool cut_ = false;
  std::string raw_;
};

// What a reader of text files says when the system failed to read `path`, in the words of a
// failed save.
std::string readFailureText(const std::string& path);

// The lines of a text, without their line ends (LF, CR LF or CR alone). A last line without
// a line end is a line; a text ending with a line end has no empty tail.
std::vector<std::string_view> splitLines(std::string_view text);

enum class TextFileWrite {
  kWritten,
  kCannotCreate,
  kFolderNotWritable,
  kIsFolder,
  kNotAFile,         // a named pipe, a device or a socket: the node stays
  kOtherOwnersFile,  // another user's file that the folder's sticky bit keeps
  kOtherOwnersLink,  // another user's link in a shared folder, not followed: it and its file stay
  kNotReplaceable,   // marked append-only or immutable, read-only, or another user's the user
                     // may not write
  kNameChanged,      // the name no longer held what the save found there when it was written
  kNoFolder,         // the path leads to no folder: a folder missing, a file where a folder
                     // belongs, more links than the system follows
  kNameNotHeld,      // a name the folder's file system cannot hold, or a path longer than the
                     // system opens
  kWriteFailed,
};

// Replaces (or creates) the file at `path` by `bytes`: written to a temporary file beside it,
// every write and the close checked, renamed over it at the end. A symbolic link is followed:
// the file it names is written, in that file's folder, and the link stays. On any failure the
// old file is untouched: before anything is written, kIsFolder or kNotAFile when the name is a
// folder's or another node's, kFolderNotWritable when the folder may not be written,
// kOtherOwnersFile when the folder lets only owners replace their files, kOtherOwnersLink for
// another user's link in a folder anyone may write with the sticky bit (anywhere on the path),
// kNotReplaceable for a file the save may not replace (marked append-only or immutable,
// read-only, another user's that the user may not write, a file in use), kNoFolder for a path
// that leads to no folder, kNameNotHeld for a name the folder cannot hold or a path longer than
// the system opens, kWriteFailed for a full disk, a quota or a failing disk at the creation of
// the temporary, kCannotCreate when the temporary file could not be made otherwise; after writing,
// kNameChanged when the name no longer held what the save found there, one of the refusals
// above when the system refused the rename for that cause, else kWriteFailed (also when the
// folder could not be synced after the rename: the new file is there, but not known to last).
// `refusal` receives the text to show, in the same words for every writer: what refused, or
// for kCannotCreate and kWriteFailed the path with the cause where the user can act on it (a
// full disk, a quota, a file-size limit). `notice` receives, for a file written, what the save
// has to say even so (the permissions a share would not let a replaced file keep), else empty.
TextFileWrite writeTextFileSafely(const std::string& path, std::string_view bytes,
                                  std::string* refusal = nullptr, std::string* notice = nullptr);

// The name part of a path, after its last "/" (a backslash is a character of the name).
std::string_view fileNamePart(std::string_view path);

// The name rule of the text-file commands: false when the file's own name holds "*", "?"
// or "-". A name without any "." gets ".TXT"; a path that ends in "/" names a folder and gets
// nothing, for the save to refuse it as one.
bool acceptTextFileName(std::string& path);

}  // namespace tarsil
