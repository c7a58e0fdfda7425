/*
 * Registers Google Benchmark cases that time the renderer on every screen of the linked library,
 * along with block copies into video memory, a full-screen window push and pop, and screen lookups
 * by name. LibraryScreenInfos reads the library directory and each screen's sqz header to get its
 * name and cell count. RegisterRenderBenchmarks turns that list into one ShowSqzScreen case per
 * screen, one BlockCopy case per distinct cell count, and lookup and draw cases over all the
 * names. Each timed case builds its own Rig, so nothing drawn by one benchmark carries into
 * another.
 */
#include "bench/render_benchmarks.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <set>

#include "toolkit/toolkit.h"
#include "hosts/scripted/scripted_host.h"
#include "pc/machine.h"
#include "screens/lib_format.h"
#include "screens/linked_library.h"
#include "screens/screen_library.h"
#include "screens/sqz_format.h"

namespace rore::bench {
namespace {

// 80 by 25 is 2000 cells: the size BlockCopy always runs with and the count PushPopWindow reports.
constexpr uint16_t kFullScreenCells = 80 * 25;

// The program's units on a fresh VGA PC, started as the program starts them,
// with window shadows on.
struct Rig {
  host::ScriptedHost host;
  pc::Machine pc;
  toolkit::Toolkit kit;

  // Members are built in declaration order, so host exists before pc takes it and pc before kit
  // takes it.
  Rig() : pc(pc::Profile{}, host), kit(pc, screens::LinkedLibrary()) { kit.renderer.ShadowOn(); }
};

std::span<const uint8_t> ScreenBytes(const std::string& name) {
  return screens::FindLibScreen(screens::LinkedLibrary(), screens::FormLibKey(name)).screen;
}

void ShowScreen(benchmark::State& state, const LibraryScreenInfo& info) {
  Rig rig;
  const std::span<const uint8_t> screen = ScreenBytes(info.name);
  for (auto _ : state) {
    rig.kit.renderer.ShowSqzScreen(screen);
    benchmark::ClobberMemory();
  }
  // Items are cells, so the rate reads as cells per second: 1000 iterations of a 2000-cell screen
  // count 2,000,000.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * info.cells);
  state.counters["cells"] = info.cells;
}

void BlockCopy(benchmark::State& state, uint16_t cells) {
  Rig rig;
  // Two bytes per cell, one word each, as video memory holds them.
  const std::optional<pc::FarPtr> source = rig.pc.heap().Allocate(static_cast<uint16_t>(cells * 2));
  if (!source) {
    state.SkipWithError("no heap for the source cells");
    return;
  }
  // Every source word has the fixed high byte 0x1F and a low byte cycling through 0 to 255; cell
  // 300 gets 0x1F2C.
  for (uint16_t i = 0; i < cells; ++i) rig.pc.PokeWord(*source + static_cast<uint16_t>(i * 2), 0x1F00 | (i & 0xFF));
  for (auto _ : state) {
    rig.kit.video.MoveCells(*source, rig.kit.video.settings.VideoBase, cells);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * cells);
  state.counters["cells"] = cells;
}

void PushPopWindow(benchmark::State& state) {
  Rig rig;
  // Each pushed window then covers the screen PopLibMem drew, not an empty one.
  rig.kit.PopLibMem("cfgmain");
  for (auto _ : state) {
    rig.kit.windows.PushWindow(1, 1, 80, 25);
    rig.kit.windows.PopWindow();
    benchmark::ClobberMemory();
  }
  // One item per push and pop pair; the cells counter gives the size of the rectangle saved and
  // restored.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["cells"] = kFullScreenCells;
}

void Lookup(benchmark::State& state, const std::vector<std::string>& names) {
  const std::span<const uint8_t> library = screens::LinkedLibrary();
  for (auto _ : state) {
    for (const std::string& name : names) {
      // DoNotOptimize keeps the found flag alive so the lookup cannot be dropped.
      benchmark::DoNotOptimize(screens::FindLibScreen(library, screens::FormLibKey(name)).found);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}

void DrawByName(benchmark::State& state, const std::vector<std::string>& names) {
  Rig rig;
  for (auto _ : state) {
    for (const std::string& name : names) rig.kit.PopLibMem(name);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}

}  // namespace

std::vector<LibraryScreenInfo> LibraryScreenInfos() {
  std::vector<LibraryScreenInfo> infos;
  const screens::LibraryRead read = screens::ReadLibrary(screens::LinkedLibrary());
  // An unreadable library yields an empty list, so no screen cases are registered.
  if (!read.info) return infos;
  for (const screens::LibEntryInfo& entry : read.info->entries) {
    const std::optional<screens::SqzHeader> header = screens::ReadSqzHeader(ScreenBytes(entry.name));
    if (!header) continue;
    LibraryScreenInfo info;
    info.name = entry.name;
    info.window = header->IsWindow();
    // A window counts its own rectangle; a full screen counts by its kind, 0 when the kind has no
    // known count.
    info.cells = info.window ? header->CellCount16() : screens::KindCellCount(header->kind).value_or(0);
    infos.push_back(info);
  }
  return infos;
}

void RegisterRenderBenchmarks(double min_time_s) {
  const std::vector<LibraryScreenInfo> infos = LibraryScreenInfos();
  // The set drops duplicate counts and always holds the full screen: screens of 2000, 2000 and 120
  // cells give BlockCopy/120 and BlockCopy/2000 only.
  std::set<uint16_t> copies = {kFullScreenCells};
  std::vector<std::string> names;
  for (const LibraryScreenInfo& info : infos) {
    // The lambda copies info, since infos is local and is gone when the benchmarks later run.
    benchmark::RegisterBenchmark(("ShowSqzScreen/" + info.name).c_str(),
                                 [info](benchmark::State& state) { ShowScreen(state, info); })
        ->MinTime(min_time_s);
    copies.insert(info.cells);
    names.push_back(info.name);
  }
  for (const uint16_t cells : copies) {
    benchmark::RegisterBenchmark(("BlockCopy/" + std::to_string(cells)).c_str(),
                                 [cells](benchmark::State& state) { BlockCopy(state, cells); })
        ->MinTime(min_time_s);
  }
  benchmark::RegisterBenchmark("PushPopWindow/full", PushPopWindow)->MinTime(min_time_s);
  // names is captured by value for the same reason.
  benchmark::RegisterBenchmark("PopLibMem/lookup", [names](benchmark::State& state) { Lookup(state, names); })
      ->MinTime(min_time_s);
  benchmark::RegisterBenchmark("PopLibMem/miss",
                               [](benchmark::State& state) { Lookup(state, {"NOSUCH"}); })
      ->MinTime(min_time_s);
  benchmark::RegisterBenchmark("PopLibMem/draw", [names](benchmark::State& state) { DrawByName(state, names); })
      ->MinTime(min_time_s);
}

}  // namespace rore::bench
