/*
 * Finds the adapter whose traits name matches exactly, taking the first match.
 */
#include "pc/profile.h"

#include "pc/adapter_traits.h"

namespace rore::pc {

std::optional<Adapter> AdapterByName(std::string_view name) {
  for (const AdapterTraits& t : AllAdapterTraits()) {
    if (t.name == name) return t.adapter;
  }
  return std::nullopt;
}

}  // namespace rore::pc
