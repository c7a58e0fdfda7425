#include "video/direct_output.h"

#include "pc/bios_data_area.h"
#include "video/video.h"

namespace rore::video {
namespace {

constexpr size_t kMaxText = 255;  // a counted string's capacity

}  // namespace

DirectOutput::DirectOutput(pc::Machine& pc, const pc::Console& console)
    : pc_(pc),
      screen_(console.StartupMode() == pc::Console::kMono ? pc::FarPtr{pc::kMonoSegment, 0}
                                                          : pc::FarPtr{pc::kColorSegment, 0}),
      columns_(static_cast<uint8_t>(pc.PeekWord(pc::bda::At(pc::bda::kColumns)) & 0xFF)) {}

void DirectOutput::WriteAt(std::string_view s, uint8_t x, uint8_t y, uint8_t attr) {
  if (s.size() > kMaxText) s = s.substr(0, kMaxText);
  // Cell numbers before the screen (row or column 0) or past the end of the
  // text area are skipped; the rest lands exactly where it belongs.
  const int64_t first = (int64_t{y} - 1) * columns_ + (int64_t{x} - 1);
  const int64_t limit = ScreenMemoryBytes(screen_);
  for (size_t i = 0; i < s.size(); ++i) {
    const int64_t offset = 2 * (first + static_cast<int64_t>(i));
    if (offset < 0) continue;
    if (offset + 2 > limit) break;
    const auto ch = static_cast<uint8_t>(s[i]);
    pc_.PokeWord(screen_ + static_cast<uint16_t>(offset), static_cast<uint16_t>(attr << 8 | ch));
  }
}

std::string DirectOutput::ReadRow(uint8_t y) const {
  std::string row;
  const int64_t first = (int64_t{y} - 1) * columns_;
  if (y == 0 || 2 * (first + columns_) > ScreenMemoryBytes(screen_)) return row;
  for (int64_t i = 0; i < columns_; ++i) row += static_cast<char>(pc_.Peek(screen_ + static_cast<uint16_t>(2 * (first + i))));
  return row;
}

}  // namespace rore::video
