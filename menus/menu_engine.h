#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "menus/menu_vars.h"
#include "pc/console.h"
#include "pc/far_ptr.h"
#include "pc/machine.h"
#include "pc/mouse_reader.h"
#include "video/video.h"

namespace rore::menus {

// The style argument of ReadMenuKey: a vertical list; anything else is a bar.
inline constexpr char kListStyle = 'V';
inline constexpr char kBarStyle = 'H';

// The codes ReadMenuKey returns, besides hot letters (upper-cased typed
// characters) and the scan codes of extended hot keys.
namespace code {
inline constexpr uint8_t kNothing = 'x';  // matches nothing and ends nothing
inline constexpr uint8_t kUp = 'u';
inline constexpr uint8_t kDown = 'd';
inline constexpr uint8_t kLeft = 'l';
inline constexpr uint8_t kRight = 'r';
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEsc = 27;
// Leave a list with the highlighted choice (Left, Right).
inline constexpr uint8_t kCtrlS = 19;
inline constexpr uint8_t kCtrlD = 4;
// Leave a bar with the highlighted choice (Up, Down, PgUp, PgDn, Home, End).
inline constexpr uint8_t kCtrlE = 5;
inline constexpr uint8_t kCtrlX = 24;
inline constexpr uint8_t kCtrlR = 18;
inline constexpr uint8_t kCtrlC = 3;
inline constexpr uint8_t kCtrlA = 1;
inline constexpr uint8_t kCtrlZ = 26;
// A click: move the highlight to MenuRun::pointed (kPoint), or move there and
// select it as Enter would (kPick, a double click). Typed characters 254 and
// 255 never give these.
inline constexpr uint8_t kPick = 254;
inline constexpr uint8_t kPoint = 255;
}  // namespace code

// A ChoiceKeys entry for a position that holds no choice.
inline constexpr uint8_t kNoChoice = 1;
inline constexpr int kMaxBarChoices = 24;
inline constexpr int kSavedCellsCapacity = 80;
// The cursor shape word with no cursor (start line bit 5 set).
inline constexpr uint16_t kHiddenCursor = 0x2020;

// One choice of a bar: its label's columns and hot letter.
struct BarChoice {
  uint16_t start = 0;
  uint16_t end = 0;
  uint8_t hot = kNoChoice;
};

// The state of one menu run, shared by the selection loop, the key reader
// and the operations on the screen's choices.
struct MenuRun {
  uint8_t left = 1, top = 1, right = 1, bottom = 1;
  // Hot letters by position (1-based; index 0 unused): the screen row for a
  // list, the choice number for a bar. kNoChoice where there is none.
  std::vector<uint8_t> ChoiceKeys;
  std::array<BarChoice, kMaxBarChoices + 1> bar{};  // entries 1..24
  uint8_t lock_states = 0;  // upper four bits of the keyboard status byte at the start
  bool EnterPressed = false;
  bool EscPressed = false;
  bool paint_next = true;  // the highlight phase: the next toggle paints
  // SavedCells: a block of kSavedCellsCapacity cells on the PC's heap, held
  // for the run (nil when the heap had no room: then `spare` holds them), and
  // where on the screen its saved cells came from.
  pc::FarPtr SavedCells;
  std::array<uint16_t, kSavedCellsCapacity> spare{};
  pc::FarPtr saved_from;
  uint16_t saved_count = 0;
  uint16_t current = 0;
  uint16_t selected = 0;
  uint8_t last_code = 0;
  uint16_t pointed = 0;  // the position a click chose (code::kPoint, code::kPick)
};

// The toolkit's menu engine: it finds a menu's choices on the drawn screen,
// lets the user pick one with the keys and leaves the outcome in MenuVars.
class MenuEngine {
 public:
  MenuEngine(pc::Machine& pc, pc::Console& console, video::Video& video, MenuVars& vars);
  ~MenuEngine();
  MenuEngine(const MenuEngine&) = delete;
  MenuEngine& operator=(const MenuEngine&) = delete;

  // Entry point for the screen renderer: runs the menu of the rectangle (a
  // bar when one row high, a list otherwise) while MenuPending holds.
  void RunScreenMenu(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);

  // The mouse whose clicks choose: a click on a choice highlights it, a
  // double click selects it; the wheel moves the highlight. Without one,
  // only keys choose.
  void AttachMouse(pc::MouseReader& mouse) { mouse_ = &mouse; }

  // Waits for a key (or a click) and turns it into a menu code (see `code`).
  uint8_t ReadMenuKey(uint16_t current, char style);
  void HideCursor();
  void RestoreCursor();

  // The run in progress. BeginRun sets the rectangle (columns clipped to the
  // screen) and takes the SavedCells block from the heap; EndRun gives it back.
  void BeginRun(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
  void EndRun();
  MenuRun& run() { return run_; }
  const MenuRun& run() const { return run_; }

  // The choices on the screen, over the run's rectangle.
  struct ListScan {
    uint16_t first = 0;  // 0: no choice
    uint16_t last = 0;
  };
  ListScan ScanMenuList();
  std::string ListChoiceText(uint16_t row);
  void ToggleListHighlight(uint16_t row);
  uint16_t ScanMenuBar();
  std::string BarChoiceText(uint16_t choice);
  void ToggleBarHighlight(uint16_t choice);

 private:
  void RunMenuList();
  void RunMenuBar();
  // What sets a list and a bar apart in the one selection loop.
  struct MenuShape {
    char key_style;                 // ReadMenuKey's style
    uint8_t forward, back;          // the codes that move the highlight
    bool (*leaves)(uint8_t code);   // codes that leave with the current choice
    std::function<uint16_t(uint16_t from, bool forward)> step;  // the next choice, wrapping
    void (MenuEngine::*toggle)(uint16_t pos);
    void (MenuEngine::*update_status)(uint16_t pos);
    bool list;
  };
  void RunSelection(const MenuShape& shape, uint16_t current);
  uint16_t FirstWithHotKey(uint8_t key) const;
  void ClearStatus();

  uint8_t ChoiceKey(uint16_t pos) const;
  void UpdateListStatus(uint16_t row);
  void UpdateBarStatus(uint16_t choice);
  uint16_t ListOrdinal(uint16_t row) const;
  static void CallHook(const std::function<void()>& proc);
  // Calls the hook with MenuAttr saved before and restored after it.
  void CallWithAttrKept(const std::function<void()>& proc);

  // Screen cells by linear index from VideoBase (row-major, 0-based);
  // indexes outside the screen read as a blank.
  int32_t CellIndex(int32_t col, int32_t row) const;
  int32_t ScreenCells() const;
  uint16_t CellAt(int32_t index) const;
  pc::FarPtr CellPtr(int32_t index) const;
  uint8_t HighlightAttr(int32_t source_index) const;
  void SaveCells(int32_t from_index, uint16_t count);
  void RestoreSavedCells();
  uint32_t Ticks();
  // The menu code of a click or wheel step; code::kNothing when it lands on
  // no choice.
  uint8_t PointerCode(const pc::PointerEvent& event, bool list);
  // The choice position under a cell (1-based), 0 for none.
  uint16_t ChoiceAt(uint8_t column, uint8_t row, bool list) const;

  pc::Machine& pc_;
  pc::Console& console_;
  video::Video& video_;
  MenuVars& vars_;
  MenuRun run_;
  pc::MouseReader* mouse_ = nullptr;
};

}  // namespace rore::menus
