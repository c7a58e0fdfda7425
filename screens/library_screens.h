#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "screens/screen_image.h"
#include "screens/sqz_format.h"

namespace rore::screens {

// One screen of the program's library: its directory name, its header's
// display options and the cells it shows.
struct LibraryScreen {
  std::string name;  // upper case, as in the directory
  SqzHeader header;  // kind, rectangle, border, blink, menu, row code
  ScreenImage image;
};

// The program's five screens, composed from what they show.
LibraryScreen ComposeCfgMain();   // the configuration form
LibraryScreen ComposeAtrCht();    // the colour attribute chart
LibraryScreen ComposeHlpScrn();   // the help screen
LibraryScreen ComposeDisplay();   // the frame of the display preview
LibraryScreen ComposeSavCfg();    // the save prompt

// All five, in the order their bodies lie in the library.
std::vector<LibraryScreen> LibraryScreens();

// The screen as a type-4 SQZ screen: its header and a shortest encoding of
// its cells (row by row for a window).
std::vector<uint8_t> SqzScreenBytes(const LibraryScreen& screen);

// The program's screen library: the five screens encoded and packed.
std::vector<uint8_t> BuildScreenLibrary();

}  // namespace rore::screens
