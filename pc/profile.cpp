#include "pc/profile.h"

namespace rore::pc {

bool IsMonochrome(Adapter adapter) {
  switch (adapter) {
    case Adapter::kMda:
    case Adapter::kHercules:
    case Adapter::kHercules1:
    case Adapter::kEgaMono:
    case Adapter::kVgaMono:
    case Adapter::kMcgaMono:
      return true;
    default:
      return false;
  }
}

std::optional<Adapter> AdapterByName(std::string_view name) {
  struct Entry {
    std::string_view name;
    Adapter adapter;
  };
  static constexpr Entry kNames[] = {
      {"mda", Adapter::kMda},           {"hercules", Adapter::kHercules},
      {"hercules1", Adapter::kHercules1}, {"cga", Adapter::kCga},
      {"ega", Adapter::kEgaColor},      {"ega-mono", Adapter::kEgaMono},
      {"vga", Adapter::kVgaColor},      {"vga-mono", Adapter::kVgaMono},
      {"mcga", Adapter::kMcgaColor},    {"mcga-mono", Adapter::kMcgaMono},
  };
  for (const Entry& e : kNames) {
    if (e.name == name) return e.adapter;
  }
  return std::nullopt;
}

}  // namespace rore::pc
