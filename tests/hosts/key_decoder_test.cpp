#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal/key_decoder.h"
#include "pc/key_codes.h"

namespace rore::host {
namespace {

using Kind = DecodedKey::Kind;
namespace key = pc::key;

struct KeyCase {
  std::string bytes;
  uint16_t key;
};

// Every case is one whole key: decoded, with all of its bytes used.
void ExpectKeys(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    const DecodedKey got = DecodeKey(c.bytes, false);
    EXPECT_EQ(got.kind, Kind::kKey);
    EXPECT_EQ(got.key, c.key) << std::hex << got.key << " != " << c.key;
    EXPECT_EQ(got.length, c.bytes.size());
  }
}

TEST(KeyDecoderTest, TheFormsKeys) {
  ExpectKeys({
      {"\r", key::kEnter},          {"\t", key::kTab},           {"\x1b[Z", key::kShiftTab},
      {"\x7f", key::kBackspace},    {"\x08", key::kBackspace},   {"\x1b[A", key::kGreyUp},
      {"\x1b[B", key::kGreyDown},   {"\x1b[C", key::kGreyRight}, {"\x1b[D", key::kGreyLeft},
      {"\x1bOA", key::kGreyUp},     {"\x1bOB", key::kGreyDown},  {"\x1b[H", key::kGreyHome},
      {"\x1b[F", key::kGreyEnd},    {"\x1bOH", key::kGreyHome},  {"\x1bOF", key::kGreyEnd},
      {"\x1b[1~", key::kGreyHome},  {"\x1b[7~", key::kGreyHome}, {"\x1b[4~", key::kGreyEnd},
      {"\x1b[8~", key::kGreyEnd},   {"\x1b[2~", key::kGreyIns},  {"\x1b[3~", key::kGreyDel},
      {"\x1b[5~", key::kGreyPgUp},  {"\x1b[6~", key::kGreyPgDn},
  });
}

TEST(KeyDecoderTest, FunctionKeysOfEveryTerminalFamily) {
  ExpectKeys({
      {"\x1bOP", key::kF1},    {"\x1bOQ", key::kF2},    {"\x1bOR", key::kF3},    {"\x1bOS", key::kF4},
      {"\x1b[11~", key::kF1},  {"\x1b[12~", key::kF2},  {"\x1b[13~", key::kF3},  {"\x1b[14~", key::kF4},
      {"\x1b[15~", key::kF5},  {"\x1b[17~", key::kF6},  {"\x1b[18~", key::kF7},  {"\x1b[19~", key::kF8},
      {"\x1b[20~", key::kF9},  {"\x1b[21~", key::kF10}, {"\x1b[23~", key::kF11}, {"\x1b[24~", key::kF12},
      {"\x1b[[A", key::kF1},   {"\x1b[[E", key::kF5},  // Linux console
  });
}

TEST(KeyDecoderTest, ModifiersGiveTheBiosCodesOfShiftCtrlAndAlt) {
  ExpectKeys({
      {"\x1b[1;2P", 0x5400},  // Shift+F1
      {"\x1b[15;5~", 0x6200}, // Ctrl+F5
      {"\x1b[24;3~", 0x8C00}, // Alt+F12
      {"\x1b[23;2~", 0x8700}, // Shift+F11
      {"\x1bO5P", 0x5E00},    // Ctrl+F1, old xterm
      {"\x1b[1;5A", 0x8DE0},  // Ctrl+Up
      {"\x1b[1;5D", 0x73E0},  // Ctrl+Left
      {"\x1b[1;3B", 0xA000},  // Alt+Down
      {"\x1b[1;2C", key::kGreyRight},  // Shift does not change a grey key
      {"\x1b[5;5~", 0x84E0},  // Ctrl+PgUp
      {"\x1b[3;3~", 0xA300},  // Alt+Del
      {"\x1b[1;9H", 0x9700},  // Meta+Home counts as Alt
      {"\x1b[2^", 0x92E0},    // rxvt: Ctrl+Ins
      {"\x1b[a", key::kGreyUp},  // rxvt: Shift+Up
  });
}

TEST(KeyDecoderTest, CharactersWithTheirScanCodes) {
  ExpectKeys({
      {"a", 0x1E61}, {"A", 0x1E41}, {"z", 0x2C7A}, {"q", 0x1071}, {"m", 0x326D},
      {"1", 0x0231}, {"0", 0x0B30}, {"7", 0x0837}, {"!", 0x0221}, {"@", 0x0340},
      {" ", key::kSpace}, {"-", 0x0C2D}, {"_", 0x0C5F}, {"=", 0x0D3D}, {"+", 0x0D2B},
      {"[", 0x1A5B}, {"}", 0x1B7D}, {";", 0x273B}, {"\"", 0x2822}, {"`", 0x2960},
      {"~", 0x297E}, {"\\", 0x2B5C}, {"|", 0x2B7C}, {",", 0x332C}, {"?", 0x353F},
  });
}

TEST(KeyDecoderTest, CtrlAndAltCombinations) {
  ExpectKeys({
      {"\x01", 0x1E01},   // Ctrl+A
      {"\x03", 0x2E03},   // Ctrl+C is a key, as on the PC
      {"\x1a", 0x2C1A},   // Ctrl+Z
      {"\x0a", 0x240A},   // Ctrl+J
      {std::string(1, '\0'), 0x0300},  // Ctrl+2
      {"\x1c", 0x2B1C},   // Ctrl+Backslash
      {"\x1d", 0x1B1D},   // Ctrl+]
      {"\x1bx", 0x2D00},  // Alt+X
      {"\x1bX", 0x2D00},  // Alt+Shift+X
      {"\x1b" "1", 0x7800},  // Alt+1
      {"\x1b" "0", 0x8100},  // Alt+0
      {"\x1b=", 0x8300},  // Alt+=
      {"\x1b;", 0x2700},  // Alt+;
      {"\x1b\x7f", 0x0E00},  // Alt+Backspace
      {"\x1b\r", 0x1C00},    // Alt+Enter
  });
}

TEST(KeyDecoderTest, NonAsciiCharactersArriveAsTheirCodePageCode) {
  ExpectKeys({
      {"é", 0x0082}, {"Ç", 0x0080}, {"ß", 0x00E1}, {"£", 0x009C}, {"½", 0x00AB}, {"░", 0x00B0},
  });
  for (const std::string bytes : {"€", "ж", "😀", "\x1b" "é"}) {  // no code, or Alt with it
    const DecodedKey got = DecodeKey(bytes, false);
    EXPECT_EQ(got.kind, Kind::kUnknown) << bytes;
    EXPECT_EQ(got.length, bytes.size()) << bytes;
  }
}

TEST(KeyDecoderTest, EscAloneOrAsThePrefixOfASequence) {
  struct Case {
    std::string bytes;
    bool final;
    DecodedKey expected;
  };
  const Case cases[] = {
      {"\x1b", false, {Kind::kIncomplete, 0, 0}},
      {"\x1b", true, {Kind::kKey, key::kEsc, 1}},
      {"\x1b[", false, {Kind::kIncomplete, 0, 0}},
      {"\x1b[", true, {Kind::kKey, 0x1A00, 2}},  // Alt+[
      {"\x1bO", false, {Kind::kIncomplete, 0, 0}},
      {"\x1bO", true, {Kind::kKey, 0x1800, 2}},  // Alt+O
      {"\x1b[1;5", false, {Kind::kIncomplete, 0, 0}},
      {"\x1b[1;5", true, {Kind::kUnknown, 0, 5}},
      {"\x1b[[", false, {Kind::kIncomplete, 0, 0}},
      {"\x1b\x1b", false, {Kind::kKey, key::kEsc, 1}},
      {"\x1b\x1b[B", false, {Kind::kKey, key::kEsc, 1}},  // Esc, then Down
      {"\x1b\x1bx", false, {Kind::kKey, key::kEsc, 1}},  // Esc, then Alt+X
      {"\xc3", false, {Kind::kIncomplete, 0, 0}},       // half of a UTF-8 character
      {"\xc3", true, {Kind::kUnknown, 0, 1}},
      {"\x1b[Aq", false, {Kind::kKey, key::kGreyUp, 3}},  // one key at a time
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes) + (c.final ? " final" : ""));
    const DecodedKey got = DecodeKey(c.bytes, c.final);
    EXPECT_EQ(got.kind, c.expected.kind);
    EXPECT_EQ(got.key, c.expected.key);
    EXPECT_EQ(got.length, c.expected.length);
  }
}

