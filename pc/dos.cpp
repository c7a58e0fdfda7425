/*
 * Provides the DOS services over the host file system. The constructor copies the process
 * environment into env_, and GetEnv and SetEnv work only on that copy. Each file operation first
 * passes its path through ResolveName, which tries the exact name and then case-insensitive
 * spellings. Reads go to files::ReadLocked and saves to files::UpdateFile. Host errno values and
 * update errors are mapped to DOS error numbers. Faults set through faults() are used up by the
 * next UpdateFile.
 */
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

// Only ASCII letters change case; every other byte must match exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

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
  // A path whose only slash is the first character, as "/x", lists "/". A path ending in '/'
  // yields an empty name.
  std::string dir = slash == 0 ? std::string(1, '/') : std::string(path.substr(0, slash));
  return {dir, std::string(path.substr(slash + 1))};
}

bool DirectoryExists(const std::string& dir) {
  struct stat st {};
  // stat follows symbolic links, so a link to a directory counts as a directory.
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ENOENT gives 2 when the directory part exists, as "dir/missing" with dir present, and 3 when it
// does not. Errors not listed here, such as EACCES, give 5.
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

}  // namespace

// kNone gives empty text, and so does any value outside the listed cases.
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

std::string RuntimeErrorLine(DosError error, std::string_view doing) {
  // For example, kDiskRead with doing "reading x" gives "Runtime error 100: disk read error
  // reading x".
  std::string line = "Runtime error " + std::to_string(static_cast<int>(error)) + ": ";
  line += DosErrorText(error);
  if (!doing.empty()) {
    line += ' ';
    line += doing;
  }
  return line;
}

Dos::Dos() {
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    const size_t eq = text.find('=');
    // Entries with no '=' or an empty name are skipped. emplace keeps the first value when a name
    // repeats.
    if (eq == std::string_view::npos || eq == 0) continue;
    env_.emplace(std::string(text.substr(0, eq)), std::string(text.substr(eq + 1)));
  }
}

std::string Dos::GetEnv(std::string_view name) const {
  // The lookup is exact and case-sensitive. An unset name returns "", the same as a set but empty
  // value.
  auto it = env_.find(name);
  return it == env_.end() ? std::string() : it->second;
}

void Dos::SetEnv(std::string_view name, std::string_view value) {
  // An empty name is ignored; an existing name has its value overwritten.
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
  // lstat is used, so a symbolic link with the exact name counts as found even when its target is
  // missing.
  if (::lstat(exact.c_str(), &st) == 0) return exact;
  auto [dir, name] = SplitPath(path);
  if (name.empty()) return exact;
  // The usual spellings first, so that a large directory is listed only for
  // a name in mixed case.
  const std::string prefix(path.substr(0, path.size() - name.size()));
  // For example, "dir/Readme.txt" tries "dir/README.TXT" and then "dir/readme.txt".
  for (char (*convert)(char) : {Upper, Lower}) {
    std::string spelling = name;
    std::transform(spelling.begin(), spelling.end(), spelling.begin(), convert);
    if (::lstat((prefix + spelling).c_str(), &st) == 0) return prefix + spelling;
  }
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return exact;
  // Of several names differing only in case, the first in byte order wins,
  // so the choice does not depend on the directory's order.
  std::string found;
  while (const dirent* e = ::readdir(listing)) {
    std::string_view candidate(e->d_name);
    // The comparison is plain byte order, so "DATA" is preferred to "Data".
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
  // stat follows links; any failure leaves every field false. volume_label is never set here.
  if (::stat(name.c_str(), &st) != 0) return attributes;
  attributes.exists = true;
  attributes.directory = S_ISDIR(st.st_mode);
  return attributes;
}

files::LockWaitHook Dos::LockWait(const std::string& name) const {
  // No hook is returned when none was registered. The returned hook captures this, so it must not
  // outlive the Dos.
  if (!on_lock_wait_) return {};
  return [this, name] { on_lock_wait_(name); };
}

DosError Dos::ReadRecord(std::string_view path, std::span<uint8_t> into, FileStamp* stamp) const {
  const std::string name = ResolveName(path);
  // ResolveName gives "" only for an empty path.
  if (name.empty()) return DosError::kFileNotFound;
  const files::ReadResult read = files::ReadLocked(name, into, LockWait(name));
  if (read.error != 0) return OpenError(read.error, name);
  if (stamp != nullptr) *stamp = read.stamp;
  // A file shorter than into gives 100, yet stamp has already been filled. A file longer than into
  // gives no error.
  return read.got < into.size() ? DosError::kDiskRead : DosError::kNone;
}

SaveOutcome Dos::UpdateFile(std::string_view path, const FileStamp* as_read, size_t record_size,
                            const FileMerge& merge) {
  // The hook runs before the name is resolved, so it runs even for a save that then fails.
  if (on_disk_write_) on_disk_write_();
  UpdateFaults faults = std::move(faults_);
  // Faults are taken out and reset first, so even a save that fails early uses them up.
  faults_ = DosFaults{};  // a fault applies to one save
  const std::string name = ResolveName(path);
  if (name.empty()) return {DosError::kPathNotFound, ""};
  const files::UpdateOutcome outcome =
      files::UpdateFile(name, as_read, record_size, merge, std::move(faults), LockWait(name));
  switch (outcome.error) {
    case files::UpdateError::kNone: return {DosError::kNone, ""};
    case files::UpdateError::kPathNotFound: return {DosError::kPathNotFound, outcome.reason};
    case files::UpdateError::kAccessDenied: return {DosError::kAccessDenied, outcome.reason};
    case files::UpdateError::kWriteFailed: return {DosError::kDiskWrite, outcome.reason};
  }
  // Any update error outside the listed cases is reported as a disk write error.
  return {DosError::kDiskWrite, outcome.reason};
}

DosError Dos::ReplaceFile(std::string_view path, std::span<const uint8_t> bytes) {
  const std::vector<uint8_t> content(bytes.begin(), bytes.end());
  // The merge ignores the current content. record_size 0 and a null stamp mean nothing is read
  // back or compared.
  return UpdateFile(path, nullptr, 0, [&content](auto) { return content; }).error;
}

}  // namespace rore::pc
