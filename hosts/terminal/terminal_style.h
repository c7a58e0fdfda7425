#pragma once
#include <cstdint>
#include <vector>

namespace rore::host {

// How many colours the terminal offers.
enum class ColorDepth {
  kNone,     // monochrome terminal: attributes only
  kEight,    // 8 colours: bright foreground shown as bold
  kSixteen,  // 16 or more: bright colours are colours 8-15
};

// How the terminal's colour pairs serve the PC's colours.
struct ColorPlan {
  ColorDepth depth = ColorDepth::kNone;
  // Pair 0 keeps the terminal's default colours (ncurses' use_default_colors);
  // otherwise pair 0 is white on black, one of the combinations the PC needs.
  bool default_pair = false;

  friend bool operator==(const ColorPlan&, const ColorPlan&) = default;
};

// The most colours for which the terminal has a pair for every combination of
// foreground and background, so that pairs never run out: 16x16 or 8x8 pairs
// besides pair 0 (which then keeps the default colours), or as many with pair
// 0 taken as white on black; failing both, no colours.
ColorPlan PlanColors(int colors, int pairs);

// Colour pairs handed out as the screen first needs them; the plan makes sure
// there is one for every combination.
class PairTable {
 public:
  explicit PairTable(ColorPlan plan);

  struct Pair {
    int number = 0;
    bool fresh = false;  // new: the terminal's pair must be set to the colours first
  };
  // The pair of terminal colours fg on bg (0 to 15, or 0 to 7 on eight
  // colours); pair 0 without colours or for a colour out of range.
  Pair For(int fg, int bg);

 private:
  int colors_ = 0;
  std::vector<int> numbers_;  // fg * colors_ + bg -> pair, -1 when not made yet
  int next_ = 1;
};

// How one PC cell looks on the terminal. Colours are terminal colour numbers
// (ANSI order); -1 where the terminal has no colours.
struct CellStyle {
  int fg = 7;
  int bg = 0;
  bool bold = false;
  bool blink = false;
  bool underline = false;
  bool reverse = false;
  bool invisible = false;  // the cell is drawn as a blank

  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// PC colour order (bit 0 blue, bit 2 red) to ANSI order (bit 0 red, bit 2
// blue): bits 0 and 2 swap, intensity (bit 3) stays.
constexpr int AnsiColor(uint8_t pc_color) {
  return ((pc_color & 1) << 2) | (pc_color & 2) | ((pc_color & 4) >> 2) | (pc_color & 8);
}

// The terminal style of a TextAttr. `monochrome`: the screen is in mode 7,
// where attributes mean normal, intense, underline, reverse or invisible.
// `blink_mode`: bit 7 blinks; otherwise it selects a bright background.
CellStyle StyleFor(uint8_t attr, bool monochrome, bool blink_mode, ColorDepth depth);

// How the terminal shows the PC's hardware cursor.
enum class CursorLook { kHidden, kNormal, kBlock };

// By the BIOS cursor shape word (start line high byte, end line low byte):
// start line bit 5 hides it; a cursor that starts in the upper half of the
// cell (such as an insert-mode cursor) is a block, a thin one an underline.
CursorLook CursorLookFor(uint16_t shape);

}  // namespace rore::host
