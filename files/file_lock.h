#pragma once
#include <functional>

namespace rore::files {

enum class LockKind { kShared, kExclusive };

enum class LockResult {
  kLocked,
  kHeldElsewhere,  // another program kept it locked for longer than we wait
  kUnsupported,    // the file system offers no lock at all
};

// Test hook: which kinds of lock the file system pretends to lack.
struct LockFaults {
  bool no_flock = false;  // as NFS without its lock manager refuses flock
  bool no_locks = false;  // no record locks either
};

// Locks the whole file open on `fd`: flock, or where the file system has
// none, a POSIX record lock (which NFS forwards to the server). The fd must
// be open for writing for an exclusive record lock. A lock held by another
// program is waited for (up to ten seconds); `on_wait` runs once as the wait
// begins, so the user hears why nothing happens.
LockResult LockFile(int fd, LockKind kind, const std::function<void()>& on_wait,
                    LockFaults faults = {});

}  // namespace rore::files
