#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "pc/machine.h"

namespace rore::host {

// How a program on the virtual PC ended.
struct RunOutcome {
  int exit_code = 0;
  std::string error_report;  // written to standard error once the terminal is back
};

// Writes a line (adding the newline when missing) and flushes; false when
// it could not be written.
bool PrintLine(std::FILE* to, const std::string& text);

// Runs `program` on a virtual PC in this terminal: the PC's profile and sound
// from RORE_ADAPTER and RORE_SOUND (an unknown value is an error before the
// terminal is touched), the terminal set up and restored on every way out,
// then what the PC's screen showed last printed in the shell and the report
// on standard error. `name` prefixes the error messages. Returns the exit code:
// the program's, 1 without a usable terminal, kLeftAtNoticeExitCode when the
// user left from the size notice (nothing is printed for the shell then but
// that report).
int RunInTerminal(std::string_view name, const std::function<RunOutcome(pc::Machine&)>& program);

}  // namespace rore::host
