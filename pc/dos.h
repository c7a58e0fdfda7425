#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/file_update.h"

namespace rore::pc {

// The host side of the file service: how a file is read and replaced.
using files::FileMerge;
using files::FileStamp;
using files::UpdateFaults;

// DOS error numbers as the runtime reports them (and uses as exit codes).
enum class DosError : uint16_t {
  kNone = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kDiskRead = 100,
  kDiskWrite = 101,
};

// The runtime's wording, as "Runtime error 100: disk read error".
std::string_view DosErrorText(DosError error);

// The runtime's report of an error, with what was being done when `doing`
// is not empty: "Runtime error 101: disk write error writing standard output".
std::string RuntimeErrorLine(DosError error, std::string_view doing);

struct FileAttributes {
  bool exists = false;
  bool directory = false;
  bool volume_label = false;
};

// Faults a test can make the DOS layer produce on the next save
// (UpdateFile, ReplaceFile); they are used up by that save.
using DosFaults = UpdateFaults;

// A save's outcome: the DOS error, and why when the error alone does not say
// (a refused link, a file replaced during the save).
struct SaveOutcome {
  DosError error = DosError::kNone;
  std::string reason;
};

// The DOS services the program uses, over the host's file system. Names are
// host paths; when a name has no exact match, its last component is looked up
// case-insensitively in its directory, as DOS users expect.
class Dos {
 public:
  Dos();  // environment taken from the host process (PATH)

  std::string GetEnv(std::string_view name) const;
  void SetEnv(std::string_view name, std::string_view value);

  // The name as it exists on disk, or the name unchanged: the exact name, then
  // its last component in upper and in lower case, then the first in byte
  // order of the names in its directory that match it ignoring case.
  std::string ResolveName(std::string_view path) const;
  FileAttributes GetAttributes(std::string_view path) const;

  // Reads the first `bytes` bytes of a file: error 2/3/5 when it cannot be
  // opened, 100 when it holds fewer bytes. `stamp`, when given, records which
  // file was read, for UpdateFile.
  DosError ReadRecord(std::string_view path, std::span<uint8_t> into,
                      FileStamp* stamp = nullptr) const;

  // Rewrites a file under an exclusive lock: its first `record_size` bytes are
  // read again and `merge` gives the new content, which is written over the
  // old in place (see files::UpdateFile: links followed only where safe, the
  // file still the one `as_read` saw, everything the file had kept).
  // Refusals are error 5; on failure the old file is as it was.
  SaveOutcome UpdateFile(std::string_view path, const FileStamp* as_read, size_t record_size,
                         const FileMerge& merge);

  // UpdateFile with content that does not depend on the file's.
  DosError ReplaceFile(std::string_view path, std::span<const uint8_t> bytes);

  DosFaults& faults() { return faults_; }

  // Called as a write to the disk begins: a disk write takes a PC long enough
  // for its screen to be seen (the machine lets its host show it).
  void OnDiskWrite(std::function<void()> hook) { on_disk_write_ = std::move(hook); }

  // Called when a read or save has to wait for another program's lock on
  // `path`, so that the wait can be explained.
  void OnLockWait(std::function<void(std::string_view path)> hook) { on_lock_wait_ = std::move(hook); }

  void SetExitCode(int code) { exit_code_ = code; }
  int exit_code() const { return exit_code_; }

 private:
  files::LockWaitHook LockWait(const std::string& name) const;

  std::map<std::string, std::string, std::less<>> env_;
  DosFaults faults_;
  std::function<void()> on_disk_write_;
  std::function<void(std::string_view)> on_lock_wait_;
  int exit_code_ = 0;
};

}  // namespace rore::pc
