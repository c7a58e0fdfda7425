#pragma once
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pc/charset.h"
#include "screens/sqz_format.h"
#include "screens/sqz_stream.h"
#include "tools/screen_body.h"

namespace rore::tools {

// Exit codes of sqzlib.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a file that cannot be read, written or used
inline constexpr int kExitUsage = 2;

// sqzlib with its arguments (the program name left off):
//   list [FILE]                  the header and directory of a library
//   show NAME [FILE]             draws a screen
//   build OUT [SRC...]           packs screen sources into a library file
//   extract NAME [FILE]          writes a screen as screen source on `out`
//   import DUMP NAME [--rows A-B --columns C-D]
//                                writes a text-mode dump as screen source
//   export NAME OUT [FILE]       writes a screen as a text-mode dump
//   cpp OUT FUNCTION [SRC...]    packs sources into a C++ source (used by builds)
// FILE is a library, or a screen source when it ends in .scr; without FILE
// or SRC, the sources built into sqzlib (rorerovi's screens) are used.
// Nothing is written when a source has a fault. show writes ANSI colours
// only when `color`. --help (-h) and --version print what they say.
// `charset` is the locale's: screen names are taken in it and listed in it
// (a code page 437 code it cannot show as \xNN). Returns the exit code.
int RunSqzlib(std::span<const std::string_view> args, std::ostream& out, std::ostream& err,
              bool color = true, const pc::Charset& charset = pc::Charset());

}  // namespace rore::tools