// Sequences no PC key stands for are dropped whole, never typed as text.
TEST(KeyDecoderTest, UnknownSequencesAreDroppedWhole) {
  struct Case {
    std::string bytes;
    size_t length;
  };
  const Case cases[] = {
      {"\x1b[200;5~", 8},    // no paste marker with a modifier
      {"\x1b[?1;2c", 7},     // a device attributes report
      {"\x1b[<0;3M", 7},     // an SGR mouse report short of its row
      {"\x1b[<0;3;4;5M", 11},  // or with one number too many
      {"\x1b[<0;3;4~", 9},     // or with another final byte
      {"\x1b[<66;3;4M", 10},   // the wheel turned sideways
      {"\x1b[<0;0;4M", 9},     // column 0
      {"\x1b[99~", 5},       // no such key
      {"\x1b[27;5;9~", 9},  // modifyOtherKeys
      {"\x1b[97;5u", 7},     // CSI u
      {"\x1bOX", 3},
      {"\x1b\x01", 2},       // Alt+Ctrl+A
      {"\x1b[\x01", 2},      // a broken sequence: the stray byte starts the next key
      {"\x80", 1},           // a stray continuation byte
      {"\xc0\x80", 1},       // an overlong form
      {"\xed\xa0\x80", 1},   // a surrogate
      {std::string("\x1b[") + std::string(40, '1') + "~", 32},  // runaway: cut at 32 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    const DecodedKey got = DecodeKey(c.bytes, false);
    EXPECT_EQ(got.kind, Kind::kUnknown);
    EXPECT_EQ(got.length, c.length);
  }
}

