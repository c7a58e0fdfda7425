#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "pc/bios_services.h"
#include "pc/registers.h"

namespace rore::pc {

enum class MouseButton : uint8_t { kLeft = 0, kRight = 1, kMiddle = 2 };

// The mouse and its driver's INT 33h services, as a DOS program met them in
// a text mode: the pointer moves over a virtual screen of 8x8 dots a cell
// (640x200 for 80x25), buttons are counted as they are pressed and released,
// and the wheel (the wheel extension of later drivers) counts its steps.
// A host feeds it (Move, Press, Release, Wheel); the program reads it
// through Service, as it would call INT 33h.
class Mouse {
 public:
  static constexpr int kDotsPerCell = 8;
  // The driver's default text pointer: the cell under it keeps its character
  // (screen mask FFFFh) and has its attribute XOR 77h (cursor mask 7700h),
  // its colours turned over.
  static constexpr uint8_t kTextPointerXor = 0x77;

  explicit Mouse(bool installed) : installed_(installed) { Reset(); }

  // The host's side. Cells are 0-based (column, row).
  void MoveToCell(int column, int row);
  void Press(MouseButton button);
  void Release(MouseButton button);
  void Wheel(int steps);  // below 0: away from the user (up)

  bool installed() const { return installed_; }
  // The pointer shows when the show count has come up to 0 (reset leaves it at -1).
  bool PointerShown() const { return installed_ && show_count_ >= 0; }
  int column() const { return x_ / kDotsPerCell; }
  int row() const { return y_ / kDotsPerCell; }
  // Something happened that the program has not asked about yet.
  bool HasNews() const { return news_; }

  // INT 33h. Returns the call when the driver does not answer it (or is not
  // installed, when a program finds AX unchanged by the reset).
  std::optional<bios::UnknownCall> Service(Registers& regs);

 private:
  struct ButtonLog {
    uint16_t presses = 0, releases = 0;
    uint16_t press_x = 0, press_y = 0, release_x = 0, release_y = 0;
  };

  void Reset();
  void MoveTo(int x, int y);
  uint16_t ButtonBits() const { return buttons_; }

  bool installed_;
  int x_ = 0, y_ = 0;
  int min_x_ = 0, max_x_ = 0, min_y_ = 0, max_y_ = 0;
  int mickeys_x_ = 0, mickeys_y_ = 0;
  int show_count_ = -1;
  uint16_t buttons_ = 0;
  int wheel_ = 0;
  std::array<ButtonLog, 3> log_{};
  bool news_ = false;
};

}  // namespace rore::pc
