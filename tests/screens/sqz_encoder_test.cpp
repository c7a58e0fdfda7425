#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "screens/sqz_encoder.h"
#include "screens/sqz_stream.h"

namespace rore::screens {
namespace {

// The length of a shortest encoding, by trying every way of splitting the
// cells into single cells, runs and literal blocks.
size_t ExhaustiveShortest(std::span<const Cell> cells) {
  if (cells.empty()) return 0;
  size_t best = std::numeric_limits<size_t>::max();
  if (SingleCellAllowed(cells[0])) best = 2 + ExhaustiveShortest(cells.subspan(1));
  const size_t reach = std::min<size_t>(cells.size(), kMaxCodeCells);
  for (size_t k = 1; k <= reach; ++k) {
    if (std::all_of(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(k),
                    [&](Cell c) { return c == cells[0]; })) {
      best = std::min(best, 4 + ExhaustiveShortest(cells.subspan(k)));
    }
    best = std::min(best, 2 + 2 * k + ExhaustiveShortest(cells.subspan(k)));
  }
  return best;
}

// Every block of the stream holds a cell that a single-cell code cannot carry.
bool BlocksOnlyWhereNeeded(std::span<const uint8_t> stream) {
  SqzReader reader(stream);
  while (const std::optional<SqzCode> code = reader.Next()) {
    if (code->kind != SqzCode::Kind::kBlock) continue;
    bool needed = false;
    for (uint16_t i = 0; i < code->present; ++i) {
      needed |= !SingleCellAllowed(reader.WordAt(code->cells_at + 2u * i));
    }
    if (!needed) return false;
  }
  return true;
}

// Small rows drawn from a few cells, so that runs, equal neighbours and the
// attributes 00h and FFh turn up often.
std::vector<Cell> RandomRow(std::mt19937& rng, size_t length) {
  constexpr Cell kPalette[] = {0x0720, 0x0720, 0x0741, 0x0020, 0xFF41, 0x1F20, 0x00FF};
  std::uniform_int_distribution<size_t> pick(0, std::size(kPalette) - 1);
  std::uniform_int_distribution<int> repeat(0, 2);
  std::vector<Cell> row;
  while (row.size() < length) {
    const Cell c = kPalette[pick(rng)];
    for (int r = repeat(rng); r >= 0 && row.size() < length; --r) row.push_back(c);
  }
  return row;
}

TEST(EncodeSqz, ShortestAgainstExhaustiveSearchOnRandomRows) {
  std::mt19937 rng(20240405);
  for (int trial = 0; trial < 400; ++trial) {
    const std::vector<Cell> row = RandomRow(rng, 1 + trial % 9);
    const std::vector<uint8_t> stream = EncodeSqzSegment(row);
    ASSERT_EQ(stream.size(), ExhaustiveShortest(row)) << "trial " << trial;

    const DecodedCells d = DecodeSqzCells(stream, static_cast<uint16_t>(row.size()), 1);
    ASSERT_TRUE(d.complete && !d.overrun) << "trial " << trial;
    ASSERT_EQ(d.consumed, stream.size());
    ASSERT_EQ(d.cells, row) << "trial " << trial;
    ASSERT_TRUE(BlocksOnlyWhereNeeded(stream)) << "trial " << trial;
  }
}

TEST(EncodeSqz, KnownShapes) {
  struct Case {
    const char* what;
    std::vector<Cell> cells;
    size_t bytes;
  };
  const Case cases[] = {
      {"one cell", {0x0741}, 2},
      {"two equal cells: two singles as short as a run", {0x0741, 0x0741}, 4},
      {"three equal cells: one run", {0x0741, 0x0741, 0x0741}, 4},
      {"a black-on-black cell alone: a run of one", {0x0020}, 4},
      {"00h, a cell, 00h: one block of three", {0x0020, 0x0741, 0x0041}, 8},
      {"300 equal cells: runs of 255 and 45", std::vector<Cell>(300, 0x1F20), 8},
      {"600 cells in 00h: three runs", std::vector<Cell>(600, 0x0020), 12},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> stream = EncodeSqzSegment(c.cells);
    EXPECT_EQ(stream.size(), c.bytes) << c.what;
    EXPECT_EQ(DecodeSqzCells(stream, static_cast<uint16_t>(c.cells.size()), 1).cells, c.cells)
        << c.what;
  }
}

TEST(EncodeSqz, NoCodeCrossesTheEndOfAWindowRow) {
  // Three rows of 7 cells, all equal: a full screen takes one run, a window
  // one run per row.
  const std::vector<Cell> cells(21, 0x4F20);
  EXPECT_EQ(EncodeSqz(cells, 0).size(), 4u);
  const std::vector<uint8_t> window = EncodeSqz(cells, 7);
  EXPECT_EQ(window.size(), 12u);
  const DecodedCells d = DecodeSqzCells(window, 7, 3);
  EXPECT_TRUE(d.complete);
  EXPECT_FALSE(d.overrun);
  EXPECT_EQ(d.cells, cells);
}

}  // namespace
}  // namespace rore::screens
