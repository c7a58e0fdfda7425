#include "hosts/window/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "hosts/window/png_writer.h"
#include "hosts/window/quiet_stderr.h"
#include "pc/bios_data_area.h"
#include "pc/key_codes.h"
#include "pc/key_places.h"

namespace rore::host {
namespace {

constexpr uint64_t kForever = UINT64_MAX;
// The first window is this many times the PC's picture, when the display
// has room for it.
constexpr int kStartScale = 2;
constexpr size_t kMaxQueuedKeys = 64;
// The 25-row text screen that sizes the first window.
constexpr int kStartRows = 25;

// The shift and lock keys held with `event`, into the BIOS shift flags too.
pc::key::KeyState TakeShiftState(pc::Machine& pc, const SDL_Event& event) {
  const Uint16 mod = event.key.keysym.mod;
  const pc::key::KeyState state{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0,
                       (mod & KMOD_CAPS) != 0, pc.keyboard().NumLock()};
  const pc::FarPtr flags_at = pc::bda::At(pc::bda::kKeyboardFlags);
  pc.Poke(flags_at, pc::key::ShiftFlags(pc.Peek(flags_at), state));
  return state;
}

}  // namespace

std::unique_ptr<WindowHost> WindowHost::Open(const WindowOptions& options, pc::Adapter adapter,
                                             std::string& error) {
  std::optional<FontSet> fonts = LoadConsoleFonts(options.font_dir, error);
  if (!fonts) return nullptr;
  std::unique_ptr<WindowHost> host(new WindowHost(options, std::move(*fonts)));
  if (!host->Start(adapter, error)) return nullptr;
  return host;
}

WindowHost::WindowHost(const WindowOptions& options, FontSet fonts)
    : options_(options), fonts_(std::move(fonts)), screenshot_pending_(options.screenshot_at_start) {}

WindowHost::~WindowHost() { Close(); }

bool WindowHost::Start(pc::Adapter adapter, std::string& error) {
  // The picture is drawn on the CPU; a window surface backed by a GL texture
  // would load a GL driver (Mesa's software one, where there is no GPU) for
  // nothing but copying it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  {
    const QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
  }
  open_ = true;
  // Without a display SDL falls back to drawing off screen, where nobody
  // would see the window or could type into it: only a caller who asks for
  // such a driver (SDL_VIDEODRIVER, as the tests do) gets one.
  const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && (asked == nullptr || *asked == '\0')) {
    error = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)";
    return false;
  }
  const CellSize cell = CellFor(adapter, kStartRows);
  minimum_ = PictureFor(80 * cell.width + 2 * kBorderDots, kStartRows * cell.height + 2 * kBorderDots, adapter,
                        options_.square_pixels);
  int scale = kStartScale;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    while (scale > 1 && (minimum_.width * scale > usable.w || minimum_.height * scale > usable.h)) --scale;
  }
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             minimum_.width * scale, minimum_.height * scale, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, minimum_.width, minimum_.height);
  SDL_StopTextInput();  // keys come as scan codes; no input method in the way
  return true;
}

void WindowHost::StartSound() {
  if (sound_tried_ || !options_.sound) return;
  sound_tried_ = true;
  const QuietStderr quiet;
  sound_on_ = sound_.Open(Now(), sound_note_);
}

