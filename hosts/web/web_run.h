#pragma once
#include <functional>

#include "hosts/terminal/terminal_run.h"
#include "pc/machine.h"

namespace rore::host {

// Runs `program` on a virtual PC in the web page, again and again: each run
// on the adapter chosen on the page and the settings file the page put in
// place, its closing line and report shown on the page at its end (which
// offers the file when the run changed it); a run the page restarts (a file
// opened, another adapter) ends as a closed window does. Never returns
// while the page is open; returns 1 when the fonts are missing.
int RunInPage(const std::function<RunOutcome(pc::Machine&)>& program);

}  // namespace rore::host
