#pragma once
#include <cstdint>
#include <functional>
#include <span>

#include "menus/menu_vars.h"
#include "screens/sqz_format.h"
#include "screens/sqz_state.h"
#include "screens/sqz_stream.h"
#include "video/text_rows.h"
#include "video/video.h"

namespace rore::screens {

// The SQZ renderer: draws type-4 and type-3 screens straight into video
// memory through the toolkit's cell primitives, with the text rows, shadow,
// border and blink they ask for, and hands a screen's menu to the menu engine.
//
// Malformed data is drawn clipped or not at all: nothing is read past the end
// of the screen's bytes, and no cell is written outside the window's
// rectangle on the screen (columns 1 to ScreenCols, rows 1 to 66) or past a
// full screen's cell count.
class SqzRenderer {
 public:
  // The menu engine's entry for a screen's menu rectangle (left, top, right,
  // bottom). Empty: a screen's menu is left pending and nothing runs.
  using MenuRunner = std::function<void(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom)>;

  SqzRenderer(video::Video& video, video::TextRows& rows, menus::MenuVars& menu_vars);

  // Draws one screen; `screen` is its bytes, from the signature to the end of
  // the data it may use. Silent on data it cannot draw.
  void ShowSqzScreen(std::span<const uint8_t> screen);

  // Window shadows on for every later screen.
  void ShadowOn() { state_.Shadows = true; }

  // Attribute 08h on the cells two columns right of and one row below the
  // window (x1, y1)-(x2, y2), within the 80 x 25 screen.
  void DrawShadow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);

  // ScreenKind and RowOffset of the last screen drawn, and the shadow switch.
  const SqzState& State() const { return state_; }

  MenuRunner RunScreenMenu;

 private:
  // Step 6 for a window and for a full screen; both return the bytes of the
  // stream they consumed.
  size_t DecodeWindow(const SqzHeader& h, std::span<const uint8_t> stream);
  size_t DecodeFullScreen(const SqzHeader& h, std::span<const uint8_t> stream);
  // Writes `count` cells of `code`, starting with cell `skip`, at `dst`.
  void WriteCells(const SqzReader& reader, const SqzCode& code, uint16_t skip, uint16_t count,
                  pc::FarPtr dst);

  video::Video& video_;
  video::TextRows& rows_;
  menus::MenuVars& menu_vars_;
  SqzState state_;
};

}  // namespace rore::screens
