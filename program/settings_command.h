#pragma once
#include <cstdio>

#include "program/command_line.h"
#include "pc/dos.h"

namespace rore::program {

// Carries out --where, --list, --get, --set and --reset on the settings file
// (--file, or the one the search finds) without the form: values on `out`,
// one line on `err` for anything refused or failed. Writes go through the
// form's own save. Returns the exit code: 0; host::kUsageExit for a field name not
// known, kRefusedExit for a value refused; else the DOS error number of the
// settings file. --reset writes the defaults over a file it cannot read.
int RunSettingsCommand(const CommandLine& line, pc::Dos& dos, std::FILE* out, std::FILE* err);

}  // namespace rore::program
