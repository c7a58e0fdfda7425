#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/file_lock.h"

namespace rore::files {

// Which file a read found: the name it led to after symbolic links, and the
// file's identity there.
struct FileStamp {
  bool found = false;
  std::string target;
  uint64_t device = 0;
  uint64_t inode = 0;
};

// Test hooks for one update; used up by it.
struct UpdateFaults {
  std::optional<size_t> fail_write_at;  // the write fails after this many bytes
  std::optional<size_t> disk_free;      // bytes the disk can still take
  bool fail_flush = false;
  LockFaults locks;
  // Runs under the lock with the new content ready, just before it is
  // written (to slow a save down, change the file or end the process there).
  std::function<void()> before_replace;
};

// How an update went at the level of the host's file system.
enum class UpdateError {
  kNone,
  kPathNotFound,  // the directory does not exist
  kAccessDenied,  // permissions, a directory or device of that name, a refused link
  kWriteFailed,   // the disk refused the content
};

struct UpdateOutcome {
  UpdateError error = UpdateError::kNone;
  std::string reason;  // why, when the error alone does not say
};

// Gives the new content from the file's first `record_size` bytes as they are
// now (nullopt when the file does not exist or holds fewer).
using FileMerge =
    std::function<std::vector<uint8_t>(std::optional<std::span<const uint8_t>> current)>;

// Runs once when a lock is held by another program and the call waits for it.
using LockWaitHook = std::function<void()>;

// Reads the first bytes of a regular file under a shared lock; links are
// followed as WalkPath allows. Writes nothing. Returns errno (0 on success);
// `got` is the number of bytes read, `size` the file's whole size.
struct ReadResult {
  int error = 0;
  std::string refusal;  // why a link was refused (error is then EACCES)
  size_t got = 0;
  uint64_t size = 0;
  FileStamp stamp;
};
ReadResult ReadLocked(const std::string& path, std::span<uint8_t> into, const LockWaitHook& on_wait);

// Rewrites `path` under an exclusive lock held from reading it again to the
// new content's flush: `merge` gives the new content from the record as it is
// now, and it is written over the old one in place, in one write, then
// flushed, so owner, group, mode, ACLs, extended attributes and every hard
// link stay the file's own. A failed write puts the old content back. A file
// that does not exist yet is made whole before its name appears. Refused:
// a link WalkPath does not follow; a name that no longer leads where
// `as_read` (when found) did; a file the user may not write, or that is
// read-only; a file with several names in a shared directory (one may have
// been planted there); a file no lock can be had on.
UpdateOutcome UpdateFile(const std::string& path, const FileStamp* as_read, size_t record_size,
                         const FileMerge& merge, UpdateFaults faults, const LockWaitHook& on_wait);

}  // namespace rore::files
