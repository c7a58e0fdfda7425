/*
 * Tests the field input unit's line editor and its cursor control on a scripted machine. Each test
 * builds a Rig, queues keys on its host, then calls EditLine, which reads those keys back. on_wait
 * callbacks sample the screen, cursor and LastEditKey at every key read. Results are checked as
 * the returned text, LastEditKey, the speaker tones logged for refusals, and the cells and
 * attributes left on screen. The key table covers one editing rule per row; the other tests cover
 * drawing, cursor shapes, mode persistence, field placement and wrapping at a window's edge.
 */
#include "input/field_input.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "hosts/scripted/scripted_host.h"
#include "pc/bios_data_area.h"
#include "pc/key_codes.h"

namespace rore::input {
namespace {

namespace key = pc::key;

// Fills the field's cells past the text; Field() pads expected rows with it.
constexpr uint8_t kShade = 0xB1;
// Differs from kFieldAttr so a check can tell whether the editor left the field in the caller's
// colours or its own.
constexpr uint8_t kCallerAttr = 0x02;
constexpr uint8_t kFieldAttr = 0x1E;

// A default profile with only the adapter changed.
pc::Profile WithAdapter(pc::Adapter adapter) {
  pc::Profile profile;
  profile.adapter = adapter;
  return profile;
}

// A machine with the console and the field input unit started, the cursor at
// (10, 5) and the caller's attribute set.
struct Rig {
  // Members are built in declaration order (host, pc, console, input), and each one is handed the
  // one before, so reordering the fields below would pass unbuilt objects. FieldAttr is set here
  // because FieldInput copies the console's attribute when it is constructed.
  explicit Rig(pc::Adapter adapter = pc::Adapter::kVgaColor)
      : pc(WithAdapter(adapter), host), console(pc), input(pc, console) {
    input.FieldAttr = kFieldAttr;
    console.SetTextAttr(kCallerAttr);
    console.GotoXY(10, 5);
  }
  // The BIOS data area word the editor's cursor changes land in: start line in the high byte, end
  // line in the low; 2000h has bit 5 set, which hides the cursor.
  uint16_t CursorShape() const { return pc.PeekWord(pc::bda::At(pc::bda::kCursorShape)); }
  std::vector<pc::Tone> Tones() { return pc.speaker().log(); }
  // The field's cells from column `col` of row `row`, `n` of them, as bytes.
  std::string Cells(int col, int row, int n) const {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(host::CharAt(pc, col + i, row)));
    return s;
  }
  bool AttrsAre(int col, int row, int n, uint8_t attr) const {
    for (int i = 0; i < n; ++i)
      if (host::AttrAt(pc, col + i, row) != attr) return false;
    return true;
  }

