#include <gtest/gtest.h>

#include <vector>

#include "hosts/scripted/scripted_host.h"
#include "pc/bios_data_area.h"
#include "pc/heap.h"
#include "pc/machine.h"

namespace rore::pc {
namespace {

uint32_t Ticks(const Machine& pc) { return pc.PeekDword(bda::At(bda::kTimerTicks)); }

TEST(TimerTest, TicksFollowTheHostClock) {
  host::ScriptedHost host;
  Profile p;
  p.start_ticks = 1000;
  Machine pc(p, host);
  EXPECT_EQ(Ticks(pc), 1000u);
  struct Step {
    uint32_t ms;
    uint32_t ticks;
  };
  // 18.2065 ticks per second: 54.925 ms per tick.
  for (const Step s : {Step{54, 1000}, Step{1, 1001}, Step{10000 - 55, 1182}, Step{3600000 - 10000, 66543}}) {
    pc.Wait(WaitKind::kDelay, s.ms);
    EXPECT_EQ(Ticks(pc), s.ticks) << host.Now();
  }
}

TEST(TimerTest, TicksPassMidnight) {
  host::ScriptedHost host;
  Profile p;
  p.start_ticks = bda::kTicksPerDay - 2;
  Machine pc(p, host);
  EXPECT_EQ(pc.Peek(bda::At(bda::kTimerMidnight)), 0);
  pc.Wait(WaitKind::kDelay, 55);
  EXPECT_EQ(Ticks(pc), bda::kTicksPerDay - 1);
  EXPECT_EQ(pc.Peek(bda::At(bda::kTimerMidnight)), 0);
  pc.Wait(WaitKind::kDelay, 110);
  EXPECT_EQ(Ticks(pc), 1u);
  EXPECT_EQ(pc.Peek(bda::At(bda::kTimerMidnight)), 1);

  // INT 1Ah 00h reads the count and the flag, and clears the flag.
  Registers r;
  pc.Intr(0x1A, r);
  EXPECT_EQ(r.cx, 0);
  EXPECT_EQ(r.dx, 1);
  EXPECT_EQ(r.al(), 1);
  EXPECT_EQ(pc.Peek(bda::At(bda::kTimerMidnight)), 0);
  pc.Wait(WaitKind::kDelay, 55);  // the same day: no new flag
  EXPECT_EQ(pc.Peek(bda::At(bda::kTimerMidnight)), 0);
}

TEST(TimerTest, SetTimeCarriesOn) {
  host::ScriptedHost host;
  Machine pc(Profile{}, host);
  pc.Wait(WaitKind::kDelay, 5000);
  Registers r;
  r.ax = 0x0100;
  r.cx = 0x0001;
  r.dx = 0x0000;  // 65536 ticks
  pc.Intr(0x1A, r);
  EXPECT_EQ(Ticks(pc), 0x10000u);
  EXPECT_EQ(pc.Peek(bda::At(bda::kTimerMidnight)), 0);
  pc.Wait(WaitKind::kDelay, 1100);
  EXPECT_EQ(Ticks(pc), 0x10000u + 20);
}

TEST(HeapTest, FirstFitMergesAndReportsLargestBlock) {
  Heap heap(0x10000, 1000);
  EXPECT_EQ(heap.MaxAvail(), 1000u);
  std::vector<FarPtr> blocks;
  for (int i = 0; i < 10; ++i) blocks.push_back(*heap.Allocate(100));
  EXPECT_FALSE(heap.Allocate(1).has_value());
  EXPECT_EQ(heap.MaxAvail(), 0u);
  EXPECT_EQ(blocks[1].Linear(), 0x10000u + 100);

  // Release every other block: five holes of 100, none larger.
  for (int i = 0; i < 10; i += 2) heap.Release(blocks[i], 100);
  EXPECT_EQ(heap.MaxAvail(), 100u);
  EXPECT_EQ(heap.MemAvail(), 500u);
  EXPECT_FALSE(heap.Allocate(101).has_value());

  // Releasing 3 joins 2, 3 and 4 into one block of 300.
  heap.Release(blocks[3], 100);
  EXPECT_EQ(heap.MaxAvail(), 300u);
  // First fit: a small block comes from the first hole, not the largest.
  EXPECT_EQ(heap.Allocate(30)->Linear(), blocks[0].Linear());
  EXPECT_EQ(heap.MaxAvail(), 300u);
  EXPECT_EQ(heap.Allocate(250)->Linear(), blocks[2].Linear());
  EXPECT_EQ(heap.MaxAvail(), 100u);
  EXPECT_EQ(heap.MemAvail(), 320u);
}

TEST(HeapTest, ReleaseIgnoresForeignBlocksAndWrongSizes) {
  Heap heap(0x20000, 256);
  const FarPtr a = *heap.Allocate(64);
  heap.Release(FarPtr{0x3000, 0}, 64);  // never handed out
  heap.Release(a, 32);                  // not the size it was given with
  heap.Release(a + 1, 63);
  EXPECT_EQ(heap.MemAvail(), 192u);
  heap.Release(a, 64);
  heap.Release(a, 64);  // twice: the second does nothing
  EXPECT_EQ(heap.MemAvail(), 256u);
  EXPECT_EQ(heap.MaxAvail(), 256u);
  EXPECT_FALSE(heap.Allocate(0).has_value());
}

TEST(HeapTest, MachineHeapStaysClearOfBiosVideoAndShadow) {
  host::ScriptedHost host;
  Profile p;
  p.multitasker = true;
  p.heap_bytes = 0xFFFFFFFF;
  Machine pc(p, host);
  uint32_t low = 0xFFFFFFFF, high = 0;
  while (auto block = pc.heap().Allocate(0xFFF0)) {
    low = std::min(low, block->Linear());
    high = std::max(high, block->Linear() + 0xFFF0);
  }
  while (auto block = pc.heap().Allocate(1)) high = std::max(high, block->Linear() + 1);
  EXPECT_GE(low, 0x500u);
  EXPECT_LE(high, pc.ShadowBufferAddress().Linear());
  EXPECT_LE(high, 0xB0000u);
}

}  // namespace
}  // namespace rore::pc
