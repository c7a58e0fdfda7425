/*
 * Finds, for each prefix of a segment, the cheapest last code by dynamic programming, then walks
 * those choices back from the end and writes each code's words low byte first; EncodeSqz runs this
 * once per row.
 */
#include "screens/sqz_encoder.h"

#include <algorithm>
#include <limits>

#include "screens/sqz_stream.h"

namespace rore::screens {
namespace {

constexpr size_t kSingleBytes = 2;
constexpr size_t kRunBytes = 4;
constexpr size_t kBlockHeadBytes = 2;
constexpr size_t kCellBytes = 2;

struct Step {
  // Stays at the maximum only until a candidate is tried; a one-cell block always gives a finite
  // cost.
  size_t cost = std::numeric_limits<size_t>::max();  // bytes for the first i cells
  SqzCode::Kind kind = SqzCode::Kind::kSingle;       // the last code
  size_t count = 0;                                  // cells it covers
};

void PutWord(std::vector<uint8_t>& out, uint16_t w) {
  out.push_back(static_cast<uint8_t>(w & 0xFF));
  out.push_back(static_cast<uint8_t>(w >> 8));
}

}  // namespace

std::vector<uint8_t> EncodeSqzSegment(std::span<const Cell> cells) {
  const size_t n = cells.size();
  std::vector<Step> best(n + 1);
  best[0].cost = 0;
  for (size_t i = 1; i <= n; ++i) {
    Step& s = best[i];
    const Cell last = cells[i - 1];
    // Candidates in order of preference on a tie: single cell, run, block.
    if (SingleCellAllowed(last)) {
      s = {best[i - 1].cost + kSingleBytes, SqzCode::Kind::kSingle, 1};
    }
    const size_t reach = std::min<size_t>(i, kMaxCodeCells);
    // A run grows backwards only while cells equal the last one, and stops at kMaxCodeCells or at
    // the segment's start.
    for (size_t k = 1; k <= reach && cells[i - k] == last; ++k) {
      const size_t cost = best[i - k].cost + kRunBytes;
      if (cost < s.cost) s = {cost, SqzCode::Kind::kRun, k};
    }
    for (size_t k = 1; k <= reach; ++k) {
      // Strict < keeps the earlier candidate on a tie: two equal cells cost 4 as singles or as a
      // run, and stay singles. Three equal cells cost 4 as a run, 6 as singles and 8 as a block.
      const size_t cost = best[i - k].cost + kBlockHeadBytes + kCellBytes * k;
      if (cost < s.cost) s = {cost, SqzCode::Kind::kBlock, k};
    }
  }

  std::vector<const Step*> codes;
  // Each step's count jumps back to the prefix its code starts from, so the codes are gathered
  // last first.
  for (size_t i = n; i > 0; i -= best[i].count) codes.push_back(&best[i]);
  std::reverse(codes.begin(), codes.end());

  std::vector<uint8_t> out;
  out.reserve(best[n].cost);
  size_t at = 0;
  for (const Step* s : codes) {
    switch (s->kind) {
      case SqzCode::Kind::kSingle:
        PutWord(out, cells[at]);
        break;
      case SqzCode::Kind::kRun:
        PutWord(out, static_cast<uint16_t>(kRunCode << 8 | s->count));
        PutWord(out, cells[at]);
        break;
      case SqzCode::Kind::kBlock:
        PutWord(out, static_cast<uint16_t>(kBlockCode << 8 | s->count));
        for (size_t k = 0; k < s->count; ++k) PutWord(out, cells[at + k]);
        break;
    }
    at += s->count;
  }
  return out;
}

std::vector<uint8_t> EncodeSqz(std::span<const Cell> cells, size_t row_width) {
  // With no row width, codes may cross row boundaries.
  if (row_width == 0) return EncodeSqzSegment(cells);
  std::vector<uint8_t> out;
  // The last row is shorter when the cell count is not a multiple of the width.
  for (size_t at = 0; at < cells.size(); at += row_width) {
    const std::vector<uint8_t> row =
        EncodeSqzSegment(cells.subspan(at, std::min(row_width, cells.size() - at)));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace rore::screens
