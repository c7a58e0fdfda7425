#pragma once
#include <span>
#include <string_view>

namespace rore::tools {

// A screen source carried inside sqzlib: rorerovi's own screens, from which
// it builds the built-in library.
struct EmbeddedSource {
  std::string_view file;  // its name in the source tree, for messages
  std::string_view text;
};

// In library order (generated at configure time from screens/src).
std::span<const EmbeddedSource> BuiltInSources();

}  // namespace rore::tools
