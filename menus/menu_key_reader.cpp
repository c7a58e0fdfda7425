// The menu key reader and the cursor hiding of a menu run.
#include "pc/bios_data_area.h"
#include "pc/key_codes.h"
#include "pc/bios_services.h"
#include "pc/registers.h"
#include "menus/menu_engine.h"
#include "video/up_case_char.h"

#include <algorithm>
#include <optional>

namespace rore::menus {

namespace {

constexpr uint8_t kMonoMode = 7;
constexpr uint16_t kColorUnderline = 0x0607;
constexpr uint16_t kMonoUnderline = 0x0C0D;
constexpr uint32_t kTicksPerSecond = 18;

constexpr uint8_t kTab = 9;
constexpr uint8_t kSpace = 32;

// What an extended key means in each style; `x` when nothing.
uint8_t MapExtendedKey(uint8_t scan, bool list, const MenuVars& v) {
  using pc::key::ScanCode;
  auto bar_exit = [&](uint8_t c) { return v.MenuBarExit ? c : code::kNothing; };
  auto side_exit = [&](uint8_t c) { return v.MenuSideExit ? c : code::kNothing; };
  if (scan == ScanCode(pc::key::kUp)) return list ? code::kUp : bar_exit(code::kCtrlE);
  if (scan == ScanCode(pc::key::kDown)) return list ? code::kDown : bar_exit(code::kCtrlX);
  if (scan == ScanCode(pc::key::kLeft)) return list ? side_exit(code::kCtrlS) : code::kLeft;
  if (scan == ScanCode(pc::key::kRight)) return list ? side_exit(code::kCtrlD) : code::kRight;
  if (scan == ScanCode(pc::key::kShiftTab)) return list ? code::kUp : code::kLeft;
  if (list) return code::kNothing;
  if (scan == ScanCode(pc::key::kPgUp)) return bar_exit(code::kCtrlR);
  if (scan == ScanCode(pc::key::kPgDn)) return bar_exit(code::kCtrlC);
  if (scan == ScanCode(pc::key::kHome)) return bar_exit(code::kCtrlA);
  if (scan == ScanCode(pc::key::kEnd)) return bar_exit(code::kCtrlZ);
  return code::kNothing;
}

}  // namespace

uint32_t MenuEngine::Ticks() {
  pc_.SyncTicks();
  return pc_.PeekDword(pc::bda::At(pc::bda::kTimerTicks));
}

uint8_t MenuEngine::ReadMenuKey(uint16_t current, char style) {
  const bool list = style == kListStyle;
  uint8_t result = code::kNothing;

  const bool timed = vars_.MenuTimeout > 0;
  uint32_t start = 0;
  uint32_t deadline = 0;
  if (timed) {
    start = Ticks();
    deadline = start + uint32_t{vars_.MenuTimeout} * kTicksPerSecond;
  }

  // Each pass that finds no key hands control to the host (KeyPressed), so
  // the wait does not spin.
  bool time_up = false;
  bool key_waiting = false;
  while (!time_up && !key_waiting) {
    if (vars_.MenuIdleProc) CallWithAttrKept(vars_.MenuIdleProc);
    if (!video_.settings.EnhancedKbd) {
      // Keypad arrows move the highlight on keyboards without cursor keys.
      const pc::FarPtr flags = pc::bda::At(pc::bda::kKeyboardFlags);
      pc_.Poke(flags, pc_.Peek(flags) & ~pc::bda::kNumLockBit);
    }
    if (timed) {
      uint32_t now = Ticks();
      if (now < start) now += pc::bda::kTicksPerDay;  // the count passed midnight
      time_up = now > deadline;
    }
    key_waiting = console_.KeyPressed();
    if (!key_waiting && mouse_ != nullptr) {
      if (const std::optional<pc::PointerEvent> event = mouse_->ReadPointer()) {
        const uint8_t pointed = PointerCode(*event, list);
        if (pointed != code::kNothing) return pointed;
      }
    }
  }

  // A timeout reads as Esc; a key that also waits stays unread.
  const uint8_t ch = time_up ? code::kEsc : console_.ReadKey();
  vars_.MenuHotKeyHit = false;
  run_.EnterPressed = false;
  run_.EscPressed = false;

  if (!time_up && ch == 0) {
    const uint8_t scan = console_.ReadKey();
    result = MapExtendedKey(scan, list, vars_);
    if (vars_.MenuHotKeys.find(static_cast<char>(scan)) != std::string::npos) {
      vars_.MenuHotKeyHit = true;
      result = scan;
    }
    return result;
  }

  switch (ch) {
    case code::kEnter:
      run_.EnterPressed = true;
      result = ChoiceKey(current);
      break;
    case code::kEsc:
      if (vars_.MenuEscAllowed) {
        run_.EscPressed = true;
        result = code::kEsc;
      }
      break;
    case kSpace:
    case kTab:
      result = list ? code::kDown : code::kRight;
      break;
    case 254:
    case 255:
      // The codes of clicks (code::kPick, code::kPoint): typed, they point
      // at nothing, so they mean nothing.
      break;
    default:
      result = video::UpCaseChar(ch);
      break;
  }
  return result;
}

uint16_t MenuEngine::ChoiceAt(uint8_t column, uint8_t row, bool list) const {
  if (list) {
    const int top = std::max<int>(run_.top, 1);
    const int bottom = std::min<int>(run_.bottom, video_.settings.ScreenRows);
    if (row < top || row > bottom || column < run_.left || column > run_.right) return 0;
    return ChoiceKey(row) != kNoChoice ? row : 0;
  }
  if (row != run_.top) return 0;
  for (uint16_t choice = 1; choice <= kMaxBarChoices; ++choice) {
    const BarChoice& c = run_.bar[choice];
    if (c.start == 0) break;
    // The label and the column on each side of it, as its highlight shows.
    if (column + 1 >= c.start && column <= c.end + 1 && column >= run_.left && column <= run_.right) return choice;
  }
  return 0;
}

uint8_t MenuEngine::PointerCode(const pc::PointerEvent& event, bool list) {
  using Kind = pc::PointerEvent::Kind;
  switch (event.kind) {
    case Kind::kWheelUp: return list ? code::kUp : code::kLeft;
    case Kind::kWheelDown: return list ? code::kDown : code::kRight;
    case Kind::kRightClick: return code::kNothing;
    case Kind::kLeftClick: break;
  }
  const uint16_t choice = ChoiceAt(event.column, event.row, list);
  if (choice == 0) return code::kNothing;
  vars_.MenuHotKeyHit = false;
  run_.EscPressed = false;
  run_.EnterPressed = event.double_click;
  run_.pointed = choice;
  return event.double_click ? code::kPick : code::kPoint;
}

void MenuEngine::HideCursor() {
  // Only a visible cursor is worth keeping: hiding twice must not lose the
  // shape that RestoreCursor puts back.
  const uint16_t shape = pc_.PeekWord(pc::bda::At(pc::bda::kCursorShape));
  if (shape != kHiddenCursor) video_.settings.StartCursor = shape;
  pc::Registers regs;
  regs.set_ah(pc::bios::video::kSetCursorShape);
  regs.cx = kHiddenCursor;
  pc_.Intr(pc::bios::kVideoInt, regs);
}

void MenuEngine::RestoreCursor() {
  uint16_t shape = video_.settings.StartCursor;
  if (shape == kColorUnderline && video_.GetVideoMode() == kMonoMode) shape = kMonoUnderline;
  pc::Registers regs;
  regs.set_ah(pc::bios::video::kSetCursorShape);
  regs.cx = shape;
  pc_.Intr(pc::bios::kVideoInt, regs);
}

}  // namespace rore::menus
