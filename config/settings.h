#pragma once
#include <string>

#include "config/program_state.h"
#include "pc/dos.h"

namespace rore::config {

// The outcome of reading or writing the settings file: the DOS error (kNone
// on success) and the path used.
struct SettingsFileResult {
  pc::DosError error = pc::DosError::kNone;
  std::string path;
  bool ok() const { return error == pc::DosError::kNone; }
};

// Searches SettingsFileName again (current directory, then PATH) and reads
// its first record into both copies. Anything after the first 138 bytes is
// ignored. On failure (not found, cannot be opened, shorter than a record)
// the copies are left as they were and the error is returned.
SettingsFileResult LoadSettings(const pc::Dos& dos, ProgramState& state);

// The same without the search: reads the settings file at `path`, and on
// success makes it the SettingsPath that a save replaces.
SettingsFileResult LoadSettingsFrom(const pc::Dos& dos, std::string_view path,
                                    ProgramState& state);

// Both copies := the built-in defaults.
void DefaultSettings(ProgramState& state);

// BaseSettings := EditSettings, all thirteen fields.
void SyncBaseSettings(ProgramState& state);

// Writes EditSettings as one record, replacing the whole file atomically, at
// the path where the settings file was found, or SettingsFileName in the
// current directory when none was found. A failed save leaves the old file
// as it was.
SettingsFileResult SaveSettings(pc::Dos& dos, const ProgramState& state);

// "disk read error reading TLSET.CFG" and the like: the error's own text and
// what was being done to which file.
std::string DescribeFileError(pc::DosError error, std::string_view doing,
                              std::string_view path);

}  // namespace rore::config
