#pragma once
#include <string>

#include "pc/adapter_traits.h"

namespace rore::pc::test {

// A test name for each adapter profile, for parameterised suites: its
// profile name with '_' for '-'.
inline std::string AdapterTestName(Adapter adapter) {
  std::string name;
  for (const char c : TraitsOf(adapter).name) name += c == '-' ? '_' : c;
  return name;
}

}  // namespace rore::pc::test
