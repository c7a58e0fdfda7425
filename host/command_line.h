#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/printable.h"
#include "pc/profile.h"

namespace rore::host {

// Exit codes beside the DOS error numbers of the settings file (2, 3, 5,
// 100, 101), numbered as sysexits.h numbers them so that none collides.
inline constexpr int kUsageExit = 64;    // a command line or environment not understood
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

// The settings taken from the environment.
struct RunSettings {
  pc::Profile profile;  // the PC to build: RORE_ADAPTER, VGA colour when unset
  bool sound = true;    // RORE_SOUND=off silences the tones
  // RORE_MOUSE=off: the PC has no mouse driver, and the terminal is never
  // asked to report the mouse.
  bool mouse = true;
};

// From the values of RORE_ADAPTER, RORE_SOUND and RORE_MOUSE (null when
// unset). Nullopt with a one-line reason in `error` for an adapter name that
// is not known.
std::optional<RunSettings> ReadEnvironment(const char* adapter, const char* sound, std::string& error,
                                           const char* mouse = nullptr);

// How long after an Esc byte the rest of a key's sequence may come, in
// milliseconds: ESCDELAY's value (null when unset) as ncurses reads it, a
// whole number of milliseconds; 50 when unset or not such a number, and at
// most kMaxEscDelayMs.
inline constexpr uint64_t kDefaultEscDelayMs = 50;
inline constexpr uint64_t kMaxEscDelayMs = 60000;
uint64_t EscDelayMs(const char* value);

// The terminal's size as COLUMNS and LINES set it (null when unset), when
// either is beyond what the program can draw: a one-line reason, else empty.
std::string CheckTerminalSize(const char* columns, const char* lines);

std::string HelpText();
std::string VersionText();
std::string UsageText();
// The one line on standard error for a usage error.
std::string UsageErrorLine(const CommandLine& line);

}  // namespace rore::host