  host::ScriptedHost host;
  pc::Machine pc;
  pc::Console console;
  FieldInput input;
};

// Pads with the shade, or truncates a longer text: Field("x", 6) is "x" followed by five shade
// bytes.
std::string Field(std::string_view text, size_t width) {
  std::string s(text);
  s.resize(width, static_cast<char>(kShade));
  return s;
}

// Keys as typed: characters given as text, other keys by code.
using KeyList = std::vector<std::variant<uint16_t, std::string>>;

// Keys typed at a human pace, each after the one before has been dealt
// with: a refusal sounds in full (typed ahead, it would be cut short).
void TypeAll(host::ScriptedHost& host, const KeyList& keys) {
  // Far longer than a 15 ms refusal tone, so each tone is logged whole before the next key
  // arrives.
  constexpr uint32_t kKeyGapMs = 500;
  for (const auto& k : keys) {
    // A uint16_t is a key code typed as is; a string is typed one character at a time through
    // KeyForChar.
    if (std::holds_alternative<uint16_t>(k)) {
      host.Pause(kKeyGapMs);
      host.Type(std::get<uint16_t>(k));
    } else {
      for (const char c : std::get<std::string>(k)) {
        host.Pause(kKeyGapMs);
        host.Type(host::ScriptedHost::KeyForChar(c));
      }
    }
  }
}

// char_class indexes FieldCharSets; refusals is the number of tones expected; last_key is the
// expected LastEditKey.
struct EditCase {
  const char* name;
  std::string start;
  uint16_t max_len;
  uint8_t char_class;
  bool insert;
  KeyList keys;
  std::string result;
  uint16_t last_key;
  int refusals;  // 450 Hz / 15 ms tones
};

TEST(EditLine, KeyTable) {
  // clang-format off
  const EditCase cases[] = {
      {"enter at once", "ABC", 12, 1, false, {key::kEnter}, "ABC", key::kEnter, 0},
      {"first letter replaces", "ABC", 12, 1, false, {"x", key::kEnter}, "x", key::kEnter, 0},
      {"first letters replace", "ABC", 12, 1, true, {"xy", key::kEnter}, "xy", key::kEnter, 0},
      {"right, overwrite", "ABC", 12, 1, false, {key::kRight, "x", key::kEnter}, "AxC", key::kEnter, 0},
      {"right, insert", "ABC", 12, 1, true, {key::kRight, "x", key::kEnter}, "AxBC", key::kEnter, 0},
      {"overwrite appends", "ABC", 12, 1, false, {key::kEnd, "xy", key::kEnter}, "ABCxy", key::kEnter, 0},
      {"full field refuses", "ABCD", 4, 1, false, {key::kEnd, "x", key::kEnter}, "ABCD", key::kEnter, 1},
      {"full field refuses insert", "ABCD", 4, 1, true, {key::kRight, "x", key::kEnter}, "ABCD", key::kEnter, 1},
      {"overwrite in a full field", "ABCD", 4, 1, false, {key::kRight, "x", key::kEnter}, "AxCD", key::kEnter, 0},
      {"backspace at position 1", "ABC", 12, 1, false, {key::kBackspace, key::kEnter}, "ABC", key::kEnter, 1},
      {"backspace at the end", "ABC", 12, 1, false, {key::kEnd, key::kBackspace, key::kEnter}, "AB", key::kEnter, 0},
      {"del past the end", "ABC", 12, 1, false, {key::kEnd, key::kDel, key::kEnter}, "ABC", key::kEnter, 0},
      {"del at position 1", "ABC", 12, 1, false, {key::kDel, key::kEnter}, "BC", key::kEnter, 0},
      {"del on an empty text", "", 12, 1, false, {key::kDel, key::kEnter}, "", key::kEnter, 0},
      {"del then type edits", "ABC", 12, 1, false, {key::kDel, "x", key::kEnter}, "xC", key::kEnter, 0},
      {"left", "ABC", 12, 1, false, {key::kEnd, key::kLeft, "x", key::kEnter}, "ABx", key::kEnter, 0},
      {"left stops at 1", "ABC", 12, 1, false, {key::kLeft, key::kLeft, "x", key::kEnter}, "xBC", key::kEnter, 0},
      {"right stops after the text", "AB", 12, 1, false, {key::kRight, key::kRight, key::kRight, "x", key::kEnter}, "ABx", key::kEnter, 0},
      {"home", "ABC", 12, 1, false, {key::kEnd, key::kHome, "x", key::kEnter}, "xBC", key::kEnter, 0},
      {"esc after changes", "ABC", 12, 1, false, {key::kRight, "xy", key::kEsc}, "ABC", key::kEsc, 0},
      {"tab accepts", "ABC", 12, 1, false, {key::kEnd, "x", key::kTab}, "ABCx", key::kTab, 0},
      {"up accepts", "ABC", 12, 1, false, {key::kRight, "x", key::kUp}, "AxC", key::kUp, 0},
      {"grey up reads as up", "ABC", 12, 1, false, {key::kRight, "x", key::kGreyUp}, "AxC", key::kUp, 0},
      {"f10 accepts", "ABC", 12, 1, false, {key::kRight, "x", key::kF10}, "AxC", key::kF10, 0},
      {"class 0 refuses letters", "12", 4, 0, false, {"a", "5", key::kEnter}, "52", key::kEnter, 1},
      {"class 0 takes digits", "12", 4, 0, false, {"907", key::kEnter}, "907", key::kEnter, 0},
      {"class 1 takes control codes", "AB", 12, 1, false, {key::kEnd, uint16_t{0x2207}, key::kEnter}, "AB\x07", key::kEnter, 0},
      {"ins toggles twice", "ABC", 12, 1, false, {key::kIns, key::kIns, key::kRight, "x", key::kEnter}, "AxC", key::kEnter, 0},
  };
  // clang-format on
  for (const EditCase& c : cases) {
    // Labels any failure below with the case's name.
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.input.InsertMode = c.insert;
    // Set 0 starts empty, so filling it with digits is what makes class 0 refuse letters in the
    // table.
    for (char d = '0'; d <= '9'; ++d) rig.input.FieldCharSets[0].set(d);  // as the picker fills it
    TypeAll(rig.host, c.keys);
    // Arguments are the field width, the prompt, the starting text and the character class.
    EXPECT_EQ(rig.input.EditLine(c.max_len, "", c.start, c.char_class), c.result);
    EXPECT_EQ(rig.input.LastEditKey, c.last_key);
    // Every queued key was read, so the edit ended on the case's last key and not earlier.
    EXPECT_EQ(rig.host.StepsLeft(), 0u);
    const std::vector<pc::Tone> tones = rig.Tones();
    ASSERT_EQ(tones.size(), static_cast<size_t>(c.refusals));
    for (const pc::Tone& t : tones) {
      EXPECT_EQ(t.hz, 450u);
      EXPECT_EQ(t.stop_ms - t.start_ms, 15u);
    }
    // Afterwards the field shows the result over the background, in the
    // caller's attribute, which is the console's attribute again.
    EXPECT_EQ(rig.Cells(10, 5, c.max_len), Field(c.result, c.max_len));
    EXPECT_TRUE(rig.AttrsAre(10, 5, c.max_len, kCallerAttr));
    EXPECT_EQ(rig.console.TextAttr(), kCallerAttr);
  }
}

TEST(EditLine, DrawsTheFieldInFieldAttrWhileEditing) {
  Rig rig;
  std::vector<std::string> seen;
  // on_wait runs before each key is taken, so seen holds the screen as each key finds it.
  rig.host.on_wait = [&](pc::Machine&, pc::WaitKind kind) {
    if (kind != pc::WaitKind::kKeyRead) return;
    seen.push_back(rig.Cells(10, 5, 6));
    EXPECT_TRUE(rig.AttrsAre(10, 5, 6, kFieldAttr));
    EXPECT_EQ(rig.console.WhereY(), 5);
  };
  rig.host.TypeText("x");
  rig.host.Type(key::kEnter);
  // The first letter typed replaces the whole starting text.
  EXPECT_EQ(rig.input.EditLine(6, "", "ABCD", 1), "x");
  // The starting text over the shade, then the typed letter over a fresh background.
  EXPECT_EQ(seen, (std::vector<std::string>{Field("ABCD", 6), Field("x", 6)}));
}

TEST(EditLine, CursorFollowsPositionAndMode) {
  const struct {
    pc::Adapter adapter;
    bool insert;
    uint16_t typing_shape;
  } cases[] = {
      {pc::Adapter::kVgaColor, false, 0x0607},
      {pc::Adapter::kVgaColor, true, 0x0207},
      {pc::Adapter::kMda, false, 0x0B0C},
      {pc::Adapter::kMda, true, 0x020C},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "insert " << c.insert);
    Rig rig(c.adapter);
    rig.input.InsertMode = c.insert;
    std::vector<std::pair<int, uint16_t>> seen;  // cursor column and shape at each key wait
    // Expected: column 10 at position 1; after End, column 14, just past the full field, with the
    // cursor hidden (2000h); after Left, column 13 with the typing shape again.
    rig.host.on_wait = [&](pc::Machine&, pc::WaitKind kind) {
      if (kind != pc::WaitKind::kKeyRead) return;
      seen.emplace_back(rig.console.WhereX(), rig.CursorShape());
    };
    rig.host.Type(key::kEnd);
    rig.host.Type(key::kLeft);
    rig.host.Type(key::kEnter);
    rig.input.EditLine(4, "", "ABCD", 1);
    EXPECT_EQ(seen, (std::vector<std::pair<int, uint16_t>>{
                        {10, c.typing_shape}, {14, 0x2000}, {13, c.typing_shape}}));
  }
}

