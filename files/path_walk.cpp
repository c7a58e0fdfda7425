/*
 * Resolves a path one component at a time from an O_PATH directory descriptor, keeping a text name
 * of that directory alongside so that two walks can be compared. Symbolic links are never followed
 * by the kernel: their targets are read, and their components are pushed onto the front of the
 * queue still to walk, after the shared-directory ownership check. The walk stops at the last
 * component, which is returned as a name inside the held directory whether or not it exists.
 */
#include "files/path_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>

namespace rore::files {
namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's limit, so a loop ends

// Empty and "." parts are dropped and ".." is kept: "a//./b/" gives {"a", "b"}.
std::deque<std::string> Components(std::string_view path) {
  std::deque<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view part = path.substr(start, slash - start);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    start = slash + 1;
  }
  return parts;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  std::string joined = dir;
  if (dir != "/") joined += '/';
  joined += name;
  return joined;
}

// The name of a directory's parent, as text: "" is the current directory.
std::string ParentName(const std::string& dir) {
  if (dir == "/") return dir;
  // A name that already climbs cannot be shortened, so another ".." is added: "" gives "..", and
  // "../.." gives "../../..".
  if (dir.empty() || dir == ".." || dir.ends_with("/..")) return Join(dir, "..");
  const size_t slash = dir.rfind('/');
  if (slash == std::string::npos) return "";
  // "/a" gives "/", "a/b" gives "a", and "a" gives "".
  return slash == 0 ? "/" : dir.substr(0, slash);
}

bool SharedDirectory(const struct stat& dir) {
  return (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
}

// The directory is closed so that a failed walk holds no descriptor.
WalkedPath Failed(WalkedPath& walked, int error, std::string refusal = {}) {
  walked.error = error;
  walked.refusal = std::move(refusal);
  walked.dir.Reset();
  return std::move(walked);
}

}  // namespace

void UniqueFd::Reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

WalkedPath WalkPath(std::string_view path) {
  WalkedPath walked;
  if (path.empty()) return Failed(walked, ENOENT);
  // A name that ends in a slash names a directory, never a settings file.
  if (path.back() == '/') return Failed(walked, EISDIR);
  const bool absolute = path.front() == '/';
  walked.dir.Reset(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!walked.dir.valid()) return Failed(walked, errno);
  std::string dir_name(absolute ? 1 : 0, '/');

  std::deque<std::string> todo = Components(path);
  int hops = 0;
  while (!todo.empty()) {
    const std::string name = std::move(todo.front());
    todo.pop_front();
    const bool last = todo.empty();
    if (name == "..") {
      // A final ".." leaves the loop and is refused as a directory.
      if (last) break;
      UniqueFd parent(::openat(walked.dir.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (!parent.valid()) return Failed(walked, errno);
      walked.dir = std::move(parent);
      dir_name = ParentName(dir_name);
      continue;
    }
    struct stat st {};
    if (::fstatat(walked.dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // Only the last component may be missing; a missing directory on the way fails with its
      // errno.
      if (errno != ENOENT || !last) return Failed(walked, errno);
      walked.base = name;  // a file yet to be made
      walked.path = Join(dir_name, name);
      return walked;
    }
    if (S_ISLNK(st.st_mode)) {
      // Hops are counted over the whole walk, so the 41st link met fails with ELOOP.
      if (++hops > kMaxLinkHops) return Failed(walked, ELOOP);
      struct stat dir {};
      if (::fstat(walked.dir.get(), &dir) != 0) return Failed(walked, errno);
      if (SharedDirectory(dir) && st.st_uid != ::geteuid() && st.st_uid != dir.st_uid) {
        return Failed(walked, EACCES, "it is a symbolic link another user made in a shared directory");
      }
      std::string target(PATH_MAX, '\0');
      const ssize_t n = ::readlinkat(walked.dir.get(), name.c_str(), target.data(), target.size());
      if (n <= 0) return Failed(walked, n < 0 ? errno : ENOENT);
      // readlinkat adds no terminator, so the string is cut to the length it returned.
      target.resize(static_cast<size_t>(n));
      // A relative target resolves against the directory that holds the link, which walked.dir
      // still is.
      if (target.front() == '/') {
        walked.dir.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!walked.dir.valid()) return Failed(walked, errno);
        dir_name.assign(1, '/');  // (not = "/": a false GCC 12 -Wrestrict)
      }
      if (last && target.back() == '/') return Failed(walked, EISDIR);
      std::deque<std::string> parts = Components(target);
      // Target parts go before what remains: "a/l/b" with l -> "x/y" goes on as x, y, b.
      todo.insert(todo.begin(), parts.begin(), parts.end());
      continue;
    }
    if (last) {
      walked.base = name;
      walked.path = Join(dir_name, name);
      return walked;
    }
    // O_NOFOLLOW: a component swapped for a link since it was looked at is
    // refused here (ELOOP), not followed unchecked.
    UniqueFd next(::openat(walked.dir.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) return Failed(walked, errno);
    walked.dir = std::move(next);
    dir_name = Join(dir_name, name);
  }
  // The path ended in "..", or in a link to "." or "/": a directory.
  return Failed(walked, EISDIR);
}

}  // namespace rore::files
