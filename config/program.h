#pragma once
#include <string>

#include "pc/machine.h"

namespace rore::config {

// How a run ended.
struct ProgramResult {
  int exit_code = 0;
  // A report for standard error, shown after the terminal is restored; empty
  // after a normal run.
  std::string error_report;
};

// The whole run: the units started in order, then the main sequence (settings
// loaded or defaulted, the form, the save prompt, the closing line).
ProgramResult RunProgram(pc::Machine& pc);

}  // namespace rore::config
