#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "pc/profile.h"

namespace rore::host {

// The exit code for a command line or environment not understood, numbered
// as sysexits.h numbers it, beside the DOS error numbers (2, 3, 5, 100, 101).
inline constexpr int kUsageExit = 64;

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

// The same from this process's environment.
std::optional<RunSettings> ReadEnvironment(std::string& error);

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

}  // namespace rore::host
