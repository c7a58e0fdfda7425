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

namespace rore::pc {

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

struct FileAttributes {
  bool exists = false;
  bool directory = false;
  bool volume_label = false;
};

// Faults a test can make the DOS layer produce on the next save (ReplaceFile);
// they are used up by that save.
struct DosFaults {
  std::optional<size_t> fail_write_at;  // the write fails after this many bytes
  std::optional<size_t> disk_free;      // bytes the disk can still take
  bool fail_flush = false;
  bool fail_rename = false;
};

// The DOS services the program uses, over the host's file system. Names are
// host paths; when a name has no exact match, its last component is looked up
// case-insensitively in its directory, as DOS users expect.
class Dos {
 public:
  Dos();  // environment taken from the host process (PATH)

  std::string GetEnv(std::string_view name) const;
  void SetEnv(std::string_view name, std::string_view value);

  // The name as it exists on disk (exact match first, then case-insensitive), or the name unchanged.
  std::string ResolveName(std::string_view path) const;
  FileAttributes GetAttributes(std::string_view path) const;

  // Reads the first `bytes` bytes of a file: error 2/3/5 when it cannot be
  // opened, 100 when it holds fewer bytes.
  DosError ReadRecord(std::string_view path, std::span<uint8_t> into) const;

  // Replaces the file's whole content atomically: a temporary file in the same
  // directory, flushed, renamed over the old one (through a symbolic link to
  // its target; the old file's permission bits kept). On failure the old file
  // is untouched and the temporary removed.
  DosError ReplaceFile(std::string_view path, std::span<const uint8_t> bytes);

  DosFaults& faults() { return faults_; }

  // Called as a write to the disk begins: a disk write takes a PC long enough
  // for its screen to be seen (the machine lets its host show it).
  void OnDiskWrite(std::function<void()> hook) { on_disk_write_ = std::move(hook); }

  void SetExitCode(int code) { exit_code_ = code; }
  int exit_code() const { return exit_code_; }

 private:
  std::map<std::string, std::string, std::less<>> env_;
  DosFaults faults_;
  std::function<void()> on_disk_write_;
  int exit_code_ = 0;
};

}  // namespace rore::pc