// CursorOff gives 2000h on every adapter listed; CursorOn gives one scan line, 6 on the colour
// cards and 12 on the monochrome ones.
TEST(FieldInput, CursorOnAndOffByVideoMode) {
  const struct {
    pc::Adapter adapter;
    uint16_t on, off;
  } cases[] = {
      {pc::Adapter::kVgaColor, 0x0606, 0x2000},
      {pc::Adapter::kCga, 0x0606, 0x2000},
      {pc::Adapter::kMda, 0x0C0C, 0x2000},
      {pc::Adapter::kHercules, 0x0C0C, 0x2000},
  };
  for (const auto& c : cases) {
    Rig rig(c.adapter);
    rig.input.CursorOff();
    EXPECT_EQ(rig.CursorShape(), c.off);
    rig.input.CursorOn();
    EXPECT_EQ(rig.CursorShape(), c.on);
  }
}

// Built without a Rig so that FieldAttr's copy of the console attribute (4Eh) is seen before
// anything overwrites it.
TEST(FieldInput, StartUpTakesTheConsoleAttributeAndFillsSetOne) {
  host::ScriptedHost host;
  pc::Machine pc(pc::Profile{}, host);
  pc::Console console(pc);
  console.SetTextAttr(0x4E);
  FieldInput input(pc, console);
  EXPECT_EQ(input.FieldAttr, 0x4E);
  EXPECT_TRUE(input.FieldCharSets[1].all());
  EXPECT_TRUE(input.FieldCharSets[0].none());
  EXPECT_FALSE(input.InsertMode);
  EXPECT_EQ(input.LastEditKey, 0);
}

