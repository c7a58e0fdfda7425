#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "hosts/scripted/scripted_host.h"
#include "pc/adapter_traits.h"
#include "pc/machine.h"
#include "pc/profile.h"
#include "screens/linked_library.h"
#include "toolkit/toolkit.h"

namespace rore::fuzz {

// Stops the run as a finding, with a line that says which check failed.
[[noreturn]] inline void Finding(const char* what) {
  std::fprintf(stderr, "FINDING: %s\n", what);
  std::abort();
}
#define FUZZ_CHECK(cond)                                    \
  do {                                                      \
    if (!(cond)) ::rore::fuzz::Finding(#cond);              \
  } while (0)

// A PC profile from one byte: bits 0-3 the adapter (mod 10), bit 4 an 84-key
// keyboard, bit 5 a multitasker with a shadow buffer.
inline pc::Profile ProfileFromByte(uint8_t b) {
  pc::Profile p;
  p.adapter = pc::AllAdapterTraits()[(b & 0x0F) % pc::AllAdapterTraits().size()].adapter;
  p.keyboard = (b & 0x10) ? pc::KeyboardKind::kStandard84 : pc::KeyboardKind::kEnhanced101;
  p.multitasker = (b & 0x20) != 0;
  return p;
}

// How long a program may poll for keys, in simulated time, after the script
// has run out: long enough for timeouts and blinking, short enough for speed.
inline constexpr uint64_t kIdleLimitMs = 30 * 1000;

// A fresh virtual PC on a scripted host with the program's units started.
struct Rig {
  explicit Rig(const pc::Profile& profile) : pc(profile, host) {
    host.idle_limit_ms = kIdleLimitMs;
    tk = std::make_unique<toolkit::Toolkit>(pc, screens::LinkedLibrary());
  }

  host::ScriptedHost host;
  pc::Machine pc;
  std::unique_ptr<toolkit::Toolkit> tk;
};

// Stretches of the PC's memory that nothing the fuzzed code does may write:
// bands next to every area that is written (the program's low memory, the
// heap, the shadow buffer, the text areas of video memory), each filled with a
// pattern before the run and checked after it. A write that runs past a
// screen or a heap region lands in one of them.
class MemoryGuard {
 public:
  static constexpr uint32_t kBand = 0x800;
  static constexpr uint8_t kPattern = 0xA5;

  void Arm(pc::Machine& pc, uint32_t heap_end) {
    bands_.clear();
    auto band = [&](uint32_t from, uint32_t to) {
      if (from < to) bands_.push_back({from, to});
    };
    constexpr uint32_t kHeapBase = 0x10000;
    constexpr uint32_t kShadow = 0x90000;
    constexpr uint32_t kShadowEnd = kShadow + 50 * 160;
    constexpr uint32_t kMonoText = 0xB0000, kColorText = 0xB8000, kTextEnd = 0xC0000;
    band(0x500, 0x500 + kBand);
    band(kHeapBase - kBand, kHeapBase);
    if (heap_end + kBand <= kShadow) band(heap_end, heap_end + kBand);
    band(kShadow - kBand, kShadow);
    band(kShadowEnd, kShadowEnd + kBand);
    band(kMonoText - kBand, kMonoText);
    if (!pc.profile().multitasker) {
      // The text area the adapter does not use stays as it is.
      if (pc::TraitsOf(pc.profile().adapter).start_mode == 7) {
        band(kColorText, kColorText + kBand);
        band(kTextEnd - kBand, kTextEnd);
      } else {
        band(kColorText - kBand, kColorText);
      }
    }
    band(kTextEnd, kTextEnd + kBand);
    for (const auto& b : bands_) {
      for (uint32_t a = b.from; a < b.to; ++a) pc.memory().PokeLinear(a, kPattern);
    }
  }

  void Check(const pc::Machine& pc) const {
    for (const auto& b : bands_) {
      for (uint32_t a = b.from; a < b.to; ++a) {
        if (pc.memory().PeekLinear(a) != kPattern) {
          std::fprintf(stderr, "write at linear %05X, in the band %05X-%05X\n", a, b.from, b.to);
          Finding("a write outside the areas the PC's program may touch");
        }
      }
    }
  }

 private:
  struct Band {
    uint32_t from, to;
  };
  std::vector<Band> bands_;
};

// Where the heap ends for a profile (heap base 10000h, at most up to 90000h).
inline uint32_t HeapEnd(const pc::Profile& p) {
  return 0x10000 + std::min<uint32_t>(p.heap_bytes, 0x80000);
}

}  // namespace rore::fuzz
