#include <unistd.h>

#include <clocale>
#include <iostream>
#include <string_view>
#include <vector>

#include "tools/sqzlib_commands.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  // Colour escapes only for a terminal, never into a pipe or a file.
  const bool color = isatty(STDOUT_FILENO) == 1;
  // Screen names are typed and shown in the locale's charset.
  std::setlocale(LC_ALL, "");
  return rore::tools::RunSqzlib(args, std::cout, std::cerr, color, rore::pc::Charset::OfLocale());
}
