#pragma once
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "screens/sqz_format.h"
#include "screens/sqz_stream.h"

namespace rore::tools {

// Exit codes of sqzlib.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a file that cannot be read, written or used
inline constexpr int kExitUsage = 2;

// One screen body checked whole: a readable header, a rectangle on the
// screen or a known full-screen kind, and a stream that holds every cell with
// no code crossing a row's end.
struct CheckedScreen {
  std::optional<screens::SqzHeader> header;
  uint16_t width = 0, rows = 0;  // the decoded layout (a full screen: one row of its cells)
  screens::DecodedCells decoded;
  std::string error;  // empty when the screen is whole
};
CheckedScreen CheckScreen(std::span<const uint8_t> body);

// sqzlib with its arguments (the program name left off):
//   list [FILE]       the header and directory of FILE or the built-in library
//   show NAME [FILE]  draws a screen in ANSI colours
//   build FILE        writes the built-in library to FILE
//   cpp FILE          writes the built-in library as a C++ source (used by the build)
// Returns the exit code.
int RunSqzlib(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace rore::tools
