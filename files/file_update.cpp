#include "files/file_update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>

#include "files/path_walk.h"

namespace rore::files {
namespace {

constexpr int kMaxTries = 20;                  // the file was replaced while we waited for it
constexpr uint64_t kMaxFileBytes = 1 << 20;    // more is no settings file: refused, not cut short
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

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
    case ETXTBSY:
      return UpdateError::kAccessDenied;
    default:
      return UpdateError::kWriteFailed;
  }
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the walked name still shows the file `st` describes.
bool NameShows(const WalkedPath& walked, const struct stat& st) {
  struct stat now {};
  return ::fstatat(walked.dir.get(), walked.base.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
         SameFile(now, st);
}

bool InSharedDirectory(const WalkedPath& walked) {
  struct stat dir {};
  return ::fstat(walked.dir.get(), &dir) == 0 && (dir.st_mode & S_ISVTX) != 0 &&
         (dir.st_mode & S_IWOTH) != 0;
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

// One pwrite at offset 0 (more only if the system splits it), as far as the
// test hooks let it go.
bool WriteAt0(int fd, std::span<const uint8_t> bytes, const UpdateFaults& faults) {
  size_t room = bytes.size();
  if (faults.fail_write_at) room = std::min(room, *faults.fail_write_at);
  if (faults.disk_free) room = std::min(room, *faults.disk_free);
  size_t done = 0;
  while (done < room) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, room - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return room == bytes.size();
}

bool WriteWhole(int fd, std::span<const uint8_t> bytes, uint64_t old_size, const UpdateFaults& faults) {
  return WriteAt0(fd, bytes, faults) &&
         (old_size <= bytes.size() || ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0) &&
         !faults.fail_flush && ::fsync(fd) == 0;
}

// The ending signals wait while a write is under way, so that one never
// stops the process between a failed write and putting the old content back,
// or between making a file and filling it.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGPIPE, SIGXFSZ}) sigaddset(&ending, sig);
    ::pthread_sigmask(SIG_BLOCK, &ending, &old_);
  }
  ~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// The new content over the old in place; on failure the old content back.
UpdateOutcome Rewrite(int fd, std::span<const uint8_t> old, std::span<const uint8_t> bytes,
                      const UpdateFaults& faults) {
  EndingSignalsHeld held;
  if (WriteWhole(fd, bytes, old.size(), faults)) return {};
  if (!WriteWhole(fd, old, bytes.size(), {})) {
    return {UpdateError::kWriteFailed, "the old content could not be put back either"};
  }
  return {UpdateError::kWriteFailed, ""};
}

void SyncDirectory(const WalkedPath& walked) {
  // The walk holds the directory by an O_PATH descriptor, which cannot be flushed.
  UniqueFd dir(::openat(walked.dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
}

struct Created {
  bool name_taken = false;  // someone made the file meanwhile: update theirs
  UpdateOutcome outcome;
};

// A file that does not exist yet: its content is written and flushed in an
// unnamed file of the directory, which then gets the name, so the name never
// shows a file that is empty or half written. Where the file system has no
// unnamed files, the file is made under its name, locked at once and filled
// with the ending signals held.
Created Create(const WalkedPath& walked, std::span<const uint8_t> bytes, const UpdateFaults& faults) {
  UniqueFd fd(::openat(walked.dir.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (fd.valid()) {
    {
      EndingSignalsHeld held;
      if (!WriteWhole(fd.get(), bytes, 0, faults)) return {false, {UpdateError::kWriteFailed, ""}};
    }
    if (faults.before_replace) faults.before_replace();
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    int linked = ::linkat(AT_FDCWD, self.c_str(), walked.dir.get(), walked.base.c_str(), AT_SYMLINK_FOLLOW);
    if (linked != 0 && errno == ENOENT) {  // no /proc: the privileged form
      linked = ::linkat(fd.get(), "", walked.dir.get(), walked.base.c_str(), AT_EMPTY_PATH);
    }
    if (linked != 0) {
      if (errno == EEXIST) return {true, {}};
      return {false, {ErrorFromErrno(errno), ""}};
    }
    SyncDirectory(walked);
    return {false, {}};
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return {false, {ErrorFromErrno(errno), ""}};

  EndingSignalsHeld held;
  fd.Reset(::openat(walked.dir.get(), walked.base.c_str(),
                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd.valid()) {
    if (errno == EEXIST) return {true, {}};
    return {false, {ErrorFromErrno(errno), ""}};
  }
  struct stat made {};
  ::fstat(fd.get(), &made);
  // Others of ours wait for the content; a file system without locks still
  // gets a whole record at once.
  [[maybe_unused]] const LockResult lock = LockFile(fd.get(), LockKind::kExclusive, {}, faults.locks);
  if (faults.before_replace) faults.before_replace();
  if (!WriteWhole(fd.get(), bytes, 0, faults)) {
    // Ours to remove: made by this call (O_EXCL) and still under its name.
    if (NameShows(walked, made)) ::unlinkat(walked.dir.get(), walked.base.c_str(), 0);
    return {false, {UpdateError::kWriteFailed, ""}};
  }
  SyncDirectory(walked);
  return {false, {}};
}

// Why a file that exists may not be written, or "" when it may.
std::string WriteRefusal(const WalkedPath& walked, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return " ";  // as DOS refuses a directory or device, without a reason
  // No write permission at all is DOS's read-only attribute, which binds the
  // administrator too.
  if ((st.st_mode & kAnyWrite) == 0) return "the file is read-only";
  if (st.st_nlink > 1 && InSharedDirectory(walked)) {
    return "it has other names, and in a shared directory one may have been planted";
  }
  if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) return "it is too large to be a settings file";
  return "";
}

}  // namespace

ReadResult ReadLocked(const std::string& path, std::span<uint8_t> into, const LockWaitHook& on_wait) {
  ReadResult result;
  const WalkedPath walked = WalkPath(path);
  if (walked.error != 0) {
    result.error = walked.error;
    result.refusal = walked.refusal;
    return result;
  }
  // Non-blocking, so that a FIFO or device of that name cannot hang the open.
  UniqueFd fd(::openat(walked.dir.get(), walked.base.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) {
    result.error = errno == ELOOP ? EACCES : errno;
    return result;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    result.error = EACCES;
    return result;
  }
  // Shared, so that a save's write is not read half done; a lock that cannot
  // be had does not stop the read.
  [[maybe_unused]] const LockResult lock = LockFile(fd.get(), LockKind::kShared, on_wait);
  const std::vector<uint8_t> bytes = ReadUpTo(fd.get(), into.size());
  std::copy(bytes.begin(), bytes.end(), into.begin());
  result.got = bytes.size();
  if (::fstat(fd.get(), &st) == 0) result.size = static_cast<uint64_t>(st.st_size);
  result.stamp = FileStamp{true, walked.path, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return result;
}

UpdateOutcome UpdateFile(const std::string& path, const FileStamp* as_read, size_t record_size,
                         const FileMerge& merge, UpdateFaults faults, const LockWaitHook& on_wait) {
  const WalkedPath walked = WalkPath(path);
  if (walked.error != 0) return {ErrorFromErrno(walked.error), walked.refusal};
  if (as_read != nullptr && as_read->found && walked.path != as_read->target) {
    return {UpdateError::kAccessDenied, "its link now leads to another file than the one read"};
  }

  for (int tries = 0; tries < kMaxTries; ++tries) {
    // Looked at before it is opened for writing: a device or FIFO of that
    // name is never opened, and a directory is refused as DOS refuses it.
    struct stat seen {};
    if (::fstatat(walked.dir.get(), walked.base.c_str(), &seen, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(seen.st_mode)) {
      return {UpdateError::kAccessDenied, S_ISLNK(seen.st_mode) ? "the name became a symbolic link while saving" : ""};
    }
    UniqueFd fd(::openat(walked.dir.get(), walked.base.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
      const int err = errno;
      struct stat there {};
      const bool exists = ::fstatat(walked.dir.get(), walked.base.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
      if (err == ENOENT && !exists) {
        const Created created = Create(walked, merge(std::nullopt), faults);
        if (created.name_taken) continue;
        return created.outcome;
      }
      if (err == ELOOP) return {UpdateError::kAccessDenied, "the name became a symbolic link while saving"};
      if ((err == EACCES || err == EPERM) && exists && S_ISREG(there.st_mode)) {
        return {UpdateError::kAccessDenied, "the file is read-only"};
      }
      return {ErrorFromErrno(err), ""};
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return {UpdateError::kAccessDenied, ""};
    if (const std::string refusal = WriteRefusal(walked, st); !refusal.empty()) {
      return {UpdateError::kAccessDenied, refusal == " " ? "" : refusal};
    }

    const LockResult lock = LockFile(fd.get(), LockKind::kExclusive, on_wait, faults.locks);
    if (lock == LockResult::kHeldElsewhere) return {UpdateError::kAccessDenied, "another program keeps it locked"};
    if (lock == LockResult::kUnsupported) {
      return {UpdateError::kAccessDenied, "its file system cannot lock it against another program's save"};
    }
    // Replaced while we waited: lock what is there now.
    if (!NameShows(walked, st)) continue;
    if (::fstat(fd.get(), &st) != 0) return {UpdateError::kAccessDenied, ""};
    if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
      return {UpdateError::kAccessDenied, "it is too large to be a settings file"};
    }

    const std::vector<uint8_t> old = ReadUpTo(fd.get(), static_cast<size_t>(st.st_size));
    std::optional<std::span<const uint8_t>> current;
    if (old.size() >= record_size) current = std::span<const uint8_t>(old).first(record_size);
    const std::vector<uint8_t> bytes = merge(current);
    if (faults.before_replace) faults.before_replace();
    // A program that does not lock may have replaced it by now.
    if (!NameShows(walked, st)) continue;
    if (bytes == old) return {};
    return Rewrite(fd.get(), old, bytes, faults);
  }
  return {UpdateError::kAccessDenied, "it keeps being replaced by another program"};
}

}  // namespace rore::files