// Whatever the bytes, decoding always makes progress and never reads past them.
TEST(KeyDecoderTest, ArbitraryBytesAlwaysMakeProgress) {
  uint32_t seed = 12345;
  for (int run = 0; run < 2000; ++run) {
    std::string bytes;
    const int size = 1 + static_cast<int>(seed % 12);
    for (int i = 0; i < size; ++i) {
      seed = seed * 1103515245 + 12345;
      const char pool[] = {'\x1b', '[', 'O', '1', ';', '5', '~', 'A', 'P', '\xc3', '\xa9', '\x7f', 'x'};
      bytes += pool[(seed >> 16) % sizeof pool];
    }
    size_t at = 0;
    while (at < bytes.size()) {
      const DecodedKey got = DecodeKey(std::string_view(bytes).substr(at), true);
      ASSERT_NE(got.kind, Kind::kIncomplete) << ::testing::PrintToString(bytes);
      ASSERT_GE(got.length, 1u);
      ASSERT_LE(at + got.length, bytes.size());
      at += got.length;
    }
  }
}

// The keys a stream of input gives, fed in pieces of `piece` bytes.
std::vector<uint16_t> StreamKeys(const std::string& bytes, size_t piece) {
  KeyStream stream;
  std::vector<uint16_t> keys;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    stream.Add(std::string_view(bytes).substr(at, piece));
    while (const std::optional<key::KeyCode> k = stream.Next(false)) keys.push_back(*k);
  }
  while (const std::optional<key::KeyCode> k = stream.Next(true)) keys.push_back(*k);
  EXPECT_EQ(stream.pending(), 0u);
  return keys;
}

