// The terminal host's key decoder on arbitrary byte strings.
//
// Input: the bytes the terminal sends.
//
// Checks: a decided key or unknown sequence uses at least one byte and no
// more than there are; a final decode never asks for more bytes; a decision
// made while more bytes could come is the same once none can; decoding the
// whole input key by key ends, and gives the same keys whether the bytes
// arrive at once or byte by byte; so does the key stream, bracketed pastes
// and all, and inside a paste it gives printable characters only. The first
// byte chooses what the terminal adds: nothing (UTF-8), vt100's terminfo key
// strings with ISO-8859-15, or the Linux console's with KOI8-R.
#include <algorithm>
#include <optional>
#include <utility>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/rig.h"
#include "hosts/terminal/key_decoder.h"
#include "pc/charset.h"

using namespace rore;
using Kind = host::DecodedKey::Kind;

namespace {

// What the terminal adds to the built-in decoding.
struct Terminal {
  std::vector<host::TerminalKey> keys;
  pc::Charset charset;
  bool x10 = false;  // asked to report the mouse: "Esc [ M" starts a report
};

Terminal ChooseKeys(uint8_t choice) {
  switch (choice % 3) {
    case 1:
      return {{{"\x1bOP", 0x3B00}, {"\x1bOt", 0x3F00}, {"\x1bOw", 0x4300}, {"\x1bOx", 0x4400}, {"\x08", 0x0E08},
               {"\x1bOA", 0x48E0}},
              pc::Charset::Named("ISO-8859-15")};
    case 2:
      // F1 as the Linux console sends it, and as SCO consoles do (an X10 report's start).
      return {{{"\x1b[[A", 0x3B00}, {"\x1b[M", 0x3B00}, {"\x1b[[E", 0x3F00}, {"\x1b[1~", 0x47E0},
               {"\x1b[4~", 0x4FE0}, {"\x7f", 0x0E08}, {"\x1b\x09", 0x0F00}},
              pc::Charset::Named("KOI8-R")};
    default: return {};
  }
}

Terminal ChooseTerminal(uint8_t choice) {
  Terminal t = ChooseKeys(choice);
  t.x10 = (choice / 3) % 2 == 1;
  return t;
}

// Decodes a whole buffer as the host does: keys while they are decided, the
// rest as final once the Esc delay has passed.
std::vector<host::DecodedKey> DecodeAll(std::string_view bytes, const Terminal& t) {
  std::vector<host::DecodedKey> keys;
  while (!bytes.empty()) {
    host::DecodedKey k = host::DecodeKey(bytes, false, t.keys, &t.charset, t.x10);
    if (k.kind == Kind::kIncomplete) k = host::DecodeKey(bytes, true, t.keys, &t.charset, t.x10);
    FUZZ_CHECK(k.kind != Kind::kIncomplete);
    FUZZ_CHECK(k.length >= 1 && k.length <= bytes.size());
    keys.push_back(k);
    bytes.remove_prefix(k.length);
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const Terminal t = ChooseTerminal(data[0]);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const host::DecodedKey final_key = host::DecodeKey(bytes, true, t.keys, &t.charset, t.x10);
  FUZZ_CHECK(final_key.kind != Kind::kIncomplete);
  FUZZ_CHECK(final_key.length >= 1 && final_key.length <= bytes.size());
  if (final_key.kind == Kind::kUnknown) FUZZ_CHECK(final_key.key == 0);

  const host::DecodedKey open_key = host::DecodeKey(bytes, false, t.keys, &t.charset, t.x10);
  if (open_key.kind != Kind::kIncomplete) FUZZ_CHECK(open_key == final_key);

  const std::vector<host::DecodedKey> at_once = DecodeAll(bytes, t);

  // Byte by byte: a decided key is taken at once, an incomplete one waits for
  // the next byte; at the end the rest is decided as final.
  std::vector<host::DecodedKey> trickled;
  std::string pending;
  for (char c : bytes) {
    pending.push_back(c);
    for (;;) {
      if (pending.empty()) break;
      const host::DecodedKey k = host::DecodeKey(pending, false, t.keys, &t.charset, t.x10);
      if (k.kind == Kind::kIncomplete) break;
      FUZZ_CHECK(k.length >= 1 && k.length <= pending.size());
      trickled.push_back(k);
      pending.erase(0, k.length);
    }
  }
  for (const auto& k : DecodeAll(pending, t)) trickled.push_back(k);
  FUZZ_CHECK(trickled == at_once);

  const auto stream_keys = [&bytes, &t](size_t piece) {
    host::KeyStream stream;
    stream.SetTerminalKeys(t.keys);
    stream.SetMouseReports(t.x10);
    stream.SetCharset(t.charset);
    std::vector<std::pair<pc::key::KeyCode, bool>> keys;  // with whether it was pasted
    for (size_t at = 0; at < bytes.size(); at += piece) {
      stream.Add(bytes.substr(at, piece));
      for (;;) {
        const bool pasting = stream.pasting();
        const std::optional<pc::key::KeyCode> k = stream.Next(false);
        if (!k) break;
        keys.emplace_back(*k, pasting && stream.pasting());
      }
    }
    while (const std::optional<pc::key::KeyCode> k = stream.Next(true)) keys.emplace_back(*k, false);
    FUZZ_CHECK(stream.pending() == 0);
    return keys;
  };
  const auto whole = stream_keys(bytes.size());
  const auto trickle = stream_keys(1);
  FUZZ_CHECK(trickle.size() == whole.size());
  for (size_t i = 0; i < whole.size(); ++i) FUZZ_CHECK(trickle[i].first == whole[i].first);
  for (const auto& [k, pasted] : trickle) {
    const uint8_t ch = k & 0xFF;
    if (pasted) FUZZ_CHECK(ch >= 0x20 && ch != 0x7F);
  }
  return 0;
}
