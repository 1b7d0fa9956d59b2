// What a replaced file keeps: its owner and group, permissions, access-control list and other
// extended attributes, given to the temporary file that replaces it. Inside the library only.
#pragma once

#include <sys/stat.h>

#include <string>

#include "KOVRAD44/save_path_walk.h"

namespace tarsil::workfile {

// Whether the file system refused to give an owner, a group or permissions for a cause that
// leaves the file as it made it: it holds none (FAT and exFAT through FUSE: ENOSYS,
// EOPNOTSUPP), or forbids the change to this user (EPERM; an SFTP server: EACCES). The save
// goes on as on a local disk that refuses the owner to a user who is not root.
TARSIL_LIBRARY_INTERNAL bool changeRefused(int error);

// Creates `name` in the open folder as openat(folder, name, flags, mode) does, the umask
// lifted for this one creation: from a thread with a file-system context of its own, so that
// no file another thread makes meanwhile escapes the umask. For a file system that takes
// permissions only at the creation (a share that refuses to change them). Where that context
// cannot be had, the file is created under the umask.
TARSIL_LIBRARY_INTERNAL int createUnmasked(int folder, const char* name, int flags, mode_t mode);

// What giving a temporary just made, still empty, the permissions it was made with came to.
enum class CreationMode {
  kGiven,    // it has them (already, or given now)
  kRefused,  // the file system will not change them: made again, the umask lifted, it may
             // take them at the creation
  kFailed,   // the change failed for a cause that fails the save (errno)
};

// Gives the temporary `file`, made as `made` says, the permissions `mode` it was made with where
// the umask took some of them.
TARSIL_LIBRARY_INTERNAL CreationMode giveCreationMode(int file, const struct stat& made,
                                                      mode_t mode);

// Gives the open temporary `to` the owner and group of the file replaced, `old` (where this
// user, `self`, may give them: root, or a group the user belongs to), then its permissions, its
// access-control list and its other extended attributes, read from the file the check opened
// (`checked`, found as `name` in the folder `folder`), never by the path the user gave. False
// with errno set when a step fails for a cause that fails the save (0 when the file replaced
// can no longer be read through its handle); what the file system cannot hold or refuses to
// this user is left out. A share that fails a look at the attributes of the file replaced
// (an SMB client through FUSE drops its line for seconds when asked for attributes its server
// does not keep) has none to give: the save waits until the share answers again.
TARSIL_LIBRARY_INTERNAL bool keepAttributes(int checked, int folder, const std::string& name,
                                            const struct stat& old, uid_t self, int to);

}  // namespace tarsil::workfile
