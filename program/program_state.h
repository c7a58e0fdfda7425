#pragma once
#include <optional>
#include <string>

#include "program/config_record.h"
#include "pc/dos.h"

namespace rore::program {

// The program's own state, alive for the whole run.
struct ProgramState {
  // The name searched for; the search adds a directory.
  std::string SettingsFileName = "TLSET.CFG";
  // Where the search found the settings file; empty when there was none.
  std::optional<std::string> SettingsPath;
  // Set by the form when an edit's result differs from its base value; never cleared.
  bool SettingsChanged = false;
  // Set by the form when the user presses End.
  bool FormDone = false;
  // The values being edited, and the values the form was opened with.
  ConfigRecord EditSettings;
  ConfigRecord BaseSettings;
  // The record as loaded (the defaults when there was no file) and which file
  // it came from: a save writes only what this run changed since.
  ConfigRecord LoadedSettings;
  pc::FileStamp LoadedFrom;
};

}  // namespace rore::program
