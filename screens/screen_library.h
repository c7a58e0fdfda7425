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
// not there draws nothing and leaves the screen as it was. True when it was
// there.
bool PopLibMem(SqzRenderer& renderer, std::span<const uint8_t> library, std::string_view name);

// Whether `library` has a screen PopLibMem would find by `name` (a misspelt
// name otherwise only shows as a screen that never appears).
bool HasLibScreen(std::span<const uint8_t> library, std::string_view name);

}  // namespace rore::screens
