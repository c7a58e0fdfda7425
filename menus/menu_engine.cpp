// The menu engine's entry point and its two selection loops.
#include "menus/menu_engine.h"

#include <algorithm>
#include <utility>

#include "pc/bios_data_area.h"

namespace rore::menus {

namespace {

constexpr uint8_t kLockStates = 0xF0;  // Insert, Caps Lock, Num Lock, Scroll Lock
constexpr uint8_t kBlank = ' ';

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

void MenuEngine::RunMenuList() {
  vars_.MenuChoiceNumber = 0;
  vars_.MenuChoiceKey = kBlank;
  vars_.MenuChoiceText.clear();
  vars_.MenuExit = false;

  const ListScan scan = ScanMenuList();
  if (scan.first == 0) return;
  const int top = std::max<int>(run_.top, 1);
  const int bottom = std::min<int>(run_.bottom, video_.settings.ScreenRows);

  int current = scan.first;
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

  HideCursor();
  ToggleListHighlight(current);
  UpdateListStatus(current);
  if (vars_.MenuStepProc) {
    CallWithAttrKept(vars_.MenuStepProc);
    HideCursor();
  }

  int selected = 0;
  do {
    const uint8_t key = ReadMenuKey(current, kListStyle);
    run_.last_code = key;
    vars_.MenuKey = key;
    selected = 0;

    if (key == code::kDown) {
      ToggleListHighlight(current);
      do ++current;
      while (current <= bottom && ChoiceKey(current) == kNoChoice);
      if (current > bottom) current = scan.first;
      ToggleListHighlight(current);
    } else if (key == code::kUp) {
      ToggleListHighlight(current);
      do --current;
      while (current >= top && ChoiceKey(current) == kNoChoice);
      if (current < top) current = scan.last;
      ToggleListHighlight(current);
    }

    if (run_.EnterPressed) {
      selected = current;
      vars_.MenuKey = code::kEnter;
    } else if (key == code::kCtrlS || key == code::kCtrlD) {
      selected = current;
    } else if (key == code::kUp || key == code::kDown) {
      // moved, nothing selected
    } else if (!vars_.MenuHotKeyHit && key != kNoChoice) {
      // The topmost choice with that hot letter; rows without a choice never match.
      for (int r = 1; r < static_cast<int>(run_.ChoiceKeys.size()); ++r) {
        if (run_.ChoiceKeys[r] == key) {
          selected = r;
          break;
        }
      }
    }
    UpdateListStatus(current);

    if (selected == 0 && !run_.EscPressed) {
      // MenuAttr is kept across both hooks: the hot key hook sees what the
      // step hook left in it.
      const uint8_t attr = vars_.MenuAttr;
      CallHook(vars_.MenuStepProc);
      if (vars_.MenuHotKeyHit && vars_.MenuHotKeyProc) {
        CallHook(vars_.MenuHotKeyProc);
        if (vars_.MenuExit) selected = current;
      }
      vars_.MenuAttr = attr;
    }
  } while (selected == 0 && !run_.EscPressed && !vars_.MenuExit);

  if (run_.EscPressed) selected = 0;
  run_.selected = selected;
  run_.current = current;
  ToggleListHighlight(current);

  // Esc, and an exit requested by a hook without a selection, end the menu
  // with nothing chosen.
  if (selected == 0) {
    vars_.MenuChoiceNumber = 0;
    vars_.MenuChoiceKey = kBlank;
    vars_.MenuChoiceText.clear();
  } else {
    ToggleListHighlight(selected);
    UpdateListStatus(selected);
    vars_.MenuChoice = static_cast<int16_t>(vars_.MenuChoiceNumber);
    CallWithAttrKept(vars_.MenuStepProc);
  }
  RestoreCursor();
}

void MenuEngine::RunMenuBar() {
  const uint16_t n = ScanMenuBar();
  vars_.MenuExit = false;
  if (n == 0) return;

  int current = vars_.MenuChoice > 0 ? std::min<int>(vars_.MenuChoice, n) : 1;
  HideCursor();
  ToggleBarHighlight(current);
  UpdateBarStatus(current);
  CallWithAttrKept(vars_.MenuStepProc);

  int selected = 0;
  do {
    const uint8_t key = ReadMenuKey(current, kBarStyle);
    run_.last_code = key;
    vars_.MenuKey = key;
    selected = 0;

    if (key == code::kRight) {
      ToggleBarHighlight(current);
      current = current < n ? current + 1 : 1;
      ToggleBarHighlight(current);
    } else if (key == code::kLeft) {
      ToggleBarHighlight(current);
      current = current > 1 ? current - 1 : n;
      ToggleBarHighlight(current);
    }

    if (run_.EnterPressed) {
      selected = current;
      vars_.MenuKey = code::kEnter;
    } else if (IsBarExitCode(key)) {
      selected = current;
    } else if (!vars_.MenuHotKeyHit) {
      for (int k = 1; k <= n; ++k) {
        if (run_.ChoiceKeys[k] == key) {
          selected = k;
          break;
        }
      }
    }
    UpdateBarStatus(current);

    if (!run_.EscPressed) {
      const uint8_t attr = vars_.MenuAttr;
      CallHook(vars_.MenuStepProc);
      if (vars_.MenuHotKeyHit && vars_.MenuHotKeyProc) {
        CallHook(vars_.MenuHotKeyProc);
        HideCursor();
        if (vars_.MenuExit) selected = current;
      }
      vars_.MenuAttr = attr;
    }
  } while (selected == 0 && !run_.EscPressed);

  if (run_.EscPressed) selected = 0;
  run_.selected = selected;
  run_.current = current;
  ToggleBarHighlight(current);

  if (selected == 0) {
    vars_.MenuChoiceNumber = 0;
    vars_.MenuChoiceKey = kBlank;
    vars_.MenuChoiceText.clear();
  } else if (IsBarExitCode(run_.last_code)) {
    vars_.MenuKey = run_.last_code;
    ToggleBarHighlight(selected);
  } else {
    ToggleBarHighlight(selected);
    UpdateBarStatus(selected);
    vars_.MenuChoice = static_cast<int16_t>(selected);
    CallWithAttrKept(vars_.MenuStepProc);
  }
  RestoreCursor();
}

}  // namespace rore::menus
