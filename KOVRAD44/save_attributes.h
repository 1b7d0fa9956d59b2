// What a replaced file keeps: its owner and group, permissions, access-control list and other
// extended attributes, given to the temporary file that replaces it. Inside the library only.
#pragma once

#include <sys/stat.h>

#include <string>

#include "KOVRAD44/save_path_walk.h"

namespace tarsil::workfile {

// Gives the open temporary `to` the owner and group of the file replaced, `old` (where this
// user may give them: root, or a group the user belongs to), then its permissions, its
// access-control list and its other extended attributes, read from the file the check opened
// (`checked`, found as `name` in the folder `folder`), never by the path the user gave. False
// with errno set when a step fails for a cause that fails the save (0 when the file replaced
// can no longer be read through its handle); what the file system cannot hold or refuses to
// this user is left out.
TARSIL_LIBRARY_INTERNAL bool keepAttributes(int checked, int folder, const std::string& name,
                                            const struct stat& old, int to);

}  // namespace tarsil::workfile
