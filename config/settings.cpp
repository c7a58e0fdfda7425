/*
 * Loads, defaults and saves the settings held in ProgramState, and turns file results into status
 * lines. Loading and defaulting set EditSettings, BaseSettings and LoadedSettings to one record;
 * LoadedSettings and LoadedFrom keep what was read, so SaveSettings can merge the edits into what
 * the file holds when it is saved. DescribeSave and DescribeFileError build the closing line.
 */
#include "config/settings.h"

#include "config/settings_fields.h"
#include "pc/file_search.h"

namespace rore::config {

SettingsFileResult LoadSettings(const pc::Dos& dos, ProgramState& state) {
  SettingsFileResult result;
  const auto found = pc::FSearch(dos, state.SettingsFileName);
  if (!found) {
    // Not found: the bare file name is reported and the state is untouched.
    result.error = pc::DosError::kFileNotFound;
    result.path = state.SettingsFileName;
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
  // On a read error the state keeps its earlier copies; only the result carries the error.
  if (!result.ok()) return result;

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
  // An empty stamp, since no file was read.
  state.LoadedFrom = pc::FileStamp{};
}

void SyncBaseSettings(ProgramState& state) { state.BaseSettings = state.EditSettings; }

SettingsFileResult SaveSettings(pc::Dos& dos, const ProgramState& state) {
  SettingsFileResult result;
  // An existing file is replaced under its own spelling, so that a
  // "tlset.cfg" found case-insensitively is not joined by a second file.
  result.path = dos.ResolveName(state.SettingsPath.value_or(state.SettingsFileName));
  const auto merge = [&](std::optional<std::span<const uint8_t>> current) {
    ConfigRecord record = state.EditSettings;
    // Cleared on each call, so each run of the merge starts with no overridden entries.
    result.overridden.clear();
    // With no current file, EditSettings is written as it is; otherwise the file's first 138 bytes
    // are decoded and passed with LoadedSettings and EditSettings to MergeChanges, whose returned
    // names go into overridden before the record is encoded.
    if (current) {
      record = DecodeConfigRecord(current->first<kConfigRecordSize>());
      result.overridden = MergeChanges(state.LoadedSettings, state.EditSettings, record);
    }
    const ConfigRecordBytes bytes = EncodeConfigRecord(record);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  };
  const pc::SaveOutcome outcome = dos.UpdateFile(result.path, &state.LoadedFrom, kConfigRecordSize, merge);
  result.error = outcome.error;
  result.reason = outcome.reason;
  // A failed save reports no overridden entries.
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
    // Two entries a and b give "Configuration saved to TLSET.CFG, over another program's change to
    // a, b".
    line += i == 0 ? ", over another program's change to " : ", ";
    line += saved.overridden[i];
  }
  return line;
}

std::string DescribeFileError(pc::DosError error, std::string_view doing,
                              std::string_view path) {
  // Gives the error's text, then what was being done and the path, each after one space.
  std::string text(pc::DosErrorText(error));
  text += ' ';
  text += doing;
  text += ' ';
  text += path;
  return text;
}

}  // namespace rore::config
