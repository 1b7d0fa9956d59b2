// Replaces a file only by a complete new one: writes a temporary file beside the target,
// checks every write, the flush and the close, renames it over the target at the end and syncs
// the folder, so that a save reported done lasts.
// The temporary's name is short and fixed in form whatever the target's length (a dot, a hash
// of the target's name, ".tmp-" and six letters), so a target whose name takes the file
// system's whole limit can be saved too, and the temporaries that a save killed midway left
// behind are known by their name and removed by the next save of the same file.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace tarsil::workfile {

// Why a save is refused: before anything is written, or, for kNameChanged, at the commit too.
enum class SaveRefusal {
  kNone,
  kCannotCreate,       // the temporary cannot be made, for a cause none below names
  kFolderMissing,      // a folder of the path does not exist
  kNotAFolder,         // a name of the path that must be a folder holds a file (or another node)
  kTooManyLinks,       // the path takes more symbolic links than the kernel follows (a loop)
  kFolderNotWritable,  // the folder may not be written (or is on a read-only file system)
  kIsFolder,           // the target is a folder
  kIsPipe,             // the target is a named pipe, a device or a socket: a save would
  kIsDevice,           // replace the node by a file (or, opened, act on it), so it is
  kIsSocket,           // left as it is
  kOtherOwnersFile,    // another user's file in a folder whose sticky bit forbids replacing it
                       // (in one anyone may write, to root too unless the folder's owner's)
  kOtherOwnersLink,    // a link of another user, in a folder anyone may write with the sticky
                       // bit, that is not followed (the kernel's protected-symlinks rule); it
                       // may stand anywhere in the path, at a folder as well
  kAppendOnly,         // the file system marks the file append-only
  kImmutable,          // the file system marks the file immutable
  kReadOnly,           // the user's own file, without permission to write it
  kOtherUsersFile,     // another user's file that this user may not write
  kNameChanged,        // at the commit the name no longer held what the check found there
                       // (or, at the check, it changed at each of its looks)
  kPathTooLong,        // the path is longer than the system opens: the file could not be read
  // A cause the system gave at any step, in the same words as a write that fails for it.
  kInvalidName,        // the folder's file system cannot hold the name (EINVAL, ENAMETOOLONG)
  kFileInUse,          // the file is in use (EBUSY): mounted over, or held open on a share
  kNoSpace,            // the disk is full (ENOSPC), at the creation as at the write
  kQuotaExceeded,      // the user's disk quota is used up (EDQUOT)
  kDiskError,          // the disk failed (EIO): "Error de escritura"
};

// What a save to a path meets, found without writing anything. The path is walked one name at
// a time from an open folder, its links (of folders too) read and held to the protected-symlinks
// rule by the program itself.
struct SaveTarget {
  // The file written: the path itself, or the file its symbolic links name (which need not
  // exist yet), so that a link stays a link.
  std::string file;
  SaveRefusal refusal = SaveRefusal::kNone;
  // What a refusal names: the folder that refused or is missing, the file or node itself, the
  // link not followed, or the path given for a path that leads to no folder.
  std::string named;
};

SaveTarget checkSaveTarget(const std::string& path);

// Whether a save to the path would be let through (checkSaveTarget refuses nothing): what a
// save dialog asks before it offers to replace an existing file.
bool saveCanReplace(const std::string& path);

// The refusal that names the system's cause `error` at a step that acts on the name (the look
// at it, the creation of the temporary, the rename), or `otherwise` when none does: the same
// cause as saveFailureText names after writing, in the same words.
SaveRefusal refusalForError(int error, SaveRefusal otherwise);

// The text of a refusal that names what refused (every one but kCannotCreate, whose text is
// each caller's), with `named` filled in.
std::string saveRefusalText(SaveRefusal refusal, const std::string& named);

// The text of a write that failed after the temporary was made, naming `path`: the cause the
// system gave for it where a user can act on it (a full disk, an exceeded quota, a file-size
// limit, a file in use), else the plain write error. The same words for every writer.
std::string saveFailureText(int error, const std::string& path);

// The folder part of a path: up to its last "/", "." when it has none.
std::string folderOfPath(const std::string& path);

// The start of the names of the temporary files that saves of the file named `fileName` make
// in its folder, followed by six letters or digits.
std::string temporaryNamePrefix(const std::string& fileName);

