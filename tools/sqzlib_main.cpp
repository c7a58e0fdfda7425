#include <iostream>
#include <string_view>
#include <vector>

#include "tools/sqzlib_commands.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  return rore::tools::RunSqzlib(args, std::cout, std::cerr);
}
