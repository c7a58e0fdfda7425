#include "config/settings.h"

#include "pc/file_search.h"

namespace rore::config {

SettingsFileResult LoadSettings(const pc::Dos& dos, ProgramState& state) {
  SettingsFileResult result;
  const auto found = pc::FSearch(dos, state.SettingsFileName);
  if (!found) {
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
  result.error = dos.ReadRecord(result.path, bytes);
  if (!result.ok()) return result;

  state.SettingsPath = result.path;
  state.EditSettings = DecodeConfigRecord(bytes);
  state.BaseSettings = state.EditSettings;
  return result;
}

void DefaultSettings(ProgramState& state) {
  state.EditSettings = DefaultConfigRecord();
  state.BaseSettings = state.EditSettings;
}

void SyncBaseSettings(ProgramState& state) { state.BaseSettings = state.EditSettings; }

SettingsFileResult SaveSettings(pc::Dos& dos, const ProgramState& state) {
  SettingsFileResult result;
  // An existing file is replaced under its own spelling, so that a
  // "tlset.cfg" found case-insensitively is not joined by a second file.
  result.path = dos.ResolveName(state.SettingsPath.value_or(state.SettingsFileName));
  const ConfigRecordBytes bytes = EncodeConfigRecord(state.EditSettings);
  result.error = dos.ReplaceFile(result.path, bytes);
  return result;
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

}  // namespace rore::config