class SafeFileWriter {
 public:
  SafeFileWriter() = default;
  ~SafeFileWriter();  // a writer not committed removes its temporary file
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Creates the temporary file in the folder of the file the target names (checkSaveTarget),
  // through the handle of that folder that the walk of the path opened and the commit uses
  // too, then removes the temporaries that earlier saves of the same file left (regular files
  // of this user that no save holds locked, last written a while before); false, saying why
  // in refusal() and refusalNamed(), when checkSaveTarget refuses or the temporary cannot be
  // created (with the system's cause where it names one: no space, a quota, a failing disk, a
  // name the folder cannot hold, a file in use; a lock that fails, with its own cause where it
  // names one). The temporary is locked from its creation until it is closed, right before the
  // rename, where the file system takes locks (where it takes none, a leftover is known by its
  // time alone). It is
  // created with the permissions the file is to have: a new file's as the kernel makes one
  // (the umask or the folder's default access-control list), a replaced file's with the bits the
  // umask took given at once, or, where the file system will not change them, at a creation the
  // umask does not cut (made once more while it is empty).
  bool create(const std::string& target);
  SaveRefusal refusal() const { return refusal_; }
  const std::string& refusalNamed() const { return refusalNamed_; }
  // Buffers the bytes; false once any write has failed. Small pieces (a record) only go to
  // the buffer, which is written out each time it fills.
  bool write(const void* data, std::size_t size) {
    if (failed_ || descriptor_ < 0) return false;
    if (size < kBufferSize - used_) {
      std::memcpy(buffer_.get() + used_, data, size);
      used_ += size;
      return true;
    }
    return writeThrough(data, size);
  }
  // Room for `size` cleared bytes (at most kMaxPiece) at the end of what is buffered, for the
  // caller to fill in place: they are written with the rest. Once a write has failed, the
  // room is a scratch area and ok() is false.
  static constexpr std::size_t kMaxPiece = 64;
  unsigned char* append(std::size_t size) {
    unsigned char* at = scratch_;
    if (!failed_ && descriptor_ >= 0 && (size <= kBufferSize - used_ || flushBuffer())) {
      at = buffer_.get() + used_;
      used_ += size;
    }
    std::memset(at, 0, size);
    return at;
  }
  // True while every write has succeeded.
  bool ok() const { return !failed_ && descriptor_ >= 0; }

  // Writes what is buffered to the temporary file, whose path is then where the bytes so far
  // can be read back before the commit; false once any write has failed.
  bool flush() { return ok() && flushBuffer(); }
  const std::string& temporaryPath() const { return temporary_; }

  // Writes what is buffered, gives the file the owner, group, permissions, access-control
  // list and other extended attributes of the file it replaces, read through the handle the
  // check opened on it (the owner and group where the user may; attributes the file system
  // refuses to this user are left out; a mode the file system will not change is left as it
  // was created), syncs and closes it, and only then renames it over the target inside the
  // folder's handle (a share may refuse to rename or remove an open file), then syncs the
  // folder, so that true means the new file survives a power cut. False on failure: when any
  // step before the rename failed, the target is untouched and the temporary, closed, removed
  // (known by its name and size where the file system numbers it anew). A file that another
  // save of this user put at the name meanwhile (the owner, group and permissions the check
  // found) is replaced as on a local disk, its attributes read from it where the handle no
  // longer reads the file the check found. When the name no longer holds what the check found there (another
  // file or link put in its place, the file removed, or for a new file something put there),
  // nothing is renamed and refusal() is kNameChanged; a name that cannot be looked at (a
  // failing disk) is no name seen changed: the save failed as a write does. When the system refuses the rename while
  // the name still holds it, refusal() names the cause where one is seen (the file or its
  // folder marked, the folder no longer writable, another user's file the system keeps, a name
  // the file system cannot hold, a file in use), in the words of the refusals before writing;
  // else the rename failed as a write does. A failed sync
  // of the folder after the rename is a failed write too: the new file is at the name, but the
  // save is not known to last.
  bool commit();
  // The system's cause (an errno value) of the step that failed after the temporary was made;
  // 0 when none was given.
  int failureCause() const { return error_; }
  // After a commit that replaced a file: whether the file system gave the new file the old
  // one's permissions; where it did not (it refused every change, and made the file with
  // less), the text that says which, naming `path`, for the writer to show once (else empty).
  bool modeKept() const { return modeWanted_ == modeGiven_; }
  std::string modeNotKeptNotice(const std::string& path) const;

 private:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 20;

  bool writeThrough(const void* data, std::size_t size);
  bool flushBuffer();
  void discard();
  bool fail(int error);
  bool syncFolder();
  int renameInPlace(bool onlyIntoNothing) const;

  // What the name holds when it is looked at just before or after the rename.
  enum class NameState { kUnchanged, kChanged, kUnseen };
  NameState lookAtName(const struct stat& written) const;
  NameState takeOtherSave();
  bool mayHoldAgain(int look) const;
  SaveRefusal refusedRenameCause(int error) const;
  bool refuseAtCommit(SaveRefusal refusal, const std::string& named);

  std::string target_;     // how messages name the file written, its links followed
  std::string temporary_;  // a path that reads the temporary
  int descriptor_ = -1;
  bool failed_ = false;
  int error_ = 0;
  SaveRefusal refusal_ = SaveRefusal::kNone;
  std::string refusalNamed_;
  std::unique_ptr<unsigned char[]> buffer_;  // kBufferSize bytes, of which used_ hold data
  std::size_t used_ = 0;
  unsigned char scratch_[kMaxPiece];
  int folder_ = -1;            // the handle of the folder the file is written in
  int checked_ = -1;           // the handle of the file the check found at the name, or -1
  struct {
    dev_t dev;
    uid_t uid;
    gid_t gid;
    mode_t mode;
  } found_{};                   // that file's owner, group and permissions as the check found them
  uid_t self_ = 0;             // this user, as the check found it where it found a file
  std::string name_;           // the file's name in the folder
  std::string temporaryName_;  // the temporary's name there
  struct stat temporaryId_ {};  // which file the temporary is, to remove it only while named so
  mode_t modeWanted_ = 0;  // after a commit: the replaced file's permissions, and the new one's
  mode_t modeGiven_ = 0;
};

}  // namespace tarsil::workfile