// A paste types its printable text only: nothing in it can accept a field,
// move, leave or answer a prompt, however the terminal splits its bytes.
TEST(KeyDecoderTest, APasteTypesOnlyItsPrintableText) {
  struct Case {
    std::string bytes;
    std::vector<uint16_t> keys;
  };
  const Case cases[] = {
      {"\x1b[200~ab\r\ncd\x1b[F\tY\x1b[201~", {0x1E61, 0x3062, 0x2E63, 0x2064, 0x1559}},
      {"\x1b[200~\x1b\x1b[A\x1bOP\x1bx\x03\x7f\x1b[201~\r", {key::kEnter}},  // keys again after the end
      {"\x1b[200~é☺\x1b[201~", {0x0082}},    // code page characters, but no control glyphs
      {"\x1b[200~\x1b[201\x1b[201~x", {0x2D78}},  // a broken end marker is dropped, the real one ends
      {"\x1b[201~\r", {key::kEnter}},
  };
  for (const Case& c : cases) {
    for (size_t piece : {c.bytes.size(), size_t{1}, size_t{3}}) {
      SCOPED_TRACE(::testing::PrintToString(c.bytes) + " in pieces of " + std::to_string(piece));
      EXPECT_EQ(StreamKeys(c.bytes, piece), c.keys);
    }
  }
}

// Mouse reports are read whole, as reports: no byte of one is ever a key.
TEST(KeyDecoderTest, MouseReportsAreReadWhole) {
  using Action = MouseReport::Action;
  using Button = MouseReport::Button;
  struct Case {
    std::string bytes;
    MouseReport report;
  };
  const Case cases[] = {
      {"\x1b[<0;10;12M", {Action::kPress, Button::kLeft, 0, 10, 12}},
      {"\x1b[<0;10;12m", {Action::kRelease, Button::kLeft, 0, 10, 12}},
      {"\x1b[<2;1;1M", {Action::kPress, Button::kRight, 0, 1, 1}},
      {"\x1b[<1;80;25M", {Action::kPress, Button::kMiddle, 0, 80, 25}},
      {"\x1b[<4;5;6M", {Action::kPress, Button::kLeft, 0, 5, 6}},         // with Shift (a terminal that passes it)
      {"\x1b[<32;7;8M", {Action::kMove, Button::kLeft, 0, 7, 8}},         // a drag
      {"\x1b[<35;7;8M", {Action::kMove, Button::kNone, 0, 7, 8}},         // a move, no button down
      {"\x1b[<64;3;4M", {Action::kWheel, Button::kNone, -1, 3, 4}},
      {"\x1b[<65;3;4M", {Action::kWheel, Button::kNone, 1, 3, 4}},
      {"\x1b[<0;300;200M", {Action::kPress, Button::kLeft, 0, 300, 200}},  // past X10's reach
      {"\x1b[M +,", {Action::kPress, Button::kLeft, 0, 11, 12}},           // X10: 32 + each number
      {"\x1b[M#+,", {Action::kRelease, Button::kNone, 0, 11, 12}},
      {"\x1b[Ma!!", {Action::kWheel, Button::kNone, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    for (const bool final : {false, true}) {
      const DecodedKey got = DecodeKey(c.bytes + "q", final, {}, nullptr, true);
      EXPECT_EQ(got.kind, Kind::kMouse);
      EXPECT_EQ(got.length, c.bytes.size());
      EXPECT_EQ(got.mouse, c.report);
    }
  }
  // A report cut short waits for its rest; given up on, it goes whole.
  for (const std::string_view part : {"\x1b[<", "\x1b[<0;10", "\x1b[<0;10;12", "\x1b[M", "\x1b[M +"}) {
    SCOPED_TRACE(::testing::PrintToString(part));
    EXPECT_EQ(DecodeKey(part, false, {}, nullptr, true).kind, Kind::kIncomplete);
    const DecodedKey dropped = DecodeKey(part, true, {}, nullptr, true);
    EXPECT_EQ(dropped.kind, Kind::kUnknown);
    EXPECT_EQ(dropped.length, part.size());
  }
  // "Esc [ M" is a report only while the terminal was asked for them, and
  // where it is not one of the terminal's keys (F1 on SCO consoles): else it
  // would take the three keys after it along.
  const std::vector<TerminalKey> sco{{"\x1b[M", key::kF1}, {"\x1b[<", key::kF2}};
  EXPECT_EQ(DecodeKey("\x1b[<0;1;1M", false, sco, nullptr, true).kind, Kind::kMouse);
  const DecodedKey f1 = DecodeKey("\x1b[Mabc", false, sco, nullptr, true);
  EXPECT_EQ(f1.kind, Kind::kKey);
  EXPECT_EQ(f1.key, key::kF1);
  EXPECT_EQ(f1.length, 3u);
  const DecodedKey not_asked = DecodeKey("\x1b[Mabc", false);
  EXPECT_NE(not_asked.kind, Kind::kMouse);
  EXPECT_EQ(not_asked.length, 3u) << "the three letters after it stay keys";
}

// However the terminal splits them, reports come out among the keys in the
// order they came, and none of their bytes types anything.
TEST(KeyDecoderTest, AStreamGivesReportsAmongTheKeys) {
  const std::string bytes = "a\x1b[<0;10;12M\x1b[<0;10;12m\x1b[M +,\r\x1b[<64;1;1M\x1b[A";
  for (size_t piece : {bytes.size(), size_t{1}, size_t{4}}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    KeyStream stream;
    stream.SetMouseReports(true);
    std::vector<TerminalInput> got;
    for (size_t at = 0; at < bytes.size(); at += piece) {
      stream.Add(std::string_view(bytes).substr(at, piece));
      while (std::optional<TerminalInput> in = stream.NextInput(false)) got.push_back(*in);
    }
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0].key, 0x1E61);
    EXPECT_EQ(got[1].mouse->action, MouseReport::Action::kPress);
    EXPECT_EQ(got[2].mouse->action, MouseReport::Action::kRelease);
    EXPECT_EQ(got[3].mouse->column, 11);
    EXPECT_EQ(got[4].key, key::kEnter);
    EXPECT_EQ(got[5].mouse->wheel, -1);
    EXPECT_EQ(got[6].key, key::kGreyUp);
    for (const size_t i : {0u, 4u, 6u}) EXPECT_FALSE(got[i].mouse) << i;
  }
  KeyStream keys_only;
  keys_only.SetMouseReports(true);
  keys_only.Add(bytes);
  std::vector<uint16_t> keys;
  while (const std::optional<key::KeyCode> k = keys_only.Next(false)) keys.push_back(*k);
  EXPECT_EQ(keys, (std::vector<uint16_t>{0x1E61, key::kEnter, key::kGreyUp}));
}

