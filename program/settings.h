#pragma once
#include <string>
#include <vector>

#include "program/program_state.h"
#include "pc/dos.h"

namespace rore::program {

// The outcome of reading or writing the settings file: the DOS error (kNone
// on success) and the path used.
struct SettingsFileResult {
  pc::DosError error = pc::DosError::kNone;
  std::string path;
  // What the error alone does not say: why a save was refused, where the
  // search looked, how short the file is.
  std::string reason;
  // Fields another program changed in the file after it was loaded and this
  // save changed too, so overrode (record field names, in record order).
  std::vector<std::string> overridden;
  bool ok() const { return error == pc::DosError::kNone; }
};

// Searches SettingsFileName again (current directory, then PATH) and reads
// its first record into the three copies (and LoadedFrom). Anything after the first 138 bytes is
// ignored. On failure (not found, cannot be opened, shorter than a record)
// the copies are left as they were and the error is returned, with where the
// search looked or the file's length as the reason.
SettingsFileResult LoadSettings(const pc::Dos& dos, ProgramState& state);

// The same without the search: reads the settings file at `path`, and on
// success makes it the SettingsPath that a save replaces.
SettingsFileResult LoadSettingsFrom(const pc::Dos& dos, std::string_view path,
                                    ProgramState& state);

// The three copies := the built-in defaults; no file loaded.
void DefaultSettings(ProgramState& state);

// BaseSettings := EditSettings, all thirteen fields.
void SyncBaseSettings(ProgramState& state);

// Saves this run's changes at the path where the settings file was found, or
// SettingsFileName in the current directory when none was found. Under an
// exclusive lock the file is read again; the fields in which EditSettings
// differs from LoadedSettings are written onto the record as it is now, the
// others keep what the file holds (another program's changes), and the whole
// file is replaced atomically. A field changed both here and in the file gets
// this run's value and is listed in `overridden`. A file that cannot hold a
// record now gets EditSettings whole. A failed or refused save (a link
// another user planted, the file swapped during the save: error 5 and a
// reason) leaves the old file as it was.
SettingsFileResult SaveSettings(pc::Dos& dos, const ProgramState& state);

// The closing line after a save: "Configuration saved to ...", or "not saved"
// with the error and reason.
std::string DescribeSave(const SettingsFileResult& saved);

// "disk read error reading TLSET.CFG" and the like: the error's own text and
// what was being done to which file.
std::string DescribeFileError(pc::DosError error, std::string_view doing,
                              std::string_view path);

// The runtime's report of a failed load: "Runtime error 100: disk read error
// reading TLSET.CFG (the file is 100 bytes; a settings file is 138)". `doing`
// is "reading", or "writing" where the load is part of a save.
std::string DescribeLoad(const SettingsFileResult& loaded, std::string_view doing = "reading");

}  // namespace rore::program
