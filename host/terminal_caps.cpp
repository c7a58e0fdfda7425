/*
 * Reads from terminfo the control strings for the alternate screen, clearing, attributes, cursor
 * visibility and shape, and bracketed paste, and which line-drawing letters the terminal can draw
 * in plain ASCII. CheckTerminalType checks beforehand that a terminal type is known and can
 * address its cursor, and it frees the terminal it set up for that test.
 */
#include "host/terminal_caps.h"

#include "host/terminal_text.h"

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

// tigetstr gives null for a capability the type lacks and (char*)-1 for a name that is not a
// string capability; both count as absent.
bool Valid(const char* value) { return value != nullptr && value != reinterpret_cast<const char*>(-1); }

std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  return Valid(value) ? StripPadding(value) : std::string();
}

// Ss takes the DECSCUSR style number as its one parameter, and the expanded result loses its
// padding like the plain strings do.
std::string ParameterCapability(const char* name, int param) {
  const char* value = tigetstr(name);
  if (!Valid(value)) return {};
  const char* bytes = tiparm(value, param);
  return bytes != nullptr ? StripPadding(bytes) : std::string();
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
  // Without Se, style 0 through Ss stands for the terminal's own cursor.
  if (caps.own_cursor.empty()) caps.own_cursor = ParameterCapability("Ss", kOwnStyle);
  caps.paste_on = Capability("BE");
  caps.paste_off = Capability("BD");
  // acsc pairs each ACS letter with the character that draws it in the
  // terminal's alternate set; one above 7Fh would leave ASCII.
  const std::string acsc = Capability("acsc");
  for (size_t i = 0; i + 1 < acsc.size(); i += 2) {
    const auto letter = static_cast<unsigned char>(acsc[i]);
    const auto drawn = static_cast<unsigned char>(acsc[i + 1]);
    // Letters beyond the acs table's size are skipped, as is any drawn character outside printable
    // ASCII (20h to 7Eh).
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
  // The type needs cup and must be neither hard-copy nor generic; tigetflag gives -1 for a name
  // that is not a flag, so only a flag that is set rejects it.
  const bool addressable = Valid(tigetstr("cup")) && tigetflag("hc") <= 0 && tigetflag("gn") <= 0;
  // The terminal set up here serves only this test and is freed at once.
  del_curterm(cur_term);
  if (!addressable) {
    error = std::string("the terminal type \"") + term +
            "\" cannot move its cursor, which a full-screen program needs";
  }
  return addressable;
}

}  // namespace rore::host