// Over a slow link the Esc delay may pass in the middle of a report: its
// start is dropped then, and so is the rest when it comes, so that none of
// its digits is typed into a field.
TEST(KeyDecoderTest, AReportCutByTheEscDelayIsDroppedWhole) {
  struct Case {
    std::string first, late;
  };
  const Case cases[] = {
      {"\x1b[<0;1", "0;12M"}, {"\x1b[<", "0;10;12m"}, {"\x1b[<0;10;12", "M"}, {"\x1b[M", " +,"}, {"\x1b[M +", ","}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.first));
    KeyStream stream;
    stream.SetMouseReports(true);
    stream.Add(c.first);
    EXPECT_EQ(stream.NextInput(false), std::nullopt);
    EXPECT_EQ(stream.NextInput(true), std::nullopt) << "given up on";
    for (const char byte : c.late) {
      stream.Add(std::string(1, byte));
      EXPECT_EQ(stream.Next(false), std::nullopt) << byte;
    }
    stream.Add("a");
    EXPECT_EQ(stream.Next(false), 0x1E61) << "typing goes on";
  }
  // Where the terminal was not asked for reports, what follows such a start
  // is typed: Alt+[ then "<", or "M", then digits, over a slow link.
  for (const std::string first : {"\x1b[<", "\x1b[M"}) {
    KeyStream stream;
    stream.Add(first);
    EXPECT_EQ(stream.NextInput(false), std::nullopt);
    EXPECT_EQ(stream.NextInput(true), std::nullopt);
    stream.Add("70");
    EXPECT_EQ(stream.Next(false), 0x0837) << first;
    EXPECT_EQ(stream.Next(false), 0x0B30) << first;
  }
}

