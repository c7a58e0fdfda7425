/*
 * Reads the program's run settings from environment values: the display adapter, sound, mouse, the
 * Esc key delay and a size check on COLUMNS and LINES. Each reader takes the raw value, with null
 * meaning unset, and falls back to a default or reports a one-line reason.
 */
#include "hosts/host_environment.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "hosts/printable.h"
#include "pc/adapter_traits.h"

namespace rore::host {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // Bytes are passed to tolower as unsigned char, because a negative char value is undefined for
  // it.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// "off", "0", "no" or "false", in any case.
bool IsOff(const char* value) {
  const std::string text = Lower(value);
  return text == "off" || text == "0" || text == "no" || text == "false";
}

}  // namespace

std::optional<RunSettings> ReadEnvironment(const char* adapter, const char* sound, std::string& error,
                                           const char* mouse) {
  RunSettings settings;
  // An empty RORE_ADAPTER counts as unset and keeps the profile's default adapter. Names are
  // matched in lower case, so "VGA" and "vga" are the same.
  if (adapter != nullptr && *adapter != '\0') {
    const std::optional<pc::Adapter> chosen = pc::AdapterByName(Lower(adapter));
    if (!chosen) {
      error =
          "RORE_ADAPTER=\"" + Printable(adapter) +
          "\" is not a display adapter; use one of " + pc::AdapterNameList();
      return std::nullopt;
    }
    settings.profile.adapter = *chosen;
  }
  // A set value that is not one of the off words turns sound on, so RORE_SOUND=maybe means on.
  if (sound != nullptr) settings.sound = !IsOff(sound);
  // The mouse can only be turned off here, and off is written both to the settings and to the PC's
  // profile.
  if (mouse != nullptr && IsOff(mouse)) settings.mouse = settings.profile.mouse = false;
  return settings;
}

std::optional<RunSettings> ReadEnvironment(std::string& error) {
  return ReadEnvironment(std::getenv("RORE_ADAPTER"), std::getenv("RORE_SOUND"), error, std::getenv("RORE_MOUSE"));
}

uint64_t EscDelayMs(const char* value) {
  if (value == nullptr) return kDefaultEscDelayMs;
  const std::string_view text(value);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return kDefaultEscDelayMs;
  uint64_t ms = 0;
  for (char c : text) {
    ms = ms * 10 + static_cast<uint64_t>(c - '0');
    // Clamping as soon as the value passes the maximum keeps very long digit strings from
    // overflowing: "99999999999" stops at 99999 and gives 60000. "" and "12a" give 50, and "0"
    // gives 0.
    if (ms > kMaxEscDelayMs) return kMaxEscDelayMs;
  }
  return ms;
}

std::string CheckTerminalSize(const char* columns, const char* lines) {
  // Larger than any screen shows, and the size at which the screen buffers
  // would take hundreds of megabytes.
  constexpr unsigned long kMaxSide = 1000;
  std::string report;
  for (const auto& [name, value] : {std::pair{"COLUMNS", columns}, std::pair{"LINES", lines}}) {
    if (value == nullptr || *value == '\0') continue;
    const std::string_view digits(value);
    const bool number = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Values that are not all digits are ignored. Four digits or fewer are parsed and accepted up
    // to 1000. Longer strings are reported without parsing, which keeps stoul from overflowing.
    // COLUMNS=1200 gives "the terminal is too large (COLUMNS=1200); at most 1000 columns and
    // lines".
    if (!number || (digits.size() <= 4 && std::stoul(std::string(digits)) <= kMaxSide)) continue;
    report += report.empty() ? "" : " ";
    report += std::string(name) + "=" + Printable(digits);
  }
  if (report.empty()) return report;
  return "the terminal is too large (" + report + "); at most " + std::to_string(kMaxSide) +
         " columns and lines";
}

}  // namespace rore::host
