#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/terminal_run.h"
#include "pc/machine.h"

namespace rore::host {

// Which host shows the PC: the terminal (the default) or a window.
struct HostChoice {
  bool window = false;
  std::string screenshot;  // --screenshot FILE: the window's picture, written once the program waits for a key
  std::string error;       // a usage error, one line
};

// Takes "--window" and "--screenshot FILE" or "--screenshot=FILE" (which
// implies the window) out of `args`, leaving the other arguments in order.
// RORE_HOST (`host_env`, null when unset) chooses too: "window" or
// "terminal"; the options win over it.
HostChoice TakeHostChoice(std::vector<std::string_view>& args, const char* host_env);

// True when this build has the window host (SDL2 was found).
bool WindowHostBuilt();

// Runs `program` in the chosen host; the exit code to return from main.
int RunInChosenHost(std::string_view name, const HostChoice& choice,
                    const std::function<RunOutcome(pc::Machine&)>& program);

}  // namespace rore::host
