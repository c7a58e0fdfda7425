#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "screens/lib_format.h"
#include "screens/sqz_renderer.h"

namespace rore::screens {

// The library key of a screen name: its first 8 characters through
// UpCaseChar, padded with blanks.
LibKey FormLibKey(std::string_view name);

// Finds `name` in `library` and draws it with the renderer; a name that is
// not there draws nothing and leaves the screen as it was.
void PopLibMem(SqzRenderer& renderer, std::span<const uint8_t> library, std::string_view name);

}  // namespace rore::screens
