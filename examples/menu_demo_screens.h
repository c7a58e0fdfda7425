#pragma once
#include <cstdint>
#include <vector>

#include "screens/library_screens.h"

namespace rore::examples {

// The menu demo's screens: "DEMOLIST", a full screen with a vertical list
// menu, and "DEMOBAR", a window with a horizontal bar menu.
screens::LibraryScreen ComposeDemoList();
screens::LibraryScreen ComposeDemoBar();
std::vector<screens::LibraryScreen> DemoScreens();

// The demo's screen library: both screens encoded as SQZ and packed.
std::vector<uint8_t> BuildDemoLibrary();

// Where the demo writes the outcome of each menu on the list screen.
inline constexpr uint8_t kListOutcomeRow = 22;
inline constexpr uint8_t kBarOutcomeRow = 23;
inline constexpr uint8_t kOutcomeColumn = 3;

}  // namespace rore::examples
