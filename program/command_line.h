#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/host_environment.h"
#include "hosts/printable.h"

namespace rore::program {

// An exit code beside the DOS error numbers of the settings file (2, 3, 5,
// 100, 101) and host::kUsageExit, numbered as sysexits.h numbers them.
inline constexpr int kRefusedExit = 65;  // a field name or value refused

// What the command line asks for: the form, help, the version, the settings
// read or written without the form, or nothing it understands.
enum class Command { kRun, kHelp, kVersion, kSettings, kUsageError };

struct CommandLine {
  Command command = Command::kRun;
  std::optional<std::string> file;  // --file PATH: instead of the search
  bool window = false;              // --window
  std::optional<std::string> screenshot;  // --screenshot FILE.png, which implies --window
  bool where = false;               // --where
  bool list = false;                // --list
  bool json = false;                // --json, with --list
  std::optional<std::string> get;   // --get NAME
  std::vector<std::string> sets;    // --set NAME=VALUE, in the order given
  bool reset = false;               // --reset
  std::string error;                // for kUsageError: one line saying what is wrong
};

// Options are "--name value" or "--name=value". `args` without the program name.
// -h, --help and --version win wherever they stand (and whatever else is
// wrong); every other option may be given once, but --set as often as needed.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

std::string HelpText();
// Every long option, separated by spaces, as --help lists them.
std::string OptionNameList();
std::string VersionText();
std::string UsageText();
// The one line on standard error for a usage error.
std::string UsageErrorLine(const CommandLine& line);

}  // namespace rore::program
