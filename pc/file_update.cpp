#include "pc/file_update.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>

namespace rore::pc {
namespace {

constexpr int kMaxLinkHops = 40;
constexpr int kMaxLockTries = 20;         // the file was replaced while we waited for it
constexpr int kLockWaitMs = 10 * 1000;    // how long another holder may keep the lock
constexpr int kLockPollMs = 10;
constexpr size_t kMaxBackupBytes = 1 << 20;

// The temporary file of the update in progress, for RemoveInterruptedUpdate.
// A signal handler can reach only static storage; the update fills this in
// with the signals blocked, and empties it before it lets go of the lock.
struct InterruptedUpdate {
  volatile sig_atomic_t armed = 0;
  int dir_fd = -1;
  char name[NAME_MAX + 1] = {};
};
InterruptedUpdate g_update;

std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string BackupName(const std::string& base) { return "." + base + ".bak"; }
std::string TempName(const std::string& base) { return "." + base + ".new"; }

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

std::vector<uint8_t> ReadUpTo(int fd, size_t limit) {
  std::vector<uint8_t> bytes(limit);
  size_t got = 0;
  while (got < limit) {
    const ssize_t n = ::pread(fd, bytes.data() + got, limit - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

enum class LockResult { kLocked, kHeldElsewhere, kUnsupported };

// flock that gives up after kLockWaitMs, so that a lock held forever by
// someone else ends in a refusal rather than a hang. Where the file system
// (or an O_PATH descriptor) has no locks, the update goes on without.
LockResult LockWithin(int fd, int operation) {
  for (int waited = 0; waited <= kLockWaitMs; waited += kLockPollMs) {
    if (::flock(fd, operation | LOCK_NB) == 0) return LockResult::kLocked;
    if (errno != EWOULDBLOCK && errno != EINTR) return LockResult::kUnsupported;
    const timespec pause{0, kLockPollMs * 1000 * 1000L};
    ::nanosleep(&pause, nullptr);
  }
  return LockResult::kHeldElsewhere;
}

UpdateError ErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return UpdateError::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ELOOP:
    case EISDIR:
      return UpdateError::kAccessDenied;
    default:
      return UpdateError::kWriteFailed;
  }
}

// An open directory and the file in it that an update holds locked: the file
// itself when it exists, else the directory (the file is being created).
class LockedFile {
 public:
  LockedFile() = default;
  ~LockedFile() {
    if (fd_ >= 0) ::close(fd_);
    if (dir_fd_ >= 0) ::close(dir_fd_);
  }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  // Opens the directory; errno on failure.
  int OpenDirectory(const std::string& dir) {
    dir_fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A directory that may be searched but not listed cannot be locked; the
    // file in it still can.
    if (dir_fd_ < 0 && errno == EACCES) dir_fd_ = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return dir_fd_ < 0 ? errno : 0;
  }

  // Takes the lock on `base`, retrying while someone replaces the file under
  // it, so that what is locked is what the name shows.
  UpdateOutcome Lock(const std::string& base, int operation) {
    base_ = base;
    for (int tries = 0; tries < kMaxLockTries; ++tries) {
      const int fd = ::openat(dir_fd_, base.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0 && errno == ELOOP) {
        return {UpdateError::kAccessDenied, "the name became a symbolic link while saving"};
      }
      if (fd < 0 && errno != ENOENT) return {ErrorFromErrno(errno), ""};
      const int held = fd >= 0 ? fd : dir_fd_;
      if (fd >= 0) {
        if (::fstat(fd, &stat_) != 0 || !S_ISREG(stat_.st_mode)) {
          ::close(fd);
          return {UpdateError::kAccessDenied, ""};  // as DOS refuses a directory
        }
      }
      if (LockWithin(held, operation) == LockResult::kHeldElsewhere) {
        if (fd >= 0) ::close(fd);
        return {UpdateError::kAccessDenied, "another program keeps it locked"};
      }
      struct stat now {};
      const bool exists_now = ::fstatat(dir_fd_, base.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
      if (fd >= 0 ? (exists_now && SameFile(now, stat_)) : !exists_now) {
        fd_ = fd;
        return {};
      }
      // Replaced or created meanwhile: lock what is there now.
      if (fd >= 0) {
        ::close(fd);
      } else {
        ::flock(dir_fd_, LOCK_UN);
      }
    }
    return {UpdateError::kAccessDenied, "it keeps being replaced by another program"};
  }

  bool exists() const { return fd_ >= 0; }
  // A sticky, world-writable directory such as /tmp, where others may put names.
  bool InSharedDirectory() const {
    struct stat dir {};
    return ::fstat(dir_fd_, &dir) == 0 && (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
  }
  int fd() const { return fd_; }
  int dir_fd() const { return dir_fd_; }
  const struct stat& stat() const { return stat_; }
  const std::string& base() const { return base_; }

  // Whether the name still shows the file locked (or still none).
  bool Unchanged() const {
    struct stat now {};
    const bool exists_now = ::fstatat(dir_fd_, base_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    return exists() ? exists_now && SameFile(now, stat_) : !exists_now;
  }

  void SyncDirectory() const {
    // An O_PATH descriptor cannot be flushed; open the directory for that.
    if (::fsync(dir_fd_) == 0 || errno != EBADF) return;
    const int fd = ::openat(dir_fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }

 private:
  int dir_fd_ = -1;
  int fd_ = -1;
  struct stat stat_ {};
  std::string base_;
};

// A new file beside the locked one, registered for RemoveInterruptedUpdate
// from the moment it exists.
class TempFile {
 public:
  explicit TempFile(const LockedFile& locked) : dir_fd_(locked.dir_fd()) {
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &old);
    // The usual name first, so that one left by a process killed outright is
    // found and removed by the next update; a random one when that name
    // belongs to someone else.
    name_ = TempName(locked.base());
    fd_ = Create(name_);
    if (fd_ < 0 && errno == EEXIST && RemoveIfOurs(name_)) fd_ = Create(name_);
    for (unsigned n = 0; fd_ < 0 && errno == EEXIST && n < 100; ++n) {
      name_ = "." + locked.base() + "." + RandomSuffix(n);
      fd_ = Create(name_);
    }
    error_ = fd_ < 0 ? errno : 0;
    if (fd_ >= 0 && name_.size() < sizeof g_update.name) {
      std::memcpy(g_update.name, name_.c_str(), name_.size() + 1);
      g_update.dir_fd = dir_fd_;
      g_update.armed = 1;
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  ~TempFile() {
    Close();
    if (!kept_) ::unlinkat(dir_fd_, name_.c_str(), 0);
    g_update.armed = 0;
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  int error() const { return error_; }
  const std::string& name() const { return name_; }
  bool Close() {
    if (fd_ < 0) return true;
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    return ok;
  }
  void Keep() { kept_ = true; }

  // A leftover of ours: a plain file this user owns, with no other name.
  static bool IsOurLeftover(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
  }

 private:
  int Create(const std::string& name) const {
    return ::openat(dir_fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
  }
  bool RemoveIfOurs(const std::string& name) const {
    struct stat st {};
    if (::fstatat(dir_fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !IsOurLeftover(st)) {
      errno = EEXIST;
      return false;
    }
    return ::unlinkat(dir_fd_, name.c_str(), 0) == 0;
  }
  static std::string RandomSuffix(unsigned n) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^
                              (static_cast<unsigned long>(::getpid()) << 16) ^ (n * 2654435761u);
    constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    unsigned long rest = mix;
    for (int i = 0; i < 6; ++i, rest /= 36) suffix.push_back(kDigits[rest % 36]);
    return suffix;
  }

  int dir_fd_;
  int fd_ = -1;
  int error_ = 0;
  bool kept_ = false;
  std::string name_;
};

// Gives the new file the old one's owner, group (each where the process may
// set it) and permission bits; a new file gets 0666 less the umask.
void CopyOwnership(int fd, const LockedFile& locked) {
  mode_t mode = 0666;
  if (locked.exists()) {
    const struct stat& old = locked.stat();
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        [[maybe_unused]] const int group_only = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
      }
    }
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  ::fchmod(fd, mode);  // after fchown, which may clear set-id bits
}

// Writes `bytes` to a descriptor and flushes it, within the faults given.
bool WriteFlushed(int fd, std::span<const uint8_t> bytes, const UpdateFaults& faults) {
  size_t room = bytes.size();
  if (faults.fail_write_at) room = std::min(room, *faults.fail_write_at);
  if (faults.disk_free) room = std::min(room, *faults.disk_free);
  if (!WriteAll(fd, bytes.data(), room) || room < bytes.size()) return false;
  return !faults.fail_flush && ::fsync(fd) == 0;
}

// Writes `bytes` over the file in place, through a descriptor checked to be
// the locked file.
bool RewriteInPlace(const LockedFile& locked, std::span<const uint8_t> bytes,
                    const UpdateFaults& faults) {
  const int fd = ::openat(locked.dir_fd(), locked.base().c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && SameFile(st, locked.stat());
  size_t room = bytes.size();
  if (faults.fail_write_at) room = std::min(room, *faults.fail_write_at);
  if (faults.disk_free) room = std::min(room, *faults.disk_free);
  size_t done = 0;
  while (ok && done < room) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, room - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ok && room == bytes.size() && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
       !faults.fail_flush && ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Puts right what an interrupted update left beside the locked file: a backup
// means an in-place rewrite may not have finished, so the old content comes
// back from it; a temporary file of ours is removed.
void Recover(const LockedFile& locked) {
  const std::string backup = BackupName(locked.base());
  struct stat st {};
  if (locked.exists() &&
      ::fstatat(locked.dir_fd(), backup.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(st.st_mode) && st.st_nlink == 1 &&
      (st.st_uid == ::geteuid() || st.st_uid == locked.stat().st_uid) &&
      static_cast<size_t>(st.st_size) <= kMaxBackupBytes) {
    const int fd = ::openat(locked.dir_fd(), backup.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      const std::vector<uint8_t> old = ReadUpTo(fd, static_cast<size_t>(st.st_size));
      ::close(fd);
      if (old.size() == static_cast<size_t>(st.st_size) && RewriteInPlace(locked, old, {})) {
        ::unlinkat(locked.dir_fd(), backup.c_str(), 0);
        locked.SyncDirectory();
      }
    }
  }
  const std::string temp = TempName(locked.base());
  if (::fstatat(locked.dir_fd(), temp.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      TempFile::IsOurLeftover(st)) {
    ::unlinkat(locked.dir_fd(), temp.c_str(), 0);
  }
}

bool HasLeftovers(int dir_fd, const std::string& base) {
  struct stat st {};
  return ::fstatat(dir_fd, BackupName(base).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ||
         ::fstatat(dir_fd, TempName(base).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The new content to a temporary file, flushed, renamed over the file.
UpdateOutcome ReplaceByRename(const LockedFile& locked, std::span<const uint8_t> bytes,
                              const UpdateFaults& faults) {
  TempFile temp(locked);
  if (temp.fd() < 0) return {ErrorFromErrno(temp.error()), ""};
  CopyOwnership(temp.fd(), locked);
  if (!WriteFlushed(temp.fd(), bytes, faults) || !temp.Close()) return {UpdateError::kWriteFailed, ""};
  if (faults.before_replace) faults.before_replace();
  if (!locked.Unchanged()) {
    return {UpdateError::kAccessDenied, "it was replaced by another program during the save"};
  }
  if (faults.fail_rename) return {UpdateError::kWriteFailed, ""};
  if (::renameat(locked.dir_fd(), temp.name().c_str(), locked.dir_fd(), locked.base().c_str()) != 0) {
    return {ErrorFromErrno(errno), ""};
  }
  temp.Keep();
  locked.SyncDirectory();
  return {};
}

// For a file with several names: a flushed backup of the old content first,
// then the file rewritten in place, then the backup removed. A crash leaves
// either the old file whole or the backup to restore it from.
UpdateOutcome ReplaceInPlace(const LockedFile& locked, std::span<const uint8_t> old,
                             std::span<const uint8_t> bytes, const UpdateFaults& faults) {
  {
    TempFile backup(locked);
    if (backup.fd() < 0) return {ErrorFromErrno(backup.error()), ""};
    CopyOwnership(backup.fd(), locked);
    if (!WriteFlushed(backup.fd(), old, {}) || !backup.Close()) return {UpdateError::kWriteFailed, ""};
    if (faults.before_replace) faults.before_replace();
    if (!locked.Unchanged()) {
      return {UpdateError::kAccessDenied, "it was replaced by another program during the save"};
    }
    const std::string backup_name = BackupName(locked.base());
    if (::renameat(locked.dir_fd(), backup.name().c_str(), locked.dir_fd(), backup_name.c_str()) != 0) {
      return {ErrorFromErrno(errno), ""};
    }
    backup.Keep();
    locked.SyncDirectory();
  }
  const bool rewritten = !faults.fail_rename && RewriteInPlace(locked, bytes, faults);
  if (!rewritten) {
    Recover(locked);  // the old content back, the backup gone
    return {UpdateError::kWriteFailed, ""};
  }
  ::unlinkat(locked.dir_fd(), BackupName(locked.base()).c_str(), 0);
  locked.SyncDirectory();
  return {};
}

}  // namespace

ResolvedName FollowLinks(std::string path, bool protect) {
  for (int hops = 0; hops < kMaxLinkHops; ++hops) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return {path, ""};
    if (protect) {
      struct stat dir {};
      const std::string dir_name = SplitPath(path).first;
      const bool shared = ::stat(dir_name.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) != 0 &&
                          (dir.st_mode & S_IWOTH) != 0;
      if (shared && link.st_uid != ::geteuid() && link.st_uid != dir.st_uid) {
        return {path, "it is a symbolic link another user made in a shared directory"};
      }
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0) return {path, ""};
    target.resize(static_cast<size_t>(n));
    if (target.front() != '/') {
      const size_t slash = path.rfind('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = target;
  }
  return {path, ""};
}

int ReadLocked(const std::string& path, std::span<uint8_t> into, size_t& got, FileStamp* stamp) {
  got = 0;
  const std::string target = FollowLinks(path, false).path;
  const auto [dir, base] = SplitPath(target);
  {
    LockedFile locked;
    if (!base.empty() && locked.OpenDirectory(dir) == 0 && HasLeftovers(locked.dir_fd(), base) &&
        locked.Lock(base, LOCK_EX).error == UpdateError::kNone) {
      Recover(locked);
    }
  }
  // Non-blocking, so that a FIFO or device of that name cannot hang the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return EACCES;
  }
  // Shared, so that an in-place rewrite is not read half done; a lock that
  // cannot be had in time does not stop the read.
  [[maybe_unused]] const LockResult lock = LockWithin(fd, LOCK_SH);
  const std::vector<uint8_t> bytes = ReadUpTo(fd, into.size());
  std::copy(bytes.begin(), bytes.end(), into.begin());
  got = bytes.size();
  ::close(fd);
  if (stamp != nullptr) {
    *stamp = FileStamp{true, target, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  }
  return 0;
}

UpdateOutcome UpdateFile(const std::string& path, const FileStamp* as_read, size_t record_size,
                         const FileMerge& merge, UpdateFaults faults) {
  const ResolvedName resolved = FollowLinks(path, true);
  if (!resolved.refusal.empty()) return {UpdateError::kAccessDenied, resolved.refusal};
  if (as_read != nullptr && as_read->found && resolved.path != as_read->target) {
    return {UpdateError::kAccessDenied, "its link now leads to another file than the one read"};
  }
  const auto [dir, base] = SplitPath(resolved.path);
  if (base.empty()) return {UpdateError::kPathNotFound, ""};

  LockedFile locked;
  if (const int err = locked.OpenDirectory(dir); err != 0) return {ErrorFromErrno(err), ""};
  UpdateOutcome outcome = locked.Lock(base, LOCK_EX);
  if (outcome.error != UpdateError::kNone) return outcome;
  Recover(locked);

  std::vector<uint8_t> old;
  std::optional<std::span<const uint8_t>> current;
  if (locked.exists()) {
    const size_t size = static_cast<size_t>(std::max<off_t>(locked.stat().st_size, 0));
    old = ReadUpTo(locked.fd(), locked.stat().st_nlink > 1 ? std::min(size, kMaxBackupBytes)
                                                          : std::min(size, record_size));
    if (old.size() >= record_size) current = std::span<const uint8_t>(old).first(record_size);
  }
  const std::vector<uint8_t> bytes = merge(current);
  // Every name of a file with several is kept up to date by rewriting it in
  // place; but in a shared directory the name may be a link someone else
  // planted to a file of ours elsewhere, so there only this name is replaced.
  const bool in_place =
      locked.exists() && locked.stat().st_nlink > 1 && !locked.InSharedDirectory();
  if (in_place) {
    if (static_cast<size_t>(locked.stat().st_size) > kMaxBackupBytes) {
      return {UpdateError::kAccessDenied, "it is too large to keep a copy of"};
    }
    return ReplaceInPlace(locked, old, bytes, faults);
  }
  return ReplaceByRename(locked, bytes, faults);
}

void RemoveInterruptedUpdate() {
  if (g_update.armed) ::unlinkat(g_update.dir_fd, g_update.name, 0);
}

}  // namespace rore::pc
