/*
 * Turns a byte stream of little-endian 16-bit words into screen cells. SqzReader::Next splits the
 * stream into run, block and single-cell codes. DecodeSqzCells fills a blank array and has
 * WalkSqzStream hand each code to a sink, which copies the code's in-row cells. The reader's
 * position and ended flag then give the consumed and complete results.
 */
#include "screens/sqz_stream.h"

namespace rore::screens {

std::optional<SqzCode> SqzReader::Next() {
  // Subtracting first keeps the test free of overflow, and pos_ never passes the size because
  // every advance below is checked against the bytes left.
  if (ended_ || stream_.size() - pos_ < 2) {
    ended_ = true;
    return std::nullopt;
  }
  const Cell word = WordAt(pos_);
  // For bytes 05 FF the word is 0xFF05, which is code FFh, a run of 5 cells.
  const uint8_t code = static_cast<uint8_t>(word >> 8);
  const uint16_t n = word & 0xFF;
  SqzCode c;
  if (code == kRunCode) {
    if (stream_.size() - pos_ < 4) {
      ended_ = true;
      return std::nullopt;
    }
    c.kind = SqzCode::Kind::kRun;
    c.count = n;
    c.value = WordAt(pos_ + 2);
    pos_ += 4;
    return c;
  }
  if (code == kBlockCode) {
    // Counts only whole cell words after the code word, so an odd trailing byte is never read.
    const size_t words_left = (stream_.size() - pos_ - 2) / 2;
    c.kind = SqzCode::Kind::kBlock;
    c.count = n;
    c.cells_at = pos_ + 2;
    c.present = static_cast<uint16_t>(std::min<size_t>(n, words_left));
    pos_ += 2 + size_t{c.present} * 2;
    if (c.present < n) ended_ = true;
    return c;
  }
  c.kind = SqzCode::Kind::kSingle;
  c.count = 1;
  c.value = word;
  pos_ += 2;
  return c;
}

DecodedCells DecodeSqzCells(std::span<const uint8_t> stream, uint16_t width, uint16_t rows,
                            Cell blank) {
  DecodedCells out;
  out.cells.assign(size_t{width} * rows, blank);
  SqzReader reader(stream);
  const bool all_rows =
      WalkSqzStream(reader, width, rows, [&](uint16_t row, uint16_t pos, const SqzCode& code,
                                             uint16_t fit) {
        Cell* dst = out.cells.data() + size_t{row} * width + pos;
        for (uint16_t i = 0; i < fit; ++i) {
          dst[i] = code.kind == SqzCode::Kind::kBlock ? reader.WordAt(code.cells_at + 2u * i)
                                                      : code.value;
        }
        // This only flags the overrun; the cells past the row were already left out through fit.
        if (pos + code.count > width) out.overrun = true;
      });
  out.consumed = reader.Position();
  // A stream that ran out, even inside a cut-short block on the last row, is not complete.
  out.complete = all_rows && !reader.Ended();
  return out;
}

}  // namespace rore::screens
