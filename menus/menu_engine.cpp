// The menu engine's entry point and its selection loop, for a list and a bar.
#include "menus/menu_engine.h"

#include <algorithm>
#include <utility>

#include "pc/bios_data_area.h"

namespace rore::menus {

namespace {

constexpr uint8_t kLockStates = 0xF0;  // Insert, Caps Lock, Num Lock, Scroll Lock
constexpr uint8_t kBlank = ' ';

bool IsListExitCode(uint8_t c) { return c == code::kCtrlS || c == code::kCtrlD; }

bool IsBarExitCode(uint8_t c) {
  return c == code::kCtrlE || c == code::kCtrlX || c == code::kCtrlR || c == code::kCtrlC ||
         c == code::kCtrlA || c == code::kCtrlZ;
}

}  // namespace

MenuEngine::MenuEngine(pc::Machine& pc, pc::Console& console, video::Video& video, MenuVars& vars)
    : pc_(pc), console_(console), video_(video), vars_(vars) {}

MenuEngine::~MenuEngine() { EndRun(); }

void MenuEngine::BeginRun(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  EndRun();
  run_ = MenuRun{};
  // Columns are clipped to the screen; rows are checked by the scans, so that
  // a rectangle off the screen finds no choice rather than another row's.
  run_.left = std::max<uint8_t>(left, 1);
  run_.right = std::min(right, video_.settings.ScreenCols);
  run_.top = top;
  run_.bottom = bottom;
  if (const auto block = pc_.heap().Allocate(kSavedCellsCapacity * 2)) run_.SavedCells = *block;
}

void MenuEngine::EndRun() {
  if (!run_.SavedCells.IsNil()) pc_.heap().Release(run_.SavedCells, kSavedCellsCapacity * 2);
  run_.SavedCells = pc::kNil;
  run_.saved_count = 0;
}

void MenuEngine::CallHook(const std::function<void()>& proc) {
  // A copy, so that a hook may replace itself while it runs.
  const std::function<void()> call = proc;
  if (call) call();
}

void MenuEngine::CallWithAttrKept(const std::function<void()>& proc) {
  const uint8_t attr = vars_.MenuAttr;
  CallHook(proc);
  vars_.MenuAttr = attr;
}

void MenuEngine::RunScreenMenu(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  if (!vars_.MenuPending) return;
  vars_.MenuExit = false;

  // A hook may show a screen with a menu of its own: that run gets its own
  // state, and this one carries on with its own afterwards.
  MenuRun outer = std::exchange(run_, MenuRun{});
  BeginRun(left, top, right, bottom);
  const pc::FarPtr flags = pc::bda::At(pc::bda::kKeyboardFlags);
  run_.lock_states = pc_.Peek(flags) & kLockStates;
  if (top == bottom) {
    RunMenuBar();
  } else {
    RunMenuList();
  }
  if (!video_.settings.EnhancedKbd) pc_.Poke(flags, run_.lock_states);
  EndRun();
  run_ = std::move(outer);
  vars_.MenuPending = false;
}

uint16_t MenuEngine::ListOrdinal(uint16_t row) const {
  uint16_t n = 0;
  for (uint16_t r = 1; r <= row; ++r) {
    if (ChoiceKey(r) != kNoChoice) ++n;
  }
  return n;
}

void MenuEngine::UpdateListStatus(uint16_t row) {
  vars_.MenuChoiceNumber = ListOrdinal(row);
  vars_.MenuChoiceKey = ChoiceKey(row);
  vars_.MenuChoiceText = ListChoiceText(row);
}

void MenuEngine::UpdateBarStatus(uint16_t choice) {
  vars_.MenuChoiceNumber = choice;
  vars_.MenuChoiceKey = ChoiceKey(choice);
  vars_.MenuChoiceText = BarChoiceText(choice);
}

void MenuEngine::ClearStatus() {
  vars_.MenuChoiceNumber = 0;
  vars_.MenuChoiceKey = kBlank;
  vars_.MenuChoiceText.clear();
}

uint16_t MenuEngine::FirstWithHotKey(uint8_t key) const {
  // Positions without a choice hold kNoChoice and never match.
  if (key == kNoChoice) return 0;
  for (size_t pos = 1; pos < run_.ChoiceKeys.size(); ++pos) {
    if (run_.ChoiceKeys[pos] == key) return static_cast<uint16_t>(pos);
  }
  return 0;
}

void MenuEngine::RunMenuList() {
  ClearStatus();
  vars_.MenuExit = false;

  const ListScan scan = ScanMenuList();
  if (scan.first == 0) return;
  const int top = std::max<int>(run_.top, 1);
  const int bottom = std::min<int>(run_.bottom, video_.settings.ScreenRows);

  uint16_t current = scan.first;
  if (vars_.MenuChoice > 0) {
    if (vars_.MenuChoice > scan.last) vars_.MenuChoice = static_cast<int16_t>(scan.last);
    int counted = 0;
    for (int r = 1;; ++r) {
      if (ChoiceKey(r) != kNoChoice && ++counted == vars_.MenuChoice) {
        current = r;
        break;
      }
      if (r >= scan.last) {
        current = scan.last;
        break;
      }
    }
  }

  // Down and Up step over rows without a choice and wrap past the rectangle.
  const auto step = [&](uint16_t from, bool down) -> uint16_t {
    int r = from;
    if (down) {
      do ++r;
      while (r <= bottom && ChoiceKey(r) == kNoChoice);
      return r > bottom ? scan.first : r;
    }
    do --r;
    while (r >= top && ChoiceKey(r) == kNoChoice);
    return r < top ? scan.last : r;
  };
  RunSelection({kListStyle, code::kDown, code::kUp, IsListExitCode, step,
                &MenuEngine::ToggleListHighlight, &MenuEngine::UpdateListStatus, true},
               current);
}

void MenuEngine::RunMenuBar() {
  const uint16_t n = ScanMenuBar();
  vars_.MenuExit = false;
  if (n == 0) return;

  const uint16_t current = vars_.MenuChoice > 0 ? std::min<int>(vars_.MenuChoice, n) : 1;
  const auto step = [n](uint16_t from, bool right) -> uint16_t {
    if (right) return from < n ? from + 1 : 1;
    return from > 1 ? from - 1 : n;
  };
  RunSelection({kBarStyle, code::kRight, code::kLeft, IsBarExitCode, step,
                &MenuEngine::ToggleBarHighlight, &MenuEngine::UpdateBarStatus, false},
               current);
}

// The selection loop of both kinds. A list calls its hooks only after keys
// that select nothing, hides the cursor after the first MenuStepProc, and
// ends when MenuStepProc alone sets MenuExit; a bar calls its hooks after
// every key but Esc, hides the cursor after each MenuHotKeyProc, and keeps
// MenuChoice when left with one of its exit codes.
void MenuEngine::RunSelection(const MenuShape& shape, uint16_t current) {
  const auto toggle = [&](uint16_t pos) { (this->*shape.toggle)(pos); };
  const auto update_status = [&](uint16_t pos) { (this->*shape.update_status)(pos); };

  HideCursor();
  toggle(current);
  update_status(current);
  if (vars_.MenuStepProc) {
    CallWithAttrKept(vars_.MenuStepProc);
    if (shape.list) HideCursor();
  }

  uint16_t selected = 0;
  do {
    const uint8_t key = ReadMenuKey(current, shape.key_style);
    run_.last_code = key;
    vars_.MenuKey = key;
    selected = 0;

    const bool moves = key == shape.forward || key == shape.back;
    if (moves) {
      toggle(current);
      current = shape.step(current, key == shape.forward);
      toggle(current);
    }
    const bool pointed = key == code::kPoint || key == code::kPick;
    if (pointed && run_.pointed != current) {
      toggle(current);
      current = run_.pointed;
      toggle(current);
    }

    if (run_.EnterPressed) {
      selected = current;
      vars_.MenuKey = code::kEnter;
    } else if (shape.leaves(key)) {
      selected = current;
    } else if (!moves && !pointed && !vars_.MenuHotKeyHit) {
      // The first choice with that hot letter.
      selected = FirstWithHotKey(key);
    }
    update_status(current);

    if (!run_.EscPressed && (selected == 0 || !shape.list)) {
      // MenuAttr is kept across both hooks: the hot key hook sees what the
      // step hook left in it.
      const uint8_t attr = vars_.MenuAttr;
      CallHook(vars_.MenuStepProc);
      if (vars_.MenuHotKeyHit && vars_.MenuHotKeyProc) {
        CallHook(vars_.MenuHotKeyProc);
        if (!shape.list) HideCursor();
        if (vars_.MenuExit) selected = current;
      }
      vars_.MenuAttr = attr;
    }
  } while (selected == 0 && !run_.EscPressed && !(shape.list && vars_.MenuExit));

  if (run_.EscPressed) selected = 0;
  run_.selected = selected;
  run_.current = current;
  toggle(current);

  // Esc, and an exit requested by a hook without a selection, end the menu
  // with nothing chosen.
  if (selected == 0) {
    ClearStatus();
  } else if (!shape.list && shape.leaves(run_.last_code)) {
    vars_.MenuKey = run_.last_code;
    toggle(selected);
  } else {
    toggle(selected);
    update_status(selected);
    vars_.MenuChoice = static_cast<int16_t>(vars_.MenuChoiceNumber);
    CallWithAttrKept(vars_.MenuStepProc);
  }
  RestoreCursor();
}

}  // namespace rore::menus
