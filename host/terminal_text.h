#pragma once
#include <string>

#include "pc/machine.h"

namespace rore::host {

// What the PC's screen shows at the end, for the shell: the rows from the top
// down to the last one that is not blank, as UTF-8 text without trailing
// blanks, each ending in a line break. Empty when the screen is blank.
std::string ClosingText(const pc::Machine& pc);

// The one-line notice shown while the terminal is smaller than the screen.
std::string SizeNotice(int need_cols, int need_rows, int cols, int rows);

}  // namespace rore::host
