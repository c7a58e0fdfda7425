#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rore::bench {

// The screens of the program's library, as the renderer benchmarks see them.
struct LibraryScreenInfo {
  std::string name;  // as in the library's directory
  uint16_t cells = 0;  // cells the screen writes: its rectangle, or a full screen's count
  bool window = false;
};
std::vector<LibraryScreenInfo> LibraryScreenInfos();

// Registers the in-process benchmarks with Google Benchmark, on a virtual PC
// with a VGA (no snow) as the program starts it:
//   ShowSqzScreen/NAME  one screen drawn            (counter "cells")
//   BlockCopy/N         N cells moved into video memory with one block copy
//   PushPopWindow/full  PushWindow(1,1,80,25) and PopWindow
//   PopLibMem/lookup    finding each library screen by name (items: lookups)
//   PopLibMem/miss      a name the library does not hold
//   PopLibMem/draw      PopLibMem of each screen, found and drawn
void RegisterRenderBenchmarks(double min_time_s);

}  // namespace rore::bench
