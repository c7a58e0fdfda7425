#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/charset.h"
#include "pc/key_codes.h"

namespace rore::host {

// A mouse report of the terminal (xterm's SGR 1006 form or the older X10
// form): what the hand did, on which cell (1-based, the terminal's own).
struct MouseReport {
  enum class Action : uint8_t { kPress, kRelease, kMove, kWheel };
  enum class Button : uint8_t { kLeft, kMiddle, kRight, kNone };
  Action action = Action::kPress;
  Button button = Button::kLeft;  // kNone: an X10 release, or a move with no button down
  int wheel = 0;                  // kWheel: -1 up (away from the user), 1 down
  int column = 1, row = 1;

  friend bool operator==(const MouseReport&, const MouseReport&) = default;
};

// What the first bytes of the terminal's input stand for.
struct DecodedKey {
  enum class Kind {
    kKey,         // a key: `key` as a 101-key PC keyboard gives it, `length` bytes used
    kUnknown,     // a sequence no PC key stands for: drop its `length` bytes
    kIncomplete,  // a prefix of a longer sequence: wait for more bytes
    kPasteStart,  // "Esc [ 200 ~": a bracketed paste begins, `length` bytes used
    kPasteEnd,    // "Esc [ 201 ~": the paste ends
    kMouse,       // a mouse report, in `mouse`
  };
  Kind kind = Kind::kUnknown;
  pc::key::KeyCode key = 0;
  size_t length = 0;
  MouseReport mouse{};

  friend bool operator==(const DecodedKey&, const DecodedKey&) = default;
};

// A key string of the terminal's terminfo entry (kf5, kcuu1 ...) and the key
// it stands for.
struct TerminalKey {
  std::string bytes;
  pc::key::KeyCode key = 0;
};

// Whether a terminfo key string can be told from typed text: an escape
// sequence, a single control character (kbs's ^H) or one starting with an
// 8-bit control (CSI as 9Bh), no longer than an escape sequence may be.
bool UsableKeyString(std::string_view bytes);

// Decodes the first key of `bytes` (not empty) into the KeyCode the enhanced
// BIOS service returns for it: escape sequences of xterm, VT220, rxvt and the
// Linux console for the function, arrow and editing keys (with Shift, Ctrl and
// Alt), control characters, Esc-prefixed keys as Alt, printable ASCII with its
// US-layout scan code, and UTF-8 characters that code page 437 has as that
// code. `final`: no more bytes are coming for now (the Esc delay has passed),
// so a prefix is decided as it stands: a lone Esc is the Esc key, "Esc [" and
// "Esc O" are Alt+[ and Alt+O, anything else incomplete is dropped.
// `terminal_keys` (usable ones only) come before all that: the longest that
// starts `bytes` is the key, and a prefix of one waits for the rest.
// `charset` (null: UTF-8) is the locale's: in a single-byte set, a byte from
// 80h up is its character, typed as the code page 437 code that shows it.
// Mouse reports are kMouse, whole, before anything else, and a malformed one
// kUnknown, whole: SGR ones ("Esc [ < b ; x ; y M" or "m") always, X10 ones
// ("Esc [ M b x y") with `x10_reports` (the terminal was asked to report the
// mouse) unless "Esc [ M" is one of `terminal_keys`.
DecodedKey DecodeKey(std::string_view bytes, bool final, std::span<const TerminalKey> terminal_keys = {},
                     const pc::Charset* charset = nullptr, bool x10_reports = false);

// Decodes the first bytes of a bracketed paste's text: printable ASCII and the
// code page 437 characters from 80h up type themselves; line breaks, other
// control codes and escape sequences are kUnknown, dropped whole; the end of
// the paste is kPasteEnd. `final` as for DecodeKey.
DecodedKey DecodePasted(std::string_view bytes, bool final, const pc::Charset* charset = nullptr);

// A key or a mouse report from the terminal.
struct TerminalInput {
  pc::key::KeyCode key = 0;
  std::optional<MouseReport> mouse;
};

// The terminal's input as keys, across reads: an incomplete sequence waits for
// the rest, sequences no key stands for are dropped as they come, and inside
// a bracketed paste only the printable text is typed.
class KeyStream {
 public:
  // The terminal's own key strings, which win over the built-in sequences
  // (vt100's F5 is "Esc O t", a keypad key elsewhere); unusable ones are left out.
  void SetTerminalKeys(std::span<const TerminalKey> keys);
  // The locale's character set, for typed text (UTF-8 until set).
  void SetCharset(const pc::Charset& charset) { charset_ = charset; }
  // Whether the terminal was asked to report the mouse: only then is
  // "Esc [ M" an X10 report, and a report cut by the Esc delay dropped with
  // its late part.
  void SetMouseReports(bool on) { mouse_reports_ = on; }
  void Add(std::string_view bytes) { pending_.append(bytes); }
  // The next key, or nothing when the bytes left (if any) are an incomplete
  // sequence. `final`: no more bytes are coming for now (the Esc delay has
  // passed), so the rest is decided as it stands.
  std::optional<pc::key::KeyCode> Next(bool final);
  // As Next, with the mouse reports among the keys, in the order they came.
  // A report cut in two by the Esc delay is dropped whole, its late part too.
  std::optional<TerminalInput> NextInput(bool final);
  // Bytes read but not decided yet.
  size_t pending() const { return pending_.size() - at_; }
  bool pasting() const { return pasting_; }
  // Ends a paste whose end marker has not come (after a silence): what
  // follows is typed keys again.
  void EndPaste() { pasting_ = false; }

  // A paste longer than this ends by itself, as if its end marker had come:
  // a lost marker cannot swallow every later key.
  static constexpr size_t kMaxPasteBytes = size_t{1} << 20;

 private:
  std::vector<TerminalKey> terminal_keys_;
  pc::Charset charset_;
  std::string pending_;
  size_t at_ = 0;  // bytes of pending_ already decided
  bool pasting_ = false;
  size_t pasted_ = 0;  // bytes of the paste so far
  // The rest of a mouse report whose start was given up on (the Esc delay
  // passed in the middle of it, over a slow link): an SGR report's numbers
  // and final byte, or an X10 report's last raw bytes. Dropped as they come,
  // never typed.
  bool sgr_tail_ = false;
  size_t x10_tail_ = 0;
  bool mouse_reports_ = false;
};

}  // namespace rore::host
