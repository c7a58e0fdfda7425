#pragma once
#include <array>
#include <string>
#include <vector>

#include "hosts/terminal/key_decoder.h"

namespace rore::host {

// What the terminal can do, from its terminfo entry, padding removed.
struct TerminalCaps {
  std::string enter_screen;  // smcup: the alternate screen, empty without one
  std::string leave_screen;  // rmcup
  std::string clear;         // clear: home the cursor and clear the screen
  std::string reset_attrs;   // sgr0
  std::string show_cursor;   // cnorm
  std::string hide_cursor;   // civis, empty where the cursor cannot be hidden
  std::string very_visible;  // cvvis; on some terminals only a style, not a show
  std::string block_cursor;  // Ss 1: a blinking block, empty without cursor styles
  std::string line_cursor;   // Ss 3: a blinking underline
  std::string own_cursor;    // Se (or Ss 0): the terminal's own cursor style
  std::string paste_on;      // BE: bracketed paste
  std::string paste_off;     // BD
  std::vector<TerminalKey> keys;  // the key strings it sends (kf1, kcuu1, kbs ...), with their PC keys
  std::array<bool, 128> acs{};  // the ACS letters its line-drawing set draws with 7-bit characters

  bool alternate_screen() const { return !enter_screen.empty() && !leave_screen.empty(); }
};

// The capabilities of the terminal ncurses has set up (after newterm).
TerminalCaps ReadTerminalCaps();

// Whether terminal type `term` can run a full-screen program: known here, able
// to place its cursor, neither hard-copy nor generic (as "dumb" is). Reads
// terminfo only and writes nothing; `error` says why not.
bool CheckTerminalType(const char* term, int fd, std::string& error);

}  // namespace rore::host
