#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "screens/screen_image.h"

namespace rore::screens {

// Encodes cells as a shortest SQZ cell stream: runs, literal blocks and
// single cells chosen by a dynamic programme over each segment. A cell whose
// attribute is 00h or FFh goes into a run or a literal block (as a single
// cell its word would read as a code). `row_width` cells form a row that no
// code crosses (a window's width); 0 encodes all cells as one segment (a full
// screen).
std::vector<uint8_t> EncodeSqz(std::span<const Cell> cells, size_t row_width);

// A shortest encoding of one segment.
std::vector<uint8_t> EncodeSqzSegment(std::span<const Cell> cells);

// A cell that may stand on its own as a single-cell code.
constexpr bool SingleCellAllowed(Cell c) { return CellAttr(c) != 0x00 && CellAttr(c) != 0xFF; }

}  // namespace rore::screens