void WindowHost::Close() {
  if (!open_) return;
  open_ = false;
  sound_.Close(Now());
  sound_on_ = false;
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  // With nothing else of SDL in use, let it release the rest (its D-Bus link).
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

uint64_t WindowHost::Now() const {
  const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
  return static_cast<uint64_t>(real.count()) - late_ms_;
}

uint64_t WindowHost::LandAt(uint64_t deadline) {
  const uint64_t now = Now();
  if (now <= deadline) return now;
  late_ms_ += now - deadline;
  return deadline;
}

void WindowHost::Speaker(uint32_t hz) {
  StartSound();
  if (sound_on_) sound_.Set(hz, Now());
}

void WindowHost::Present(pc::Machine& pc) {
  const pc::Adapter adapter = pc.profile().adapter;
  shown_phase_ = PhaseAt(adapter, Now());
  shown_ = RenderScreen(pc, fonts_, shown_phase_, options_.phosphor);
  shown_adapter_ = adapter;
  drawn_ = true;
  const PictureSize picture = PictureFor(shown_.width, shown_.height, adapter, options_.square_pixels);
  if (picture != minimum_) {  // another row count, another frame
    minimum_ = picture;
    SDL_SetWindowMinimumSize(window_, minimum_.width, minimum_.height);
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;  // nothing to draw on (minimised); drawn when shown again
  const Placement place = PlaceIn(picture, {surface->w, surface->h});
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  if (SDL_LockSurface(surface) != 0) return;
  auto* at = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(place.y) * static_cast<size_t>(surface->pitch) +
             static_cast<size_t>(place.x) * surface->format->BytesPerPixel;
  if (surface->format->format == SDL_PIXELFORMAT_RGB888) {  // the frame's own 0x00RRGGBB words
    ScaleInto(shown_, place.size, reinterpret_cast<uint32_t*>(at), static_cast<size_t>(surface->pitch) / 4);
  } else {
    const Frame scaled = Scaled(shown_, place.size);
    SDL_ConvertPixels(place.size.width, place.size.height, SDL_PIXELFORMAT_RGB888, scaled.pixels.data(),
                      place.size.width * 4, surface->format->format, at, surface->pitch);
  }
  SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(window_);
}

void WindowHost::SaveScreenshot() {
  // The picture at 1x, in the monitor's shape as the window shows it.
  const PictureSize picture = PictureFor(shown_.width, shown_.height, shown_adapter_, options_.square_pixels);
  std::string error;
  if (!WritePng(options_.screenshot_path, Scaled(shown_, picture), error)) SDL_Log("%s", error.c_str());
}

bool WindowHost::FeedKeys(pc::Machine& pc) {
  bool fed = false;
  while (!keys_.empty() && pc.keyboard().Press(keys_.front())) {
    keys_.pop_front();
    fed = true;
  }
  return fed;
}

void WindowHost::HandleEvent(pc::Machine& pc, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:  // the close button, or the window manager's close message
      close_pending_ = true;
      break;
    case SDL_WINDOWEVENT:
      drawn_ = false;  // exposed or resized: draw again now
      break;
    case SDL_KEYDOWN: {
      const SDL_Scancode scancode = event.key.keysym.scancode;
      if (scancode == SDL_SCANCODE_PRINTSCREEN) {
        SaveScreenshot();
        break;
      }
      if (scancode == SDL_SCANCODE_NUMLOCKCLEAR) {
        pc.keyboard().SetNumLock(!pc.keyboard().NumLock());
        break;
      }
      const pc::key::KeyState state = TakeShiftState(pc, event);
      if (close_pending_) break;  // no more typing once the window is closing
      if (const std::optional<pc::key::KeyCode> key = pc::key::KeyCodeAtUsage(static_cast<uint16_t>(scancode), state)) {
        if (keys_.size() < kMaxQueuedKeys) keys_.push_back(*key);
      }
      break;
    }
    case SDL_KEYUP:
      TakeShiftState(pc, event);
      break;
    default:
      break;
  }
}

void WindowHost::DeliverClose(pc::Machine& pc, pc::WaitKind kind) {
  // The keys typed before the close are read first, as they were meant.
  if (!close_pending_ || !pc::TakesKeys(kind) || !keys_.empty() || !pc.keyboard().BufferEmpty()) return;
  close_pending_ = false;
  throw pc::CloseRequested();
}

void WindowHost::Wait(pc::Machine& pc, pc::WaitKind kind, uint32_t ms) {
  if (!open_) return;
  if (on_wait) on_wait(pc, kind);
  if (kind == pc::WaitKind::kDiskWrite) {  // only show the screen as it stands
    Present(pc);
    return;
  }
  const bool wants_key = kind != pc::WaitKind::kDelay;
  const uint64_t deadline = kind == pc::WaitKind::kKeyRead ? kForever : Now() + ms;
  DeliverClose(pc, kind);
  for (bool first = true;; first = false) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(pc, event);
    DeliverClose(pc, kind);
    const bool fed = FeedKeys(pc);
    // While the program waits its screen stays as it is: it is drawn again
    // only when a blink phase turns or the window needs it.
    uint64_t now = LandAt(deadline);
    const BlinkPhase phase = PhaseAt(pc.profile().adapter, now);
    if (first || !drawn_ || phase.text_on != shown_phase_.text_on ||
        phase.cursor_on != shown_phase_.cursor_on) {
      Present(pc);
    }
    // The first wait for a key: a key read, or a key test repeated in a
    // polling loop (a single test, with no time to wait, only looks).
    const bool waits_for_key = kind == pc::WaitKind::kKeyRead || (kind == pc::WaitKind::kKeyTest && ms > 0);
    if (screenshot_pending_ && waits_for_key) {
      screenshot_pending_ = false;
      SaveScreenshot();
    }
    StartSound();  // once the first picture is up: looking for a device takes a while
    if (sound_on_) sound_.Pump(now);
    if (fed && wants_key) return;
    if (kind == pc::WaitKind::kKeyRead && !pc.keyboard().BufferEmpty()) return;
    now = LandAt(deadline);
    if (now >= deadline) return;
    // A sleep, then a fresh look, never SDL_WaitEventTimeout: on X11 an event
    // that comes in during that wait has SDL send a wake-up message to this
    // window over its second connection to the server. When the event is the
    // close, the window may be destroyed before the server gets to the
    // message; the BadWindow it answers is read while SDL closes that
    // connection, and Xlib's default error handler ends the program with
    // exit code 1.
    SDL_Delay(static_cast<Uint32>(std::min<uint64_t>(deadline - now, kPollMs)));
  }
}

}  // namespace rore::host
