#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "hosts/web/web_screen.h"
#include "pc/bios_data_area.h"
#include "pc/key_places.h"
#include "pc/mouse.h"

// The page's side (page.js, RoreroviPage), called from the wasm module.
// clang-format off
EM_JS(int, rore_page_take_event, (int* values, char* code, int code_size), {
  var e = RoreroviPage.takeEvent();
  if (!e) return 0;
  HEAP32[values >> 2] = e.a | 0;
  HEAP32[(values >> 2) + 1] = e.b | 0;
  HEAP32[(values >> 2) + 2] = e.c | 0;
  stringToUTF8(e.code || "", code, code_size);
  return e.kind;
});
EM_JS(void, rore_page_draw, (const uint8_t* rgba, int width, int height), {
  RoreroviPage.draw(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, rore_page_text, (const char* text), {
  RoreroviPage.showText(UTF8ToString(text));
});
EM_JS(void, rore_page_tone, (int hz), {
  RoreroviPage.tone(hz);
});
// clang-format on

namespace rore::host {
namespace {

constexpr uint64_t kForever = UINT64_MAX;
constexpr size_t kMaxQueuedKeys = 64;
// The longest the program may run without the browser getting a turn.
constexpr double kMaxBusyMs = 50;
// A display frame at 60 Hz.
constexpr double kFrameMs = 1000.0 / 60;

// What RoreroviPage.takeEvent gives.
enum class PageEvent { kNone = 0, kKeyDown, kKeyUp, kPointerMove, kPress, kRelease, kWheel, kRestart };
constexpr int kShiftBit = 1, kCtrlBit = 2, kAltBit = 4, kCapsBit = 8;

pc::key::KeyState TakeShiftState(pc::Machine& pc, int mods) {
  const pc::key::KeyState state{(mods & kShiftBit) != 0, (mods & kCtrlBit) != 0, (mods & kAltBit) != 0,
                                (mods & kCapsBit) != 0, pc.keyboard().NumLock()};
  const pc::FarPtr flags_at = pc::bda::At(pc::bda::kKeyboardFlags);
  pc.Poke(flags_at, pc::key::ShiftFlags(pc.Peek(flags_at), state));
  return state;
}

pc::MouseButton ButtonOf(int button) {
  // DOM buttons: 0 main, 1 middle (the wheel), 2 secondary.
  return button == 2 ? pc::MouseButton::kRight : button == 1 ? pc::MouseButton::kMiddle : pc::MouseButton::kLeft;
}

}  // namespace

WebHost::WebHost(FontSet fonts)
    : fonts_(std::move(fonts)), start_ms_(emscripten_get_now()), last_sleep_ms_(start_ms_) {}

uint64_t WebHost::Now() const { return static_cast<uint64_t>(emscripten_get_now() - start_ms_); }

void WebHost::Speaker(uint32_t hz) { rore_page_tone(static_cast<int>(hz)); }

void WebHost::TakeEvents(pc::Machine* pc) {
  std::array<int, 3> v{};
  std::array<char, 64> code{};
  // With the queue full the page keeps its events until the PC has read
  // some keys: none is dropped.
  while (keys_.size() < kMaxQueuedKeys) {
    const auto kind = static_cast<PageEvent>(rore_page_take_event(v.data(), code.data(), code.size()));
    if (kind == PageEvent::kNone) return;
    if (kind == PageEvent::kRestart) {
      restart_requested_ = true;
      continue;
    }
    if (pc == nullptr || restart_requested_) continue;  // no PC to type on, or it is closing
    switch (kind) {
      case PageEvent::kKeyDown: {
        const std::string_view name = code.data();
        if (name == "NumLock") {
          pc->keyboard().SetNumLock(!pc->keyboard().NumLock());
          break;
        }
        const pc::key::KeyState state = TakeShiftState(*pc, v[0]);
        if (const auto key = pc::key::KeyCodeAtCode(name, state)) keys_.push_back(*key);
        break;
      }
      case PageEvent::kKeyUp:
        TakeShiftState(*pc, v[0]);
        break;
      case PageEvent::kPointerMove:
      case PageEvent::kPress:
      case PageEvent::kRelease: {
        const int x = kind == PageEvent::kPointerMove ? v[0] : v[1];
        const int y = kind == PageEvent::kPointerMove ? v[1] : v[2];
        const auto cell = CellAt(picture_, adapter_, rows_, x, y);
        if (cell) pc->mouse().MoveToCell(cell->column, cell->row);
        // A press counts over a cell only; a release anywhere, so that no
        // button stays down.
        if (kind == PageEvent::kPress && cell) pc->mouse().Press(ButtonOf(v[0]));
        if (kind == PageEvent::kRelease) pc->mouse().Release(ButtonOf(v[0]));
        mouse_fed_ = true;
        break;
      }
      case PageEvent::kWheel:
        pc->mouse().Wheel(v[0]);
        mouse_fed_ = true;
        break;
      default:
        break;
    }
  }
}

bool WebHost::FeedKeys(pc::Machine& pc) {
  bool fed = false;
  while (!keys_.empty() && pc.keyboard().Press(keys_.front())) {
    keys_.pop_front();
    fed = true;
  }
  return fed;
}

void WebHost::Present(pc::Machine& pc) {
  const pc::TextScreen screen = pc.ActiveScreen();
  const pc::Adapter adapter = pc.profile().adapter;
  const BlinkPhase phase = PhaseAt(adapter, Now());
  const pc::Mouse& mouse = pc.mouse();
  // Everything the picture is drawn from: the cells, and these.
  const std::vector<int> state{static_cast<int>(adapter), screen.rows, screen.monochrome, screen.blink,
                               screen.border, screen.cursor, screen.cursor_shape, phase.text_on,
                               phase.cursor_on, mouse.PointerShown(), mouse.column(), mouse.row()};
  const size_t bytes = size_t{screen.rows} * screen.columns * 2;
  std::vector<uint8_t> cells(bytes);
  for (size_t i = 0; i < bytes; ++i) cells[i] = pc.Peek(screen.base + static_cast<uint16_t>(i));
  presented_ms_ = emscripten_get_now();
  if (cells == shown_cells_ && state == shown_state_) return;
  shown_cells_ = std::move(cells);
  shown_state_ = state;

  const Frame frame = RenderScreen(pc, fonts_, phase, Phosphor::kGreen);
  adapter_ = adapter;
  rows_ = screen.rows;
  picture_ = PictureFor(frame.width, frame.height, adapter, false);
  const std::vector<uint8_t> rgba = RgbaPicture(frame, picture_);
  rore_page_draw(rgba.data(), picture_.width, picture_.height);

  std::string text = ScreenText(pc);
  if (text != shown_text_) {
    shown_text_ = std::move(text);
    rore_page_text(shown_text_.c_str());
  }
}

void WebHost::Yield() {
  if (emscripten_get_now() - last_sleep_ms_ < kMaxBusyMs) return;
  emscripten_sleep(0);
  last_sleep_ms_ = emscripten_get_now();
}

void WebHost::Wait(pc::Machine& pc, pc::WaitKind kind, uint32_t ms) {
  if (kind == pc::WaitKind::kDiskWrite) {  // only show the screen as it stands
    Present(pc);
    return;
  }
  const bool wants_key = kind != pc::WaitKind::kDelay;
  const uint64_t deadline = kind == pc::WaitKind::kKeyRead ? kForever : Now() + ms;
  for (;;) {
    TakeEvents(&pc);
    // A new run was asked for: the program is told once, at a wait for a
    // key, as it is of a closed window; the keys typed for this run are
    // dropped.
    if (restart_requested_ && pc::TakesKeys(kind) && !close_delivered_) {
      close_delivered_ = true;
      keys_.clear();
      throw pc::CloseRequested();
    }
    const bool keys_fed = FeedKeys(pc);
    // A click or a wheel step wakes a program that waits for a key: it
    // reads the mouse before it waits again.
    const bool fed = std::exchange(mouse_fed_, false) || keys_fed;
    // Typed keys go straight back to the program: while it works through
    // them the canvas is drawn at most once a frame.
    if ((fed && wants_key) || (kind == pc::WaitKind::kKeyRead && !pc.keyboard().BufferEmpty())) {
      if (emscripten_get_now() - presented_ms_ >= kFrameMs) Present(pc);
      break;
    }
    Present(pc);
    const uint64_t now = Now();
    if (now >= deadline) break;
    emscripten_sleep(static_cast<unsigned>(std::min<uint64_t>(deadline - now, kPollMs)));
    last_sleep_ms_ = emscripten_get_now();
  }
  Yield();
}

void WebHost::AwaitRestart() {
  while (!restart_requested_) {
    TakeEvents(nullptr);
    if (!restart_requested_) emscripten_sleep(kPollMs * 4);
  }
}

void WebHost::BeginRun() {
  restart_requested_ = false;
  close_delivered_ = false;
  keys_.clear();
  shown_cells_.clear();
  shown_state_.clear();
  shown_text_.clear();
}

}  // namespace rore::host
