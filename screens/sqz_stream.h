#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "screens/screen_image.h"

namespace rore::screens {

// Codes of a cell stream, selected by the high byte of the word at the read
// position; n is its low byte.
inline constexpr uint8_t kRunCode = 0xFF;    // the following word, n times
inline constexpr uint8_t kBlockCode = 0x00;  // the n following words, as they are
inline constexpr uint16_t kMaxCodeCells = 255;

// One code read from a cell stream.
struct SqzCode {
  enum class Kind { kRun, kBlock, kSingle };
  Kind kind = Kind::kSingle;
  uint16_t count = 1;    // cells the code produces
  Cell value = 0;        // runs and single cells: the cell
  size_t cells_at = 0;   // blocks: stream offset of the first cell word
  uint16_t present = 0;  // blocks: cell words the data holds (fewer than count when it ends early)
};

// Reads a cell stream code by code, never past the end of its data.
class SqzReader {
 public:
  explicit SqzReader(std::span<const uint8_t> stream) : stream_(stream) {}

  // The next code, or nullopt when the data has ended: no whole word left, or
  // a run without its cell word. A block cut short by the end of the data
  // yields the words there are (`present`) and ends the stream.
  std::optional<SqzCode> Next();

  size_t Position() const { return pos_; }  // bytes consumed so far
  bool Ended() const { return ended_; }     // the data ran out while a code was wanted or read
  std::span<const uint8_t> Data() const { return stream_; }
  Cell WordAt(size_t offset) const {
    return static_cast<Cell>(stream_[offset] | stream_[offset + 1] << 8);
  }

 private:
  std::span<const uint8_t> stream_;
  size_t pos_ = 0;
  bool ended_ = false;
};

// Decodes `rows` rows of `width` cells each (a full screen is one row of its
// kind's cell count): for each row, codes are read while the position is
// below the width. Calls sink(row, pos, code, fit) for every code, where fit
// is how many of its cells lie inside the row (the rest are dropped); the
// position then advances by the code's full count. Stops at the end of the
// data; returns true when every row was decoded to its end.
template <class Sink>
bool WalkSqzStream(SqzReader& reader, uint16_t width, uint16_t rows, Sink&& sink) {
  for (uint16_t row = 0; row < rows; ++row) {
    uint32_t pos = 0;
    while (pos < width) {
      const std::optional<SqzCode> code = reader.Next();
      if (!code) return false;
      const uint16_t available = code->kind == SqzCode::Kind::kBlock ? code->present : code->count;
      const uint16_t fit = static_cast<uint16_t>(std::min<uint32_t>(available, width - pos));
      sink(row, static_cast<uint16_t>(pos), *code, fit);
      pos += code->count;
    }
  }
  return true;
}

// A stream decoded into a plain cell array, for inspection and checks.
struct DecodedCells {
  std::vector<Cell> cells;  // rows * width, row after row
  size_t consumed = 0;      // bytes of the stream the decoding read
  bool complete = false;    // every cell came from the stream, and it ended on no partial code
  bool overrun = false;     // some code produced more cells than its row had left
};

// Cells not produced by the stream stay `blank`.
DecodedCells DecodeSqzCells(std::span<const uint8_t> stream, uint16_t width, uint16_t rows,
                            Cell blank = MakeCell(0x20, 0x07));

}  // namespace rore::screens
