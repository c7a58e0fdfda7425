#include <unistd.h>

#include <iostream>
#include <string_view>
#include <vector>

#include "tools/sqzlib_commands.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  // Colour escapes only for a terminal, never into a pipe or a file.
  const bool color = isatty(STDOUT_FILENO) == 1;
  return rore::tools::RunSqzlib(args, std::cout, std::cerr, color);
}
