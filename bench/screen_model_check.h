#pragma once
#include <string>
#include <vector>

namespace rore::bench {

// Draws `frames` frames of random cells (code page 437 glyphs, the sixteen
// colours on one another, bold, underline, blink, reverse, runs, erased line
// ends, cursor moves) through ncurses for xterm-256color into a file, feeds
// what ncurses wrote to a VtScreen, and compares every cell after every frame
// with what ncurses was asked to show. Returns the differences found (at most
// a few), or why the check could not run; empty when the screen model agrees.
std::vector<std::string> CheckScreenModel(int frames, unsigned seed);

}  // namespace rore::bench