// The first edit only toggles Ins; the second edit proves the mode carried over by inserting.
TEST(EditLine, InsertModeOutlivesTheEdit) {
  Rig rig;
  rig.host.Type(key::kIns);
  rig.host.Type(key::kEnter);
  EXPECT_EQ(rig.input.EditLine(12, "", "ABC", 1), "ABC");
  EXPECT_TRUE(rig.input.InsertMode);

  // A fresh row, so the second field does not draw over the first.
  rig.console.GotoXY(10, 7);
  rig.host.Type(key::kRight);
  rig.host.TypeText("x");
  rig.host.Type(key::kEnter);
  EXPECT_EQ(rig.input.EditLine(12, "", "ABC", 1), "AxBC");
  EXPECT_TRUE(rig.input.InsertMode);
}

// The callback sees 0 at the first key read, so the F10 left from before was cleared on entry.
TEST(EditLine, LastEditKeyIsClearedWhenAnEditStarts) {
  Rig rig;
  rig.input.LastEditKey = key::kF10;
  rig.host.on_wait = [&](pc::Machine&, pc::WaitKind kind) {
    if (kind != pc::WaitKind::kKeyRead) return;
    EXPECT_EQ(rig.input.LastEditKey, 0);
  };
  rig.host.Type(key::kEnter);
  rig.input.EditLine(4, "", "1", 1);
  EXPECT_EQ(rig.input.LastEditKey, key::kEnter);
}

TEST(EditLine, DelPastTheEndTouchesNothingOutsideTheField) {
  // A full field ends right before the cell after it; Del with the cursor
  // after the text has nothing to delete and must not draw there.
  for (const bool insert : {false, true}) {
    SCOPED_TRACE(testing::Message() << "insert " << insert);
    Rig rig;
    rig.input.InsertMode = insert;
    const pc::TextScreen screen = rig.pc.ActiveScreen();
    // Cell (14, 5) in 1-based coordinates is index 4 * 80 + 13 = 333; two bytes per cell
    // (character, then attribute) give offset 666.
    const uint16_t after_field = (4 * 80 + 13) * 2;  // (14, 5)
    rig.pc.Poke(screen.base + after_field, '|');
    rig.pc.Poke(screen.base + static_cast<uint16_t>(after_field + 1), 0x07);
    std::vector<std::string> seen;
    rig.host.on_wait = [&](pc::Machine&, pc::WaitKind kind) {
      if (kind == pc::WaitKind::kKeyRead) seen.push_back(rig.Cells(10, 5, 5));
    };
    rig.host.Type(key::kEnd);
    rig.host.Type(key::kDel);
    rig.host.Type(key::kEnter);
    EXPECT_EQ(rig.input.EditLine(4, "", "ABCD", 1), "ABCD");
    // All three key reads (before End, Del and Enter) find the field and the marker unchanged.
    EXPECT_EQ(seen, std::vector<std::string>(3, "ABCD|"));
    EXPECT_EQ(rig.Cells(10, 5, 5), "ABCD|");
    EXPECT_EQ(host::AttrAt(rig.pc, 14, 5), 0x07);
    EXPECT_TRUE(rig.Tones().empty());
  }
}

