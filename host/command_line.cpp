/*
 * Turns the program's arguments and environment into what a run needs. ParseCommandLine picks a
 * Command from the arguments, and ReadEnvironment reads the display adapter and the sound choice
 * into RunSettings, putting a one-line reason in `error` when the adapter name is not known. The
 * three text functions give what is printed for usage, version and help.
 */
#include "host/command_line.h"

#include <algorithm>
#include <cctype>

#ifndef RORE_VERSION
// A build given no RORE_VERSION still prints a version line, "rorerovi unknown".
#define RORE_VERSION "unknown"
#endif

namespace rore::host {

Command ParseCommandLine(std::span<const std::string_view> args) {
  // No arguments runs the form, and a lone --help or --version chooses that text; anything else is
  // a usage error, including either of those beside another argument.
  if (args.empty()) return Command::kRun;
  if (args.size() == 1 && args[0] == "--help") return Command::kHelp;
  if (args.size() == 1 && args[0] == "--version") return Command::kVersion;
  return Command::kUsageError;
}

namespace {

// A lower-case copy, so that values in the environment match in any case; each char goes to
// tolower as unsigned char, because a negative char is outside the range tolower accepts.
std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

std::optional<RunSettings> ReadEnvironment(const char* adapter, const char* sound, std::string& error) {
  RunSettings settings;
  // When RORE_ADAPTER is unset or has no characters, the profile keeps its default adapter.
  if (adapter != nullptr && *adapter != '\0') {
    const std::optional<pc::Adapter> chosen = pc::AdapterByName(Lower(adapter));
    if (!chosen) {
      error =
          "RORE_ADAPTER=\"" + std::string(adapter) +
          "\" is not a display adapter; use one of mda, hercules, cga, ega, ega-mono, vga, vga-mono, mcga";
      return std::nullopt;
    }
    settings.profile.adapter = *chosen;
  }
  if (sound != nullptr) {
    const std::string value = Lower(sound);
    // Sound stays on unless the value, in any case, is off, 0, no or false: OFF or False silences
    // it, while yes or anything else leaves it on.
    settings.sound = !(value == "off" || value == "0" || value == "no" || value == "false");
  }
  return settings;
}

std::string UsageText() { return "usage: rorerovi [--help | --version]\n"; }

std::string VersionText() { return std::string("rorerovi ") + RORE_VERSION + "\n"; }

std::string HelpText() {
  return "usage: rorerovi [--help | --version]\n"
         "\n"
         "Edits TLSET.CFG, the settings file of the text-file reader The Tovar Lister\n"
         "2.0, on a full-screen form: eight colours, the editor the reader calls and its\n"
         "parameters, and three printer strings. The file is looked for in the current\n"
         "directory, then in each directory on PATH; without one the form starts from\n"
         "the defaults. The program runs on a virtual PC in this terminal and takes no\n"
         "arguments.\n"
         "\n"
         "Keys on the form:\n"
         "  Up, Down      move between the fields\n"
         "  Enter, F9     edit the field: type, then Enter (Esc keeps the old value)\n"
         "  F1            help screen          F2   colour chart\n"
         "  F5            preview of the reader's screen with the chosen colours\n"
         "  End           leave; when something changed, asks whether to save\n"
         "                (Y or Enter saves)\n"
         "While a field is edited: Left, Right, Home, End, Ins, Del and Backspace.\n"
         "Ctrl+C is a key here, as on the PC; Ctrl+Z suspends the program.\n"
         "\n"
         "Environment:\n"
         "  RORE_ADAPTER  the PC's display adapter: mda, hercules, cga, ega, ega-mono,\n"
         "                vga (the default), vga-mono or mcga\n"
         "  RORE_SOUND    off: no terminal bell for the program's tones\n"
         "  PATH          the directories searched for TLSET.CFG\n";
}

}  // namespace rore::host