TEST(KeyDecoderTest, AStreamWaitsForTheRestOfASequenceAndDropsUnknownOnesAsTheyCome) {
  KeyStream stream;
  stream.Add("\x1b[?1;2c\x1b[<0;3;4M\x1b[");  // a report, seen by Next as no key
  EXPECT_EQ(stream.Next(false), std::nullopt);
  EXPECT_EQ(stream.pending(), 2u) << "only the incomplete sequence waits";
  stream.Add("B");
  EXPECT_EQ(stream.Next(false), key::kGreyDown);
  stream.Add("\x1b[200~");
  EXPECT_EQ(stream.Next(false), std::nullopt);
  EXPECT_TRUE(stream.pasting());
  stream.Add("\x1b");
  EXPECT_EQ(stream.Next(true), std::nullopt) << "a lone Esc in a paste is dropped";
  EXPECT_EQ(stream.pending(), 0u);
}

// The key strings of vt100's terminfo entry: its F5 to F10 are keypad
// sequences that mean digits to the built-in table, and its Backspace is ^H.
const std::vector<TerminalKey> kVt100Keys{
    {"\x1bOP", key::kF1}, {"\x1bOt", key::kF5},     {"\x1bOw", key::kF9},      {"\x1bOx", key::kF10},
    {"\x08", key::kBackspace}, {"\x1bOA", key::kGreyUp}, {"\x1b[11;2~", key::kF11},
};