// The field stays when its last cell lands on column 78 or before: 49 + 30 - 1 = 78 stays, while
// 50 + 30 - 1 = 79 moves to column 1 of the next row. Likewise 75 + 4 - 1 = 78 stays and 76 + 4 -
// 1 = 79 moves.
TEST(EditLine, FieldMovesToTheNextRowWhenItWouldPassColumn79) {
  const struct {
    uint8_t prompt_end;  // column the cursor stands in after the prompt
    uint16_t max_len;
    int field_col, field_row;
  } cases[] = {
      {60, 30, 1, 6}, {49, 30, 49, 5},  // ends at column 78: stays
      {50, 30, 1, 6}, {75, 4, 75, 5},  {76, 4, 1, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "column " << int{c.prompt_end} << " MaxLen " << c.max_len);
    Rig rig;
    const std::string prompt = "Name: ";
    // Starts the six-character prompt so that it ends just before column prompt_end.
    rig.console.GotoXY(static_cast<uint8_t>(c.prompt_end - prompt.size()), 5);
    rig.host.Type(key::kEnter);
    EXPECT_EQ(rig.input.EditLine(c.max_len, prompt, "QE", 1), "QE");
    EXPECT_EQ(host::RowText(rig.pc, 5, c.prompt_end - prompt.size(), c.prompt_end - 1), prompt);
    // Whether or not the field moves, the prompt stays on row 5 in the caller's attribute.
    EXPECT_TRUE(rig.AttrsAre(c.prompt_end - prompt.size(), 5, prompt.size(), kCallerAttr));
    EXPECT_EQ(rig.Cells(c.field_col, c.field_row, c.max_len), Field("QE", c.max_len));
  }
}

TEST(EditLine, ShowsControlCodesInTheTextAsGlyphs) {
  // A setting read from a file may hold any byte; the field shows each one as
  // a cell and the console does not act on it (no bell, no cursor jump).
  Rig rig;
  // The literal is split so that each \x escape stops at two digits; written as one literal,
  // "\x07B" would read B as a further hex digit.
  const std::string start = std::string("A\x07") + "B\x08" + "C\x0A" + "D\x0D" + "E";
  std::vector<std::string> seen;
  rig.host.on_wait = [&](pc::Machine&, pc::WaitKind kind) {
    if (kind != pc::WaitKind::kKeyRead) return;
    seen.push_back(rig.Cells(10, 5, 12));
  };
  rig.host.Type(key::kEnd);
  rig.host.Type(key::kEnter);
  EXPECT_EQ(rig.input.EditLine(12, "", start, 1), start);
  EXPECT_TRUE(rig.Tones().empty());
  // Two key reads: one before End and one before Enter.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], Field(start, 12));
  EXPECT_EQ(rig.Cells(10, 5, 12), Field(start, 12));
  EXPECT_TRUE(rig.AttrsAre(10, 5, 12, kCallerAttr));
  // 20h is a blank; a control code acted on (a line feed, say) would have moved output down here.
  EXPECT_EQ(host::CharAt(rig.pc, 10, 6), 0x20);  // nothing leaked onto the next row
}

TEST(EditLine, GlyphAtTheWindowEdgeWrapsLikeAnyCharacter) {
  Rig rig;
  // A 40-column window. The width-4 field at column 36 covers 36-39, so the fifth character, 07h,
  // fills column 40 and "EF" wraps to columns 1-2 of row 11.
  rig.console.Window(1, 1, 40, 25);
  rig.console.GotoXY(36, 10);
  rig.host.Type(key::kEnter);
  // Split like the string above, so that \x07 does not take E and F as further hex digits.
  const std::string start =
      "ABCD\x07"
      "EF";  // longer than the field: the text runs on
  EXPECT_EQ(rig.input.EditLine(4, "", start, 1), start);
  EXPECT_EQ(rig.Cells(36, 10, 5), "ABCD\x07");
  EXPECT_EQ(rig.Cells(1, 11, 2), "EF");
  EXPECT_TRUE(rig.Tones().empty());
}

}  // namespace
}  // namespace rore::input
