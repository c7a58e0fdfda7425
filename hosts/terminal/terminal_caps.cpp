#include "hosts/terminal/terminal_caps.h"

#include "hosts/terminal/terminal_text.h"
#include "pc/key_codes.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <term.h>

namespace rore::host {
namespace {

// The DECSCUSR styles of the PC's cursors: both blink, as the PC's does.
constexpr int kBlinkingBlock = 1;
constexpr int kBlinkingUnderline = 3;
constexpr int kOwnStyle = 0;

bool Valid(const char* value) { return value != nullptr && value != reinterpret_cast<const char*>(-1); }

std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  return Valid(value) ? StripPadding(value) : std::string();
}

std::string ParameterCapability(const char* name, int param) {
  const char* value = tigetstr(name);
  if (!Valid(value)) return {};
  const char* bytes = tiparm(value, param);
  return bytes != nullptr ? StripPadding(bytes) : std::string();
}

// The terminfo keys that stand for a key of the PC. Shift does not change
// the grey keys' codes, so their shifted strings are the same keys.
struct KeyCapability {
  const char* name;
  pc::key::KeyCode key;
};
constexpr KeyCapability kKeyCapabilities[] = {
    {"kf1", pc::key::kF1},         {"kf2", pc::key::kF2},           {"kf3", pc::key::kF3},
    {"kf4", pc::key::kF4},         {"kf5", pc::key::kF5},           {"kf6", pc::key::kF6},
    {"kf7", pc::key::kF7},         {"kf8", pc::key::kF8},           {"kf9", pc::key::kF9},
    {"kf10", pc::key::kF10},       {"kf11", pc::key::kF11},         {"kf12", pc::key::kF12},
    {"kcuu1", pc::key::kGreyUp},   {"kcud1", pc::key::kGreyDown},   {"kcub1", pc::key::kGreyLeft},
    {"kcuf1", pc::key::kGreyRight}, {"khome", pc::key::kGreyHome},  {"kend", pc::key::kGreyEnd},
    {"kich1", pc::key::kGreyIns},  {"kdch1", pc::key::kGreyDel},    {"knp", pc::key::kGreyPgDn},
    {"kpp", pc::key::kGreyPgUp},   {"kbs", pc::key::kBackspace},    {"kcbt", pc::key::kShiftTab},
    {"kLFT", pc::key::kGreyLeft},  {"kRIT", pc::key::kGreyRight},   {"kHOM", pc::key::kGreyHome},
    {"kEND", pc::key::kGreyEnd},   {"kIC", pc::key::kGreyIns},      {"kDC", pc::key::kGreyDel},
    {"kNXT", pc::key::kGreyPgDn},  {"kPRV", pc::key::kGreyPgUp},
};

std::vector<TerminalKey> ReadTerminalKeys() {
  std::vector<TerminalKey> keys;
  for (const KeyCapability& cap : kKeyCapabilities) {
    std::string bytes = Capability(cap.name);
    if (!bytes.empty()) keys.push_back({std::move(bytes), cap.key});
  }
  // Entries whose function keys count from F0 have no kf10: their kf0 is the tenth.
  if (Capability("kf10").empty()) {
    if (std::string bytes = Capability("kf0"); !bytes.empty()) keys.push_back({std::move(bytes), pc::key::kF10});
  }
  return keys;
}

}  // namespace

TerminalCaps ReadTerminalCaps() {
  TerminalCaps caps;
  caps.enter_screen = Capability("smcup");
  caps.leave_screen = Capability("rmcup");
  caps.clear = Capability("clear");
  caps.reset_attrs = Capability("sgr0");
  caps.show_cursor = Capability("cnorm");
  caps.hide_cursor = Capability("civis");
  caps.very_visible = Capability("cvvis");
  caps.block_cursor = ParameterCapability("Ss", kBlinkingBlock);
  caps.line_cursor = ParameterCapability("Ss", kBlinkingUnderline);
  caps.own_cursor = Capability("Se");
  if (caps.own_cursor.empty()) caps.own_cursor = ParameterCapability("Ss", kOwnStyle);
  caps.paste_on = Capability("BE");
  caps.paste_off = Capability("BD");
  caps.keys = ReadTerminalKeys();
  // acsc pairs each ACS letter with the character that draws it in the
  // terminal's alternate set; one above 7Fh would leave ASCII.
  const std::string acsc = Capability("acsc");
  for (size_t i = 0; i + 1 < acsc.size(); i += 2) {
    const auto letter = static_cast<unsigned char>(acsc[i]);
    const auto drawn = static_cast<unsigned char>(acsc[i + 1]);
    if (letter < caps.acs.size() && drawn >= 0x20 && drawn < 0x7F) caps.acs[letter] = true;
  }
  return caps;
}

bool CheckTerminalType(const char* term, int fd, std::string& error) {
  int status = 0;
  if (setupterm(term, fd, &status) != OK) {
    error = std::string("the terminal type \"") + term + "\" is not known here";
    return false;
  }
  const bool addressable = Valid(tigetstr("cup")) && tigetflag("hc") <= 0 && tigetflag("gn") <= 0;
  del_curterm(cur_term);
  if (!addressable) {
    error = std::string("the terminal type \"") + term +
            "\" cannot move its cursor, which a full-screen program needs";
  }
  return addressable;
}

}  // namespace rore::host
