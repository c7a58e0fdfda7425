#pragma once
#include <optional>
#include <string>

#include "pc/machine.h"

namespace rore::program {

// How a run ended.
struct ProgramResult {
  int exit_code = 0;
  // A report for standard error, shown after the terminal is restored; empty
  // after a normal run.
  std::string error_report;
};

// The whole run: the units started in order, then the main sequence (settings
// loaded or defaulted, the form, the save prompt, the closing line). The
// settings file is searched for, or is `settings_file` when one is given.
ProgramResult RunProgram(pc::Machine& pc, std::optional<std::string> settings_file = std::nullopt);

}  // namespace rore::program
