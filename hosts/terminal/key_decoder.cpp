#include "hosts/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "pc/cp437.h"
#include "pc/scan_codes.h"

namespace rore::host {
namespace {

using pc::key::KeyCode;
using Kind = DecodedKey::Kind;

constexpr char kEscByte = 0x1B;
constexpr uint8_t kDelByte = 0x7F;  // Backspace on most terminals
constexpr uint8_t kFirstPrintable = 0x20;
// xterm's bracketed paste: the terminal sends the pasted text between these.
constexpr int kPasteStartCode = 200;
constexpr int kPasteEndCode = 201;
// A sequence longer than this without its final byte is garbage, not a key.
constexpr size_t kMaxSequence = 32;

DecodedKey Key(KeyCode key, size_t length) { return {Kind::kKey, key, length}; }
DecodedKey Unknown(size_t length) { return {Kind::kUnknown, 0, length}; }
DecodedKey Incomplete() { return {Kind::kIncomplete, 0, 0}; }

// Scan codes of a US 101-key keyboard for the printable ASCII characters.
constexpr const std::array<uint8_t, 128>& kScanCodes = pc::key::kScanOfAscii;

constexpr uint8_t kScanDigit1 = 0x02, kScanEqual = 0x0D;
constexpr uint8_t kAltDigitOffset = 0x76;  // Alt+1 is 7800h ... Alt+= is 8300h

KeyCode PrintableKey(char c) {
  const uint8_t ch = static_cast<uint8_t>(c);
  return static_cast<KeyCode>(kScanCodes[ch] << 8 | ch);
}

KeyCode AltPrintableKey(char c) {
  const uint8_t scan = kScanCodes[static_cast<uint8_t>(c)];
  if (c == ' ') return pc::key::kSpace;  // the BIOS gives Alt+Space as a space
  if (scan >= kScanDigit1 && scan <= kScanEqual) return static_cast<KeyCode>((scan + kAltDigitOffset) << 8);
  return static_cast<KeyCode>(scan << 8);
}

// A control character typed alone: Ctrl with a letter or symbol key.
std::optional<KeyCode> ControlKey(uint8_t ch) {
  switch (ch) {
    case 0x00: return KeyCode{0x0300};  // Ctrl+2 (Ctrl+@, Ctrl+Space)
    case 0x08: return pc::key::kBackspace;
    case 0x09: return pc::key::kTab;
    case 0x0D: return pc::key::kEnter;
    case 0x1C: return KeyCode{0x2B1C};  // Ctrl+Backslash
    case 0x1D: return KeyCode{0x1B1D};  // Ctrl+]
    case 0x1E: return KeyCode{0x071E};  // Ctrl+6
    case 0x1F: return KeyCode{0x0C1F};  // Ctrl+-
    case kDelByte: return pc::key::kBackspace;
    default: break;
  }
  if (ch >= 0x01 && ch <= 0x1A) return static_cast<KeyCode>(kScanCodes['a' + ch - 1] << 8 | ch);
  return std::nullopt;
}

// A control character after Esc: Alt with Backspace, Tab or Enter.
std::optional<KeyCode> AltControlKey(uint8_t ch) {
  switch (ch) {
    case 0x08:
    case kDelByte: return KeyCode{0x0E00};
    case 0x09: return KeyCode{0xA500};
    case 0x0D: return KeyCode{0x1C00};
    default: return std::nullopt;
  }
}

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
Modifiers FromParameter(int param) {
  const int bits = param > 1 ? param - 1 : 0;
  return {(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0};
}

// The grey editing and arrow keys: plain, Ctrl and Alt codes through the
// enhanced service (Shift does not change them).
enum class Grey { kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kIns, kDel };
struct GreyCodes {
  KeyCode plain, ctrl, alt;
};
constexpr std::array<GreyCodes, 10> kGreyCodes{{
    {pc::key::kGreyHome, 0x77E0, 0x9700},
    {pc::key::kGreyUp, 0x8DE0, 0x9800},
    {pc::key::kGreyPgUp, 0x84E0, 0x9900},
    {pc::key::kGreyLeft, 0x73E0, 0x9B00},
    {pc::key::kGreyRight, 0x74E0, 0x9D00},
    {pc::key::kGreyEnd, 0x75E0, 0x9F00},
    {pc::key::kGreyDown, 0x91E0, 0xA000},
    {pc::key::kGreyPgDn, 0x76E0, 0xA100},
    {pc::key::kGreyIns, 0x92E0, 0xA200},
    {pc::key::kGreyDel, 0x93E0, 0xA300},
}};

KeyCode GreyKey(Grey key, Modifiers m) {
  const GreyCodes& codes = kGreyCodes[static_cast<size_t>(key)];
  if (m.alt) return codes.alt;
  if (m.ctrl) return codes.ctrl;
  return codes.plain;
}

// F1-F12 (n = 1..12): scan codes plain, with Shift, Ctrl and Alt.
KeyCode FunctionKey(int n, Modifiers m) {
  uint8_t scan;
  if (n <= 10) {
    const uint8_t base = m.alt ? 0x68 : m.ctrl ? 0x5E : m.shift ? 0x54 : 0x3B;
    scan = static_cast<uint8_t>(base + n - 1);
  } else {
    const uint8_t base = m.alt ? 0x8B : m.ctrl ? 0x89 : m.shift ? 0x87 : 0x85;
    scan = static_cast<uint8_t>(base + n - 11);
  }
  return static_cast<KeyCode>(scan << 8);
}

std::optional<Grey> GreyByLetter(char c) {
  switch (c) {
    case 'A': return Grey::kUp;
    case 'B': return Grey::kDown;
    case 'C': return Grey::kRight;
    case 'D': return Grey::kLeft;
    case 'H': return Grey::kHome;
    case 'F': return Grey::kEnd;
    default: return std::nullopt;
  }
}

// "Esc [ n ~": the VT220 numbering of editing and function keys.
std::optional<KeyCode> TildeKey(int n, Modifiers m) {
  switch (n) {
    case 1:
    case 7: return GreyKey(Grey::kHome, m);
    case 2: return GreyKey(Grey::kIns, m);
    case 3: return GreyKey(Grey::kDel, m);
    case 4:
    case 8: return GreyKey(Grey::kEnd, m);
    case 5: return GreyKey(Grey::kPgUp, m);
    case 6: return GreyKey(Grey::kPgDn, m);
    default: break;
  }
  if (n >= 11 && n <= 15) return FunctionKey(n - 10, m);
  if (n >= 17 && n <= 21) return FunctionKey(n - 11, m);
  if (n == 23 || n == 24) return FunctionKey(n - 12, m);
  return std::nullopt;
}

// The keypad in application mode, "Esc O" and a letter.
std::optional<KeyCode> KeypadKey(char c) {
  static constexpr std::array<KeyCode, 10> kDigits{0x5230, 0x4F31, 0x5032, 0x5133, 0x4B34,
                                                   0x4C35, 0x4D36, 0x4737, 0x4838, 0x4939};
  if (c >= 'p' && c <= 'y') return kDigits[static_cast<size_t>(c - 'p')];
  switch (c) {
    case 'M': return pc::key::kKeypadEnter;
    case 'j': return KeyCode{0x372A};  // *
    case 'k': return KeyCode{0x4E2B};  // +
    case 'm': return KeyCode{0x4A2D};  // -
    case 'n': return KeyCode{0x532E};  // .
    case 'o': return KeyCode{0xE02F};  // grey /
    default: return std::nullopt;
  }
}

bool IsParameterByte(char c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediateByte(char c) { return c >= 0x20 && c <= 0x2F; }
bool IsFinalByte(char c) { return c >= 0x40 && c <= 0x7E; }

// Numbers separated by ';' (an empty one is 0); nullopt for private forms
// ('?', '<', ':' ...), which no key uses.
std::optional<std::vector<int>> ParseParameters(std::string_view text) {
  std::vector<int> params{0};
  for (char c : text) {
    if (c == ';') {
      params.push_back(0);
    } else if (c >= '0' && c <= '9') {
      if (params.back() > 9999) return std::nullopt;
      params.back() = params.back() * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  return params;
}

// Where a control sequence that starts at `from` (just after "Esc [" or
// "Esc O") ends: the index of its final byte, or nullopt when it is
// incomplete; `bad` is set when a byte that cannot be in it came first.
std::optional<size_t> FindFinal(std::string_view bytes, size_t from, bool& bad) {
  size_t i = from;
  while (i < bytes.size() && IsParameterByte(bytes[i])) ++i;
  while (i < bytes.size() && IsIntermediateByte(bytes[i])) ++i;
  if (i == bytes.size()) return std::nullopt;
  bad = !IsFinalByte(bytes[i]);
  return i;
}

// A control sequence: "Esc [" (CSI) or "Esc O" (SS3), parameters, a final byte.
DecodedKey DecodeSequence(std::string_view seq, bool final) {
  const bool csi = seq[1] == '[';
  if (csi && seq.size() >= 3 && seq[2] == '[') {  // Linux console: Esc [ [ A .. E are F1-F5
    if (seq.size() == 3) return final ? Unknown(seq.size()) : Incomplete();
    const char c = seq[3];
    if (c >= 'A' && c <= 'E') return Key(FunctionKey(c - 'A' + 1, {}), 4);
    return Unknown(4);
  }
  // Only the first kMaxSequence bytes can hold the final byte, whether the
  // rest has arrived yet or not, so a runaway sequence is cut at the same
  // place however the terminal's reads split it.
  const std::string_view head = seq.substr(0, kMaxSequence);
  bool bad = false;
  const std::optional<size_t> end = FindFinal(head, 2, bad);
  if (!end) {
    if (!final && seq.size() < kMaxSequence) return Incomplete();
    return Unknown(head.size());
  }
  if (bad) return Unknown(*end);  // the stray byte starts the next key
  const size_t length = *end + 1;
  const char fin = seq[*end];
  const std::optional<std::vector<int>> params = ParseParameters(seq.substr(2, *end - 2));
  if (!params) return Unknown(length);
  // The modifier is the second parameter ("Esc [ 1 ; 5 A"), or the only one after "Esc O".
  const int mod_param = params->size() >= 2 ? (*params)[1] : csi ? 0 : (*params)[0];
  Modifiers m = FromParameter(mod_param);

  if (const std::optional<Grey> grey = GreyByLetter(fin)) return Key(GreyKey(*grey, m), length);
  if (fin >= 'P' && fin <= 'S') return Key(FunctionKey(fin - 'P' + 1, m), length);
  if (csi) {
    if (fin == 'Z') return Key(pc::key::kShiftTab, length);
    if (fin >= 'a' && fin <= 'd') {  // rxvt: Shift with an arrow
      return Key(GreyKey(*GreyByLetter(static_cast<char>(fin - 'a' + 'A')), m), length);
    }
    if (fin == '~' && params->size() == 1 && (*params)[0] == kPasteStartCode)
      return {Kind::kPasteStart, 0, length};
    if (fin == '~' && params->size() == 1 && (*params)[0] == kPasteEndCode) return {Kind::kPasteEnd, 0, length};
    if (fin == '~' || fin == '^' || fin == '@') {  // rxvt marks Ctrl with '^', Ctrl+Shift with '@'
      m.ctrl = m.ctrl || fin != '~';
      if (std::optional<KeyCode> key = TildeKey((*params)[0], m)) return Key(*key, length);
    }
    return Unknown(length);
  }
  if (std::optional<KeyCode> key = KeypadKey(fin)) return Key(*key, length);
  return Unknown(length);
}

// xterm's button byte: bits 0-1 the button (3: released, X10), 2-4 Shift,
// Meta and Ctrl, 5 a move, 6 the wheel (bit 0 then: down).
constexpr int kButtonBits = 0x03, kMotionBit = 0x20, kWheelBit = 0x40, kExtraButtonBit = 0x80;
constexpr int kX10Offset = 32;  // X10 reports send each number plus 32
constexpr size_t kX10Length = 6;  // Esc [ M and three bytes

// A mouse report's button byte, press or release as the report says it.
std::optional<MouseReport> MouseFromButton(int b, bool released, int column, int row) {
  using Action = MouseReport::Action;
  using Button = MouseReport::Button;
  if (column < 1 || row < 1 || (b & kExtraButtonBit) != 0) return std::nullopt;  // buttons 8-11: none of ours
  MouseReport report;
  report.column = column;
  report.row = row;
  const int low = b & kButtonBits;
  if ((b & kWheelBit) != 0) {
    if (low > 1) return std::nullopt;  // the wheel turned sideways
    if (released) return std::nullopt;
    report.action = Action::kWheel;
    report.button = Button::kNone;
    report.wheel = low == 0 ? -1 : 1;
    return report;
  }
  report.button = low == 3 ? Button::kNone : static_cast<Button>(low);
  if ((b & kMotionBit) != 0) {
    report.action = Action::kMove;
  } else {
    report.action = released || low == 3 ? Action::kRelease : Action::kPress;
  }
  return report;
}

// "Esc [ < b ; x ; y M" (press) or "m" (release): `seq` starts with Esc.
DecodedKey DecodeSgrMouse(std::string_view seq, bool final) {
  const std::string_view head = seq.substr(0, kMaxSequence);
  bool bad = false;
  const std::optional<size_t> end = FindFinal(head, 3, bad);
  if (!end) {
    if (!final && seq.size() < kMaxSequence) return Incomplete();
    return Unknown(head.size());
  }
  if (bad) return Unknown(*end);
  const size_t length = *end + 1;
  const char fin = seq[*end];
  const std::optional<std::vector<int>> params = ParseParameters(seq.substr(3, *end - 3));
  if ((fin != 'M' && fin != 'm') || !params || params->size() != 3) return Unknown(length);
  const std::optional<MouseReport> report = MouseFromButton((*params)[0], fin == 'm', (*params)[1], (*params)[2]);
  if (!report) return Unknown(length);
  DecodedKey decoded{Kind::kMouse, 0, length};
  decoded.mouse = *report;
  return decoded;
}

// "Esc [ M" and three bytes: the button, column and row, each plus 32.
DecodedKey DecodeX10Mouse(std::string_view seq, bool final) {
  if (seq.size() < kX10Length) return final ? Unknown(seq.size()) : Incomplete();
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(seq[i]) - kX10Offset; };
  const std::optional<MouseReport> report = MouseFromButton(byte(3), false, byte(4), byte(5));
  if (!report) return Unknown(kX10Length);
  DecodedKey decoded{Kind::kMouse, 0, kX10Length};
  decoded.mouse = *report;
  return decoded;
}

// A UTF-8 character: the code page 437 code that shows it, if any.
DecodedKey DecodeUtf8(std::string_view bytes, size_t at, bool final) {
  const uint8_t lead = static_cast<uint8_t>(bytes[at]);
  size_t need;
  char32_t cp;
  uint8_t low = 0x80, high = 0xBF;  // the second byte's range (no overlong forms, no surrogates)
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3, cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4, cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return Unknown(at + 1);
  }
  for (size_t i = 1; i < need; ++i) {
    if (at + i == bytes.size()) return final ? Unknown(bytes.size()) : Incomplete();
    const uint8_t b = static_cast<uint8_t>(bytes[at + i]);
    if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return Unknown(at + i);
    cp = (cp << 6) | (b & 0x3F);
  }
  const size_t length = at + need;
  if (at > 0) return Unknown(length);  // Alt with a character the PC cannot type
  const int code = pc::Cp437FromUnicode(cp);
  if (code < 0) return Unknown(length);
  return Key(static_cast<KeyCode>(code), length);
}

// The longest of the terminal's key strings that starts `bytes`; Incomplete
// while `bytes` may still grow into a longer one; nullopt for neither.
std::optional<DecodedKey> DecodeTerminalKey(std::string_view bytes, bool final,
                                            std::span<const TerminalKey> keys) {
  const TerminalKey* best = nullptr;
  bool longer = false;
  for (const TerminalKey& key : keys) {
    const std::string_view string = key.bytes;
    if (string.size() <= bytes.size()) {
      if (bytes.starts_with(string) && (best == nullptr || string.size() > best->bytes.size())) best = &key;
    } else if (string.starts_with(bytes)) {
      longer = true;
    }
  }
  if (longer && !final) return Incomplete();
  if (best != nullptr) return Key(best->key, best->bytes.size());
  return std::nullopt;
}

// A byte from 80h up in a single-byte set: the code page 437 code of its
// character, if any. `at` is 1 after an Esc (Alt with it, which the PC
// cannot type).
DecodedKey DecodeHighByte(std::string_view bytes, size_t at, const pc::Charset& charset) {
  const char32_t c = charset.HighChar(static_cast<uint8_t>(bytes[at]));
  const int code = c != 0 ? pc::Cp437FromUnicode(c) : -1;
  if (at > 0 || code < 0) return Unknown(at + 1);
  return Key(static_cast<KeyCode>(code), 1);
}

// Text from 80h up: UTF-8, or a byte of the locale's single-byte set.
DecodedKey DecodeHigh(std::string_view bytes, size_t at, bool final, const pc::Charset* charset) {
  if (charset != nullptr && !charset->utf8()) return DecodeHighByte(bytes, at, *charset);
  return DecodeUtf8(bytes, at, final);
}

}  // namespace

bool UsableKeyString(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > kMaxSequence) return false;
  const uint8_t first = static_cast<uint8_t>(bytes[0]);
  if (first == kEscByte) return bytes.size() >= 2;
  if (first < kFirstPrintable || first == kDelByte) return bytes.size() == 1;
  return first >= 0x80 && first <= 0x9F;
}

DecodedKey DecodeKey(std::string_view bytes, bool final, std::span<const TerminalKey> terminal_keys,
                     const pc::Charset* charset, bool x10_reports) {
  if (bytes.empty()) return Incomplete();
  if (bytes.size() >= 3 && bytes[0] == kEscByte && bytes[1] == '[') {
    // No key's sequence starts as an SGR report does: one is never a key,
    // even from a terminal another program left reporting.
    if (bytes[2] == '<') return DecodeSgrMouse(bytes, final);
    // "Esc [ M" is an X10 report only while the terminal was asked for
    // reports, and never where it is one of the terminal's keys (F1 on SCO
    // consoles): otherwise it would eat the three keys after it.
    const bool x10_key = std::any_of(terminal_keys.begin(), terminal_keys.end(),
                                     [](const TerminalKey& key) { return key.bytes == "\x1b[M"; });
    if (bytes[2] == 'M' && x10_reports && !x10_key) return DecodeX10Mouse(bytes, final);
  }
  if (std::optional<DecodedKey> key = DecodeTerminalKey(bytes, final, terminal_keys)) return *key;
  const uint8_t first = static_cast<uint8_t>(bytes[0]);
  if (first >= 0x80) return DecodeHigh(bytes, 0, final, charset);
  if (first != kEscByte) {
    if (first >= 0x20 && first < 0x7F) return Key(PrintableKey(bytes[0]), 1);
    if (std::optional<KeyCode> key = ControlKey(first)) return Key(*key, 1);
    return Unknown(1);
  }
  // Esc: the key itself, the start of a sequence, or Alt with the next key.
  if (bytes.size() == 1) return final ? Key(pc::key::kEsc, 1) : Incomplete();
  const char second = bytes[1];
  if (second == '[' || second == 'O') {
    if (bytes.size() == 2) {
      if (!final) return Incomplete();
      return Key(AltPrintableKey(second), 2);
    }
    return DecodeSequence(bytes, final);
  }
  // Esc Esc is two Esc keys. (rxvt's Alt with a sequence, Esc Esc [ A, is not
  // taken: it cannot be told from Esc typed just before an arrow key.)
  if (second == kEscByte) return Key(pc::key::kEsc, 1);
  const uint8_t next = static_cast<uint8_t>(second);
  if (next >= 0x20 && next < 0x7F) return Key(AltPrintableKey(second), 2);
  if (next >= 0x80) return DecodeHigh(bytes, 1, final, charset);
  if (std::optional<KeyCode> key = AltControlKey(next)) return Key(*key, 2);
  return Unknown(2);
}

DecodedKey DecodePasted(std::string_view bytes, bool final, const pc::Charset* charset) {
  if (bytes.empty()) return Incomplete();
  const uint8_t first = static_cast<uint8_t>(bytes[0]);
  if (first == kEscByte) {
    // Whatever a key press would take as one key or sequence is dropped whole;
    // only the end of the paste counts.
    const DecodedKey sequence = DecodeKey(bytes, final);
    if (sequence.kind == Kind::kIncomplete || sequence.kind == Kind::kPasteEnd) return sequence;
    return Unknown(sequence.length);
  }
  if (first < kFirstPrintable || first == kDelByte) return Unknown(1);
  if (first < 0x80) return Key(PrintableKey(bytes[0]), 1);
  const DecodedKey character = DecodeHigh(bytes, 0, final, charset);
  // The glyphs of the control codes would arrive as Ctrl keys.
  if (character.kind == Kind::kKey && (character.key < kFirstPrintable || character.key == kDelByte))
    return Unknown(character.length);
  return character;
}

void KeyStream::SetTerminalKeys(std::span<const TerminalKey> keys) {
  terminal_keys_.clear();
  for (const TerminalKey& key : keys) {
    if (UsableKeyString(key.bytes)) terminal_keys_.push_back(key);
  }
}

std::optional<KeyCode> KeyStream::Next(bool final) {
  while (const std::optional<TerminalInput> input = NextInput(final)) {
    if (!input->mouse) return input->key;
  }
  return std::nullopt;
}

std::optional<TerminalInput> KeyStream::NextInput(bool final) {
  for (;;) {
    if (at_ == pending_.size()) {
      pending_.clear();
      at_ = 0;
      return std::nullopt;
    }
    if (x10_tail_ > 0) {
      const size_t n = std::min(x10_tail_, pending_.size() - at_);
      at_ += n;
      x10_tail_ -= n;
      continue;
    }
    if (sgr_tail_) {
      size_t end = at_;
      while (end < pending_.size() && ((pending_[end] >= '0' && pending_[end] <= '9') || pending_[end] == ';')) ++end;
      const bool more = end == pending_.size() && !final;
      if (!more && end < pending_.size() && (pending_[end] == 'M' || pending_[end] == 'm')) ++end;
      at_ = end;
      sgr_tail_ = more;
      continue;
    }
    const std::string_view rest = std::string_view(pending_).substr(at_);
    const DecodedKey decoded =
        pasting_ ? DecodePasted(rest, final, &charset_) : DecodeKey(rest, final, terminal_keys_, &charset_, mouse_reports_);
    if (decoded.kind == Kind::kIncomplete) {
      pending_.erase(0, at_);
      at_ = 0;
      return std::nullopt;
    }
    const size_t length = std::max<size_t>(decoded.length, 1);
    if (decoded.kind == Kind::kUnknown && final && length == rest.size() && !pasting_ && mouse_reports_) {
      // All that was there was the start of a mouse report: its rest may come yet.
      if (rest.starts_with("\x1b[<") && !IsFinalByte(rest.back())) sgr_tail_ = true;
      if (rest.starts_with("\x1b[M") && rest.size() < kX10Length) x10_tail_ = kX10Length - rest.size();
    }
    at_ += length;
    if (pasting_) {
      pasted_ += length;
      if (pasted_ > kMaxPasteBytes) pasting_ = false;
    }
    switch (decoded.kind) {
      case Kind::kKey: return TerminalInput{decoded.key, std::nullopt};
      case Kind::kMouse: return TerminalInput{0, decoded.mouse};
      case Kind::kPasteStart:
        pasting_ = true;
        pasted_ = 0;
        break;
      case Kind::kPasteEnd: pasting_ = false; break;
      default: break;  // dropped
    }
  }
}

}  // namespace rore::host
