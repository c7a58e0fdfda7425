#include "pc/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace rore::pc {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Splits "dir/name" into the directory to list ("." for none) and the name.
std::pair<std::string, std::string> SplitPath(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {".", std::string(path)};
  std::string dir = slash == 0 ? std::string(1, '/') : std::string(path.substr(0, slash));
  return {dir, std::string(path.substr(slash + 1))};
}

bool DirectoryExists(const std::string& dir) {
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

DosError OpenError(int err, const std::string& path) {
  switch (err) {
    case ENOENT:
      return DirectoryExists(SplitPath(path).first) ? DosError::kFileNotFound
                                                    : DosError::kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return DosError::kPathNotFound;
    default:
      return DosError::kAccessDenied;
  }
}

// Follows symbolic links from `path` to the file they finally name, so that a
// replacement lands on the target and the link stays a link.
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0) return path;
    target.resize(static_cast<size_t>(n));
    if (target.front() != '/') {
      const size_t slash = path.rfind('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = target;
  }
  return path;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string_view DosErrorText(DosError error) {
  switch (error) {
    case DosError::kNone: return "";
    case DosError::kFileNotFound: return "file not found";
    case DosError::kPathNotFound: return "path not found";
    case DosError::kAccessDenied: return "file access denied";
    case DosError::kDiskRead: return "disk read error";
    case DosError::kDiskWrite: return "disk write error";
  }
  return "";
}

Dos::Dos() {
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    env_.emplace(std::string(text.substr(0, eq)), std::string(text.substr(eq + 1)));
  }
}

std::string Dos::GetEnv(std::string_view name) const {
  auto it = env_.find(name);
  return it == env_.end() ? std::string() : it->second;
}

void Dos::SetEnv(std::string_view name, std::string_view value) {
  if (name.empty()) return;
  auto it = env_.find(name);
  if (it == env_.end()) {
    env_.emplace(std::string(name), std::string(value));
  } else {
    it->second = std::string(value);
  }
}

std::string Dos::ResolveName(std::string_view path) const {
  std::string exact(path);
  if (exact.empty()) return exact;
  struct stat st {};
  if (::lstat(exact.c_str(), &st) == 0) return exact;
  auto [dir, name] = SplitPath(path);
  if (name.empty()) return exact;
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return exact;
  // Of several names differing only in case, the first in byte order wins,
  // so the choice does not depend on the directory's order.
  std::string found;
  while (const dirent* e = ::readdir(listing)) {
    std::string_view candidate(e->d_name);
    if (SameIgnoringCase(candidate, name) && (found.empty() || candidate < found)) {
      found = std::string(candidate);
    }
  }
  ::closedir(listing);
  if (found.empty()) return exact;
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? found : std::string(path.substr(0, slash + 1)) + found;
}

FileAttributes Dos::GetAttributes(std::string_view path) const {
  FileAttributes attributes;
  if (path.empty()) return attributes;
  const std::string name = ResolveName(path);
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return attributes;
  attributes.exists = true;
  attributes.directory = S_ISDIR(st.st_mode);
  return attributes;
}

DosError Dos::ReadRecord(std::string_view path, std::span<uint8_t> into) const {
  const std::string name = ResolveName(path);
  if (name.empty()) return DosError::kFileNotFound;
  // Non-blocking, so that a FIFO or device of that name cannot hang the
  // open; anything but a regular file is refused as DOS refuses a directory.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return OpenError(errno, name);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return DosError::kAccessDenied;
  }
  size_t got = 0;
  while (got < into.size()) {
    const ssize_t n = ::read(fd, into.data() + got, into.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  return got < into.size() ? DosError::kDiskRead : DosError::kNone;
}

DosError Dos::ReplaceFile(std::string_view path, std::span<const uint8_t> bytes) {
  if (on_disk_write_) on_disk_write_();
  const DosFaults faults = faults_;
  faults_ = DosFaults{};  // a fault applies to one save

  const std::string target = FollowLinks(ResolveName(path));
  if (target.empty()) return DosError::kPathNotFound;
  auto [dir, base] = SplitPath(target);
  if (base.empty()) return DosError::kPathNotFound;
  if (!DirectoryExists(dir)) return DosError::kPathNotFound;

  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode)) return DosError::kAccessDenied;

  std::string temp = dir;
  if (temp.back() != '/') temp.push_back('/');
  temp.push_back('.');
  temp.append(base);
  temp.append(".XXXXXX");
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    return errno == ENOENT || errno == ENOTDIR ? DosError::kPathNotFound
           : errno == EACCES || errno == EPERM || errno == EROFS ? DosError::kAccessDenied
                                                                  : DosError::kDiskWrite;
  }
  auto fail = [&](DosError error) {
    ::close(fd);
    ::unlink(temp.c_str());
    return error;
  };

  mode_t mode = existed ? (old.st_mode & 07777) : 0666;
  if (!existed) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  if (::fchmod(fd, mode) != 0) return fail(DosError::kAccessDenied);

  size_t room = bytes.size();
  if (faults.fail_write_at) room = std::min(room, *faults.fail_write_at);
  if (faults.disk_free) room = std::min(room, *faults.disk_free);
  if (!WriteAll(fd, bytes.data(), room)) return fail(DosError::kDiskWrite);
  if (room < bytes.size()) return fail(DosError::kDiskWrite);
  if (faults.fail_flush || ::fsync(fd) != 0) return fail(DosError::kDiskWrite);
  if (::close(fd) != 0) {
    ::unlink(temp.c_str());
    return DosError::kDiskWrite;
  }
  if (faults.fail_rename || ::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = faults.fail_rename ? EIO : errno;
    ::unlink(temp.c_str());
    return err == EACCES || err == EPERM || err == EROFS ? DosError::kAccessDenied
                                                         : DosError::kDiskWrite;
  }
  // Make the rename itself durable.
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return DosError::kNone;
}

}  // namespace rore::pc
