/*
 * Loads, defaults, saves and describes the settings record held in ProgramState. A load searches
 * for SettingsFileName, or takes a given path, and reads one record with its file stamp. On
 * success it copies the decoded record into EditSettings, BaseSettings and LoadedSettings
 * together; on failure the state is left untouched. A save hands dos.UpdateFile the loaded stamp
 * and a merge callback, which decodes the file's current bytes and lays only this run's changes
 * onto them through MergeChanges. The Describe functions turn a SettingsFileResult into the
 * closing line or the error report, adding the reason in parentheses when one was set.
 */
#include "program/settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

#include "program/settings_fields.h"
#include "pc/file_search.h"

namespace rore::program {
namespace {

// PATH directories a "not found" names before it only counts the rest.
constexpr size_t kNamedDirectories = 4;

// Where the search looked: the current directory, then PATH's directories
// (each once, the first few by name).
std::string DescribeSearch(const pc::Dos& dos) {
  // The search directories are kept in order, dropping empty entries, "." (already covered by the
  // current directory) and repeats: a PATH of "/bin:.:/usr/bin:/bin" leaves "/bin" and "/usr/bin".
  std::vector<std::string> dirs;
  for (std::string& dir : pc::SearchDirectories(dos)) {
    if (dir.empty() || dir == "." || std::find(dirs.begin(), dirs.end(), dir) != dirs.end()) continue;
    dirs.push_back(std::move(dir));
  }
  std::string text = "looked in the current directory";
  if (dirs.empty()) return text + "; PATH names no other";
  text += " and on PATH in ";
  for (size_t i = 0; i < dirs.size() && i < kNamedDirectories; ++i) {
    // A comma goes between names, and " and " goes before a name only when it is the last
    // directory of all: three give "a, b and c", while six give "a, b, c, d and 2 more".
    if (i > 0) text += i + 1 == dirs.size() ? " and " : ", ";
    text += dirs[i];
  }
  if (dirs.size() > kNamedDirectories) {
    text += " and " + std::to_string(dirs.size() - kNamedDirectories) + " more";
  }
  return text;
}

// How a file too short for a record falls short, when its length can be
// learned (the DOS services say only "disk read error").
std::string DescribeShortFile(const std::string& path) {
  struct stat info {};
  // When the length cannot be learned, or the path is not a regular file, the reason is left
  // empty, so the caller adds no parentheses.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "";
  const auto size = static_cast<uintmax_t>(info.st_size);
  // A file at least a record long failed for some other cause, and its length would explain
  // nothing.
  if (size >= kConfigRecordSize) return "";
  return "the file is " + std::to_string(size) + (size == 1 ? " byte" : " bytes") +
         "; a settings file is " + std::to_string(kConfigRecordSize);
}

}  // namespace

SettingsFileResult LoadSettings(const pc::Dos& dos, ProgramState& state) {
  SettingsFileResult result;
  // The search runs again here even when SettingsPath is already set.
  const auto found = pc::FSearch(dos, state.SettingsFileName);
  if (!found) {
    result.error = pc::DosError::kFileNotFound;
    // With no file found, the reported path is the bare name and the reason lists where the search
    // looked.
    result.path = state.SettingsFileName;
    result.reason = DescribeSearch(dos);
    return result;
  }
  return LoadSettingsFrom(dos, *found, state);
}

SettingsFileResult LoadSettingsFrom(const pc::Dos& dos, std::string_view path,
                                    ProgramState& state) {
  SettingsFileResult result;
  result.path = dos.ResolveName(path);
  ConfigRecordBytes bytes{};
  pc::FileStamp stamp;
  result.error = dos.ReadRecord(result.path, bytes, &stamp);
  // Only a disk read error gets a length reason, and that reason may still be empty.
  if (result.error == pc::DosError::kDiskRead) result.reason = DescribeShortFile(result.path);
  if (!result.ok()) return result;

  // The state changes only after a full read. All three copies are made equal, so the form opens
  // with nothing changed.
  state.SettingsPath = result.path;
  state.EditSettings = DecodeConfigRecord(bytes);
  state.BaseSettings = state.EditSettings;
  state.LoadedSettings = state.EditSettings;
  state.LoadedFrom = stamp;
  return result;
}

void DefaultSettings(ProgramState& state) {
  state.EditSettings = DefaultConfigRecord();
  state.BaseSettings = state.EditSettings;
  state.LoadedSettings = state.EditSettings;
  // An empty stamp marks that no file was loaded.
  state.LoadedFrom = pc::FileStamp{};
}

void SyncBaseSettings(ProgramState& state) { state.BaseSettings = state.EditSettings; }

SettingsFileResult SaveSettings(pc::Dos& dos, const ProgramState& state) {
  SettingsFileResult result;
  // An existing file is replaced under its own spelling, so that a
  // "tlset.cfg" found case-insensitively is not joined by a second file.
  result.path = dos.ResolveName(state.SettingsPath.value_or(state.SettingsFileName));
  // The callback gets the file's current bytes, or none, in which case EditSettings is written
  // whole. The override list is cleared at each call, so only the last call's list is kept.
  const auto merge = [&](std::optional<std::span<const uint8_t>> current) {
    ConfigRecord record = state.EditSettings;
    result.overridden.clear();
    if (current) {
      // Only the first record's bytes are decoded; this expects current to hold at least
      // kConfigRecordSize bytes.
      record = DecodeConfigRecord(current->first<kConfigRecordSize>());
      result.overridden = MergeChanges(state.LoadedSettings, state.EditSettings, record);
    }
    const ConfigRecordBytes bytes = EncodeConfigRecord(record);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  };
  const pc::SaveOutcome outcome = dos.UpdateFile(result.path, &state.LoadedFrom, kConfigRecordSize, merge);
  result.error = outcome.error;
  result.reason = outcome.reason;
  // A failed save reports no overridden fields.
  if (!result.ok()) result.overridden.clear();
  return result;
}

std::string DescribeSave(const SettingsFileResult& saved) {
  if (!saved.ok()) {
    std::string line = "Configuration not saved: " + DescribeFileError(saved.error, "writing", saved.path);
    if (!saved.reason.empty()) line += " (" + saved.reason + ")";
    return line;
  }
  std::string line = "Configuration saved to " + saved.path;
  for (size_t i = 0; i < saved.overridden.size(); ++i) {
    // For example: "Configuration saved to X, over another program's change to HeaderColor,
    // HelpColor".
    line += i == 0 ? ", over another program's change to " : ", ";
    line += saved.overridden[i];
  }
  return line;
}

std::string DescribeFileError(pc::DosError error, std::string_view doing,
                              std::string_view path) {
  std::string text(pc::DosErrorText(error));
  text += ' ';
  text += doing;
  text += ' ';
  text += path;
  return text;
}

std::string DescribeLoad(const SettingsFileResult& loaded, std::string_view doing) {
  std::string line = pc::RuntimeErrorLine(loaded.error, std::string(doing) + ' ' + loaded.path);
  if (!loaded.reason.empty()) line += " (" + loaded.reason + ")";
  return line;
}

}  // namespace rore::program
