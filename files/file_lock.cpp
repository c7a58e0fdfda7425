/*
 * Locks a whole open file, shared or exclusive, with flock or, where flock cannot work, a POSIX
 * record lock, retrying a busy lock without blocking every 10 ms.
 */
#include "files/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <ctime>

namespace rore::files {
namespace {

constexpr int kLockWaitMs = 10 * 1000;  // how long another holder may keep the lock
constexpr int kLockPollMs = 10;

// kUnsupported means this mechanism cannot lock here, which sends LockFile on to the other one;
// kBusy means another holder has the lock.
enum class Try { kLocked, kBusy, kUnsupported };

Try TryFlock(int fd, LockKind kind, const LockFaults& faults) {
  if (faults.no_flock || faults.no_locks) return Try::kUnsupported;
  const int operation = (kind == LockKind::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  for (;;) {
    if (::flock(fd, operation) == 0) return Try::kLocked;
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? Try::kBusy : Try::kUnsupported;
  }
}

Try TryRecordLock(int fd, LockKind kind, const LockFaults& faults) {
  if (faults.no_locks) return Try::kUnsupported;
  struct flock whole {};
  whole.l_type = kind == LockKind::kExclusive ? F_WRLCK : F_RDLCK;
  whole.l_whence = SEEK_SET;  // start 0, length 0: the whole file, however long
  for (;;) {
    if (::fcntl(fd, F_SETLK, &whole) == 0) return Try::kLocked;
    if (errno == EINTR) continue;
    return errno == EACCES || errno == EAGAIN ? Try::kBusy : Try::kUnsupported;
  }
}

}  // namespace

LockResult LockFile(int fd, LockKind kind, const std::function<void()>& on_wait, LockFaults faults) {
  // Which kind this file system has is settled by the first try.
  Try (*attempt)(int, LockKind, const LockFaults&) = TryFlock;
  // The retries below reuse whichever mechanism answered kLocked or kBusy, so they never switch
  // between flock and record locks.
  Try result = TryFlock(fd, kind, faults);
  if (result == Try::kUnsupported) {
    attempt = TryRecordLock;
    result = TryRecordLock(fd, kind, faults);
  }
  if (result == Try::kUnsupported) return LockResult::kUnsupported;
  if (result == Try::kBusy && on_wait) on_wait();
  // 10000 / 10 gives at most 1000 retries, each after a 10 ms pause, so about ten seconds plus the
  // time the tries take.
  for (int waited = 0; result == Try::kBusy && waited < kLockWaitMs; waited += kLockPollMs) {
    const timespec pause{0, kLockPollMs * 1000 * 1000L};
    ::nanosleep(&pause, nullptr);
    result = attempt(fd, kind, faults);
  }
  return result == Try::kLocked ? LockResult::kLocked : LockResult::kHeldElsewhere;
}

}  // namespace rore::files