TEST(KeyDecoderTest, TheTerminalsOwnKeyStringsComeBeforeTheBuiltInOnes) {
  struct Case {
    std::string bytes;
    bool final;
    DecodedKey with_terminfo;
    DecodedKey built_in;
  };
  const Case cases[] = {
      {"\x1bOt", false, {Kind::kKey, key::kF5, 3}, {Kind::kKey, 0x4B34, 3}},  // keypad 4 otherwise
      {"\x1bOwx", false, {Kind::kKey, key::kF9, 3}, {Kind::kKey, 0x4737, 3}},
      {"\x1bOx", true, {Kind::kKey, key::kF10, 3}, {Kind::kKey, 0x4838, 3}},
      {"\x1bOA", false, {Kind::kKey, key::kGreyUp, 3}, {Kind::kKey, key::kGreyUp, 3}},
      {"\x1b[A", false, {Kind::kKey, key::kGreyUp, 3}, {Kind::kKey, key::kGreyUp, 3}},  // not in the entry
      {"\x08", false, {Kind::kKey, key::kBackspace, 1}, {Kind::kKey, key::kBackspace, 1}},
      {"\x1bO", false, {Kind::kIncomplete, 0, 0}, {Kind::kIncomplete, 0, 0}},
      {"\x1bO", true, {Kind::kKey, 0x1800, 2}, {Kind::kKey, 0x1800, 2}},  // Alt+O
      // A prefix of a longer entry string waits; once final, the built-in table decides.
      {"\x1b[11;2", false, {Kind::kIncomplete, 0, 0}, {Kind::kIncomplete, 0, 0}},
      {"\x1b[11~", false, {Kind::kKey, key::kF1, 5}, {Kind::kKey, key::kF1, 5}},
      {"\x1b[11;2~", false, {Kind::kKey, key::kF11, 7}, {Kind::kKey, 0x5400, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(DecodeKey(c.bytes, c.final, kVt100Keys), c.with_terminfo);
    EXPECT_EQ(DecodeKey(c.bytes, c.final), c.built_in);
  }
}

// Strings that would swallow typed text are never taken as keys.
TEST(KeyDecoderTest, OnlyKeyStringsThatCannotBeTypedTextAreUsed) {
  for (const std::string& bytes : std::vector<std::string>{"\x1bOt", "\x1b[A", "\x08", "\x7f", "\x9b" "A"})
    EXPECT_TRUE(UsableKeyString(bytes)) << ::testing::PrintToString(bytes);
  for (const std::string& bytes :
       std::vector<std::string>{"", "\x1b", "a", "F5", "\x08x", "\xc3\xa9", std::string(33, '\x1b')})
    EXPECT_FALSE(UsableKeyString(bytes)) << ::testing::PrintToString(bytes);

  KeyStream stream;
  stream.SetTerminalKeys(std::vector<TerminalKey>{{"q", key::kF1}, {"\x1bOt", key::kF5}});
  stream.Add("q\x1bOt");
  EXPECT_EQ(stream.Next(false), 0x1071) << "q types itself";
  EXPECT_EQ(stream.Next(false), key::kF5);
}

// A paste whose end marker never comes ends after a silence (the host calls
// EndPaste) or once it is longer than any paste can be: keys count again.
TEST(KeyDecoderTest, APasteWithoutItsEndMarkerEnds) {
  KeyStream silent;
  silent.Add("\x1b[200~a\r");
  EXPECT_EQ(silent.Next(false), 0x1E61);
  EXPECT_EQ(silent.Next(false), std::nullopt) << "a line break in a paste is dropped";
  silent.EndPaste();
  silent.Add("\r");
  EXPECT_EQ(silent.Next(false), key::kEnter);

  KeyStream flood;
  flood.Add("\x1b[200~");
  flood.Add(std::string(KeyStream::kMaxPasteBytes, '\r'));
  EXPECT_EQ(flood.Next(false), std::nullopt);
  EXPECT_TRUE(flood.pasting());
  flood.Add("\r\r");
  EXPECT_EQ(flood.Next(false), key::kEnter) << "the byte past the limit ended the paste";
  EXPECT_FALSE(flood.pasting());
}

// Outside UTF-8 a byte from 80h up is a character of the locale's set,
// typed as the code page 437 code that shows it; one code page 437 lacks, a
// C1 control, and Alt with such a byte, are dropped.
TEST(KeyDecoderTest, SingleByteLocalesTypeTheirLettersAsCodePage437) {
  struct Case {
    std::string codeset;
    std::string bytes;
    DecodedKey key;
  };
  const Case cases[] = {
      {"ISO-8859-1", "\xE9", {Kind::kKey, 0x82, 1}},   // é
      {"ISO-8859-1", "\xC4x", {Kind::kKey, 0x8E, 1}},  // Ä
      {"ISO-8859-1", "\xA4", {Kind::kUnknown, 0, 1}},  // ¤
      {"ISO-8859-1", "\x9B", {Kind::kUnknown, 0, 1}},  // C1
      {"ISO-8859-15", "\xE9", {Kind::kKey, 0x82, 1}},
      {"ISO-8859-15", "\xA4", {Kind::kUnknown, 0, 1}},  // €
      {"ISO-8859-15", "\xDF", {Kind::kKey, 0xE1, 1}},   // ß
      {"KOI8-R", "\x9C", {Kind::kKey, 0xF8, 1}},        // °
      {"KOI8-R", "\xC1", {Kind::kUnknown, 0, 1}},       // а
      {"KOI8-R", "\x1b\x9C", {Kind::kUnknown, 0, 2}},  // Alt+°
      {"UTF-8", "\xC3\xA9", {Kind::kKey, 0x82, 2}},
      {"UTF-8", "\xE9", {Kind::kUnknown, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codeset + " " + ::testing::PrintToString(c.bytes));
    const pc::Charset charset = pc::Charset::Named(c.codeset);
    EXPECT_EQ(DecodeKey(c.bytes, true, {}, &charset), c.key);
  }
  KeyStream stream;
  stream.SetCharset(pc::Charset::Named("ISO-8859-15"));
  stream.Add("\x1b[200~\xE9\x1b[201~\xC9");
  EXPECT_EQ(stream.Next(false), 0x82) << "pasted";
  EXPECT_EQ(stream.Next(false), 0x90) << "typed";
}

}  // namespace
}  // namespace rore::host
