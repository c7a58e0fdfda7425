#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "hosts/terminal/terminal_run.h"
#include "pc/machine.h"

namespace rore::host {

// What the window run takes from the command line.
struct WindowRunOptions {
  std::string screenshot;  // a picture written when the program first waits for a key ("" none)
};

// Runs `program` on a virtual PC in an SDL window, as RunInTerminal does in
// the terminal: the PC's profile and sound from RORE_ADAPTER and RORE_SOUND,
// the monochrome phosphor from RORE_PHOSPHOR (green or amber), the picture's
// shape from RORE_PIXELS (4:3, the monitor's, or square), the fonts from
// RORE_FONT_DIR or the system's console fonts. What the screen showed last is
// printed in the shell when the program returns. Closing the window throws
// pc::CloseRequested at the program's next wait for a key; when the program
// lets it through, the run ends with exit code 0 and nothing printed.
// Returns the exit code.
int RunInWindow(std::string_view name, const WindowRunOptions& options,
                const std::function<RunOutcome(pc::Machine&)>& program);

}  // namespace rore::host
