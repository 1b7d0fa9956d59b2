// The walk of a save's path, one name at a time from an open folder.
#include "KOVRAD44/save_path_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <string>
#include <vector>

namespace tarsil::workfile {

std::string descriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

namespace {

constexpr int kMaxLinksFollowed = 40;  // as the kernel follows at most

// The whole path of an open folder as the system gives it; `fallback` where it cannot tell.
std::string wholePathOf(int folder, const std::string& fallback) {
  char text[PATH_MAX];
  const ssize_t length = readlink(descriptorPath(folder).c_str(), text, sizeof text);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof text || text[0] != '/')
    return fallback.empty() ? "." : fallback;
  return std::string(text, static_cast<std::size_t>(length));
}

// Puts the names of `path` on top of the names still to walk, its first name last (the walk
// takes them from the back). Empty names and "." are dropped; a path that ends in "/" or "."
// ends in "." instead, so that what it names must be a folder.
void pushNames(const std::string& path, std::vector<std::string>& pending) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start && !(end - start == 1 && path[start] == '.'))
      names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  if (path.back() == '/' || path == "." || path.ends_with("/.")) names.push_back(".");
  pending.insert(pending.end(), names.rbegin(), names.rend());
}

// Whether the kernel's protected-symlinks rule lets this user follow a link of `owner` in a
// folder of `where`: in a folder anyone may write with the sticky bit, only a link of this user
// or of the folder's owner is followed, so that no other user can redirect a save there.
bool mayFollowLink(uid_t owner, const struct stat& where) {
  if ((where.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return owner == geteuid() || owner == where.st_uid;
}

}  // namespace

bool walkPath(const std::string& path, Walked& out, SaveTarget& target) {
  const auto fail = [&](SaveRefusal refusal, const std::string& named) {
    target.file = path;
    target.refusal = refusal;
    target.named = named;
    return false;
  };
  if (path.empty()) return fail(SaveRefusal::kCannotCreate, path);
  Handle current(open(path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (current.get() < 0) return fail(SaveRefusal::kCannotCreate, path);
  std::string text = path.front() == '/' ? "/" : "";  // the current folder as the path gives it
  bool throughLinks = false;
  // While no link has been followed, a name is the path given up to it; after one, the
  // folder's whole path as the system gives it.
  const auto folderName = [&] {
    return throughLinks ? wholePathOf(current.get(), text) : (text.empty() ? "." : text);
  };
  // A name in the current folder, named as the folder is.
  const auto nameIn = [&](const std::string& part) {
    return throughLinks ? joinPath(wholePathOf(current.get(), text), part) : joinPath(text, part);
  };
  std::vector<std::string> pending;
  pushNames(path, pending);
  int steps = 0;
  while (!pending.empty()) {
    const std::string part = std::move(pending.back());
    pending.pop_back();
    const bool last = pending.empty();
    if (part == "." && !last) continue;
    struct stat node;
    if (!last) {
      const int next =
          openat(current.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (next >= 0) {
        current.reset(next);
        text = joinPath(text, part);
        continue;
      }
      const int error = errno;
      const bool found = fstatat(current.get(), part.c_str(), &node, AT_SYMLINK_NOFOLLOW) == 0;
      const int lookError = errno;
      if (!found || !S_ISLNK(node.st_mode)) {
        if (error == EACCES) return fail(SaveRefusal::kFolderNotWritable, folderName());
        // A folder put at the name meanwhile is looked at again.
        if (found && S_ISDIR(node.st_mode)) {
          if (++steps > kMaxLinksFollowed) return fail(SaveRefusal::kCannotCreate, path);
          pending.push_back(part);
          continue;
        }
        if (found) return fail(SaveRefusal::kNotAFolder, path);
        if (lookError == ENOENT) return fail(SaveRefusal::kFolderMissing, nameIn(part));
        return fail(refusalForError(lookError, SaveRefusal::kCannotCreate), path);
      }
    } else if (fstatat(current.get(), part.c_str(), &node, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == EACCES) return fail(SaveRefusal::kFolderNotWritable, folderName());
      // A name the file system cannot hold, or a failing disk, is said as at any later step.
      if (errno != ENOENT) return fail(refusalForError(errno, SaveRefusal::kCannotCreate), path);
      node.st_mode = 0;  // a new file
    } else if (!S_ISLNK(node.st_mode)) {
      Handle file(openat(current.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      struct stat opened;
      if (file.get() < 0 || fstat(file.get(), &opened) != 0 || !sameFile(opened, node)) {
        if (++steps > kMaxLinksFollowed) return fail(SaveRefusal::kCannotCreate, path);
        pending.push_back(part);
        continue;
      }
      out.file.reset(file.release());
      out.found = opened;
    }
    if (last && !S_ISLNK(node.st_mode)) {
      out.fileText = throughLinks ? joinPath(wholePathOf(current.get(), text), part) : path;
      out.folder.reset(current.release());
      out.name = part;
      return true;
    }
    // A link, followed only as the protected-symlinks rule allows.
    if (++steps > kMaxLinksFollowed) return fail(SaveRefusal::kTooManyLinks, path);
    struct stat where;
    if (fstat(current.get(), &where) != 0) return fail(SaveRefusal::kCannotCreate, path);
    if (!mayFollowLink(node.st_uid, where)) {
      // Neither the link nor what it names is touched.
      const std::string link = joinPath(folderName(), part);
      fail(SaveRefusal::kOtherOwnersLink, link);
      target.file = link;
      return false;
    }
    std::vector<char> linkText(node.st_size > 0 ? static_cast<std::size_t>(node.st_size) + 1
                                                : PATH_MAX);
    const ssize_t length = readlinkat(current.get(), part.c_str(), linkText.data(), linkText.size());
    struct stat again;
    const bool same = fstatat(current.get(), part.c_str(), &again, AT_SYMLINK_NOFOLLOW) == 0 &&
                      sameFile(again, node) && again.st_uid == node.st_uid &&
                      S_ISLNK(again.st_mode);
    if (!same) {  // replaced while read: the name is looked at again
      pending.push_back(part);
      continue;
    }
    if (length <= 0 || static_cast<std::size_t>(length) >= linkText.size())
      return fail(SaveRefusal::kCannotCreate, path);
    const std::string to(linkText.data(), static_cast<std::size_t>(length));
    if (to.front() == '/') {
      current.reset(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (current.get() < 0) return fail(SaveRefusal::kCannotCreate, path);
      text = "/";
    }
    throughLinks = true;
    pushNames(to, pending);
  }
  return fail(SaveRefusal::kCannotCreate, path);
}

}  // namespace tarsil::workfile
