#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rore::pc {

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
  bool fail_rename = false;
  // Runs under the lock, with the new content written and flushed, just
  // before it replaces the file (to slow a save down or change the file).
  std::function<void()> before_replace;
};

// How an update went at the level of the host's file system: errno-like
// causes are mapped to DOS errors by the caller.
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

// Follows symbolic links from `path` to the name they finally lead to. With
// `protect`, a link is followed only as protected-symlinks systems do: in a
// sticky, world-writable directory only a link owned by this user or by the
// directory's owner; `refusal` then says why not.
struct ResolvedName {
  std::string path;
  std::string refusal;
};
ResolvedName FollowLinks(std::string path, bool protect);

// Reads the first bytes of a regular file under a shared lock, after putting
// right what an interrupted update left beside it. Returns errno (0 on
// success); `got` is the number of bytes read.
int ReadLocked(const std::string& path, std::span<uint8_t> into, size_t& got, FileStamp* stamp);

// Rewrites `path` (a name already resolved by the caller's case rules) under
// an exclusive lock held from reading it again to replacing it:
//  - symbolic links are followed as FollowLinks(protect) allows;
//  - with `as_read` found, the name must still lead to the file name read;
//  - the new content goes to a temporary file beside it (owner, group where
//    permitted, and mode of the old file), flushed, and renamed over it; a
//    file with several names is instead rewritten in place (except in a
//    sticky world-writable directory, where a second name may have been
//    planted), after a flushed backup copy that the next read or update
//    restores if it finds one;
//  - the file must still be the one locked (device and inode) at the rename.
// A temporary file is removed on failure, and by RemoveInterruptedUpdate when
// a signal ends the process during the update.
UpdateOutcome UpdateFile(const std::string& path, const FileStamp* as_read, size_t record_size,
                         const FileMerge& merge, UpdateFaults faults);

// Async-signal-safe: removes the temporary file of an update in progress.
void RemoveInterruptedUpdate();

}  // namespace rore::pc
