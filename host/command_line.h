#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pc/profile.h"

namespace rore::host {

// What the command line asks for. The program itself takes no arguments.
enum class Command { kRun, kHelp, kVersion, kUsageError };
Command ParseCommandLine(std::span<const std::string_view> args);  // without the program name

// The settings taken from the environment.
struct RunSettings {
  pc::Profile profile;  // the PC to build: RORE_ADAPTER, VGA colour when unset
  bool sound = true;    // RORE_SOUND=off silences the tones
};

// From the values of RORE_ADAPTER and RORE_SOUND (null when unset). Nullopt
// with a one-line reason in `error` for an adapter name that is not known.
std::optional<RunSettings> ReadEnvironment(const char* adapter, const char* sound, std::string& error);

std::string HelpText();
std::string VersionText();
std::string UsageText();

}  // namespace rore::host
