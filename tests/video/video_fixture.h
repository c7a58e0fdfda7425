#pragma once
#include <cstdint>
#include <vector>

#include "hosts/scripted/scripted_host.h"
#include "pc/bios_data_area.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "pc/profile.h"
#include "video/video.h"

namespace rore::video::test {

inline pc::Profile ProfileOf(pc::Adapter adapter, bool multitasker = false) {
  pc::Profile p;
  p.adapter = adapter;
  p.multitasker = multitasker;
  return p;
}

// A fresh virtual PC with its console and the toolkit's video layer, started.
struct Pc {
  explicit Pc(const pc::Profile& profile, bool startup = true)
      : machine(profile, host), console(machine), video(machine) {
    if (startup) video.Startup();
  }
  explicit Pc(pc::Adapter adapter) : Pc(ProfileOf(adapter)) {}

  // Bytes of PC memory from `at`.
  std::vector<uint8_t> Bytes(pc::FarPtr at, uint32_t n) const {
    std::vector<uint8_t> out(n);
    machine.memory().Read(at, out);
    return out;
  }
  // Fills `n` bytes of the visible screen from VideoBase with a pattern that
  // differs from cell to cell (characters and attributes).
  void Paint(uint8_t seed, uint32_t n = 4000) {
    for (uint32_t i = 0; i < n; ++i) {
      machine.Poke(Advance(video.settings.VideoBase, i), static_cast<uint8_t>(i * 7 + seed));
    }
  }

  host::ScriptedHost host;
  pc::Machine machine;
  pc::Console console;
  Video video;
};

inline constexpr pc::FarPtr kColorScreen{pc::kColorSegment, 0};
inline constexpr pc::FarPtr kMonoScreen{pc::kMonoSegment, 0};

}  // namespace rore::video::test
