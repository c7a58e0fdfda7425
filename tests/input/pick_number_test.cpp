/*
 * Drives PickNumber with scripted keystrokes and checks the value returned, the speaker tones and
 * the echo left on screen. The Rig places the cursor and sets the colours. Type turns a list of
 * keys and strings into paced keystrokes, and TonesOf counts logged tones of one pitch and length.
 * A rejected entry beeps at 400 Hz for 250 ms and reopens the field from the current value. A key
 * the line editor refuses beeps at 450 Hz for 15 ms.
 */
#include "input/pick_number.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "hosts/scripted/scripted_host.h"
#include "pc/key_codes.h"

namespace rore::input {
namespace {

namespace key = pc::key;

using KeyList = std::vector<std::variant<uint16_t, std::string>>;

// The form's use: cursor at (39, 5), attribute 2, bounds 1 and 127.
struct Rig {
  // Declaration order matters here: pc takes host, console takes pc, and input takes both.
  Rig() : pc(pc::Profile{}, host), console(pc), input(pc, console) {
    input.FieldAttr = 0x1E;
    console.SetTextAttr(0x02);
    console.GotoXY(39, 5);
  }
  // Keys typed at a human pace, so that every rejection sounds in full.
  void Type(const KeyList& keys) {
    // Each key waits 500 ms first, twice the 250 ms rejection tone, so the next key never cuts a
    // tone short.
    constexpr uint32_t kKeyGapMs = 500;
    for (const auto& k : keys) {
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
  size_t TonesOf(uint32_t hz, uint64_t ms) {
    size_t n = 0;
    // A tone counts only with the exact pitch and the exact length, so a shortened tone drops out
    // of both counts.
    for (const pc::Tone& t : pc.speaker().log()) n += t.hz == hz && t.stop_ms - t.start_ms == ms;
    return n;
  }

  host::ScriptedHost host;
  pc::Machine pc;
  pc::Console console;
  FieldInput input;
};

struct PickCase {
  const char* name;
  uint16_t low, high, current;
  KeyList keys;
  uint16_t result;
  size_t rejections;  // 400 Hz / 250 ms
  size_t refusals;    // the line editor's 450 Hz / 15 ms
  int echo_col;       // where the echo starts on row 5
  std::string echo;
};

// The cases show these rules. F10 takes a value past the upper bound (200) but not one past 16
// bits (99999 gives the current 5). Esc gives the current value. Four digits fit under a bound of
// 127 and five under 65535. A refused first key leaves the field unopened, so the next digit
// overwrites only its first character ("a1" gives 12).
TEST(PickNumber, Cases) {
  // clang-format off
  const PickCase cases[] = {
      {"enter at once", 1, 127, 62, {key::kEnter}, 62, 0, 0, 40, "  62"},
      {"a new number", 1, 127, 62, {"70", key::kEnter}, 70, 0, 0, 40, "  70"},
      {"above the bound, retried", 1, 127, 62, {"200", key::kEnter, key::kEnter}, 62, 1, 0, 40, "  62"},
      {"above the bound with F10", 1, 127, 62, {"200", key::kF10}, 200, 0, 0, 40, " 200"},
      {"below the bound", 1, 127, 62, {"0", key::kEnter, "5", key::kEnter}, 5, 1, 0, 40, "   5"},
      {"emptied, enter", 1, 127, 62, {key::kDel, key::kDel, key::kEnter, key::kEnter}, 62, 1, 0, 40, "  62"},
      {"emptied, esc", 1, 127, 62, {key::kDel, key::kDel, key::kEsc}, 62, 0, 0, 40, "  62"},
      {"emptied, F10", 1, 127, 62, {key::kDel, key::kDel, key::kF10}, 62, 0, 0, 39, " 62"},
      {"esc after typing", 1, 127, 62, {"99", key::kEsc}, 62, 0, 0, 40, "  62"},
      {"leading zeros", 1, 127, 62, {"007", key::kEnter}, 7, 0, 0, 40, "   7"},
      {"four digits at most", 1, 127, 62, {"12345", key::kF10}, 1234, 0, 1, 40, "1234"},
      {"letters refused", 1, 127, 62, {"a1", key::kEnter}, 12, 0, 1, 40, "  12"},
      {"up accepts within bounds", 1, 127, 62, {"9", key::kUp}, 9, 0, 0, 40, "   9"},
      {"tab out of bounds retried", 1, 127, 62, {"300", key::kTab, "3", key::kTab}, 3, 1, 0, 40, "   3"},
      {"two rejections", 1, 127, 62, {"0", key::kEnter, "999", key::kEnter, key::kEnter}, 62, 2, 0, 40, "  62"},
      {"upper bound itself", 1, 127, 62, {"127", key::kEnter}, 127, 0, 0, 40, " 127"},
      {"wide bounds", 0, 65535, 5, {"65535", key::kEnter}, 65535, 0, 0, 40, " 65535"},
      {"past 16 bits retried", 0, 65535, 5, {"65536", key::kEnter, key::kEnter}, 5, 1, 0, 40, "     5"},
      {"past 16 bits with F10", 0, 65535, 5, {"99999", key::kF10}, 5, 0, 0, 39, "  5"},
  };
  // clang-format on
  for (const PickCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.Type(c.keys);
    EXPECT_EQ(PickNumber(rig.input, "", c.low, c.high, c.current), c.result);
    // Every scripted key must be used up, so a result reached before the last key fails here.
    EXPECT_EQ(rig.host.StepsLeft(), 0u);
    EXPECT_EQ(rig.TonesOf(400, 250), c.rejections);
    EXPECT_EQ(rig.TonesOf(450, 15), c.refusals);
    // The log must hold no tone other than the two counted kinds.
    EXPECT_EQ(rig.pc.speaker().log().size(), c.rejections + c.refusals);
    EXPECT_EQ(
        host::RowText(rig.pc, 5, c.echo_col, c.echo_col + static_cast<int>(c.echo.size()) - 1),
        c.echo);
    // The rig's text attribute must be back after the field has drawn in its own FieldAttr colour.
    EXPECT_EQ(rig.console.TextAttr(), 0x02);
  }
}

TEST(PickNumber, RejectedEntryOffersTheFieldAgainFromCurrent) {
  Rig rig;
  std::vector<std::string> fields;  // the field as each key is awaited
  // The hook runs on every machine wait. Key-read waits record columns 39..42 of row 5 as they
  // stand at that moment.
  rig.host.on_wait = [&](pc::Machine& pc, pc::WaitKind kind) {
    if (kind == pc::WaitKind::kKeyRead) fields.push_back(host::RowText(pc, 5, 39, 42));
  };
  rig.Type({"200", key::kEnter, key::kEnter});
  EXPECT_EQ(PickNumber(rig.input, "", 1, 127, 62), 62);
  // The first typed digit clears the field. After the rejected 200 the field shows 62 again, and
  // the second Enter accepts that.
  EXPECT_EQ(fields, (std::vector<std::string>{"62▒▒", "2▒▒▒", "20▒▒", "200▒", "62▒▒"}));
  EXPECT_EQ(rig.input.LastEditKey, key::kEnter);
}

TEST(PickNumber, WorksAfterItsPromptAndDigitsOnly) {
  Rig rig;
  rig.console.GotoXY(5, 8);
  rig.Type({"x", "7", key::kEnter});  // the refused letter was the first key: 7 overwrites
  EXPECT_EQ(PickNumber(rig.input, "Colour:", 1, 127, 62), 72);
  // The prompt is written from the cursor column 5, and the field follows it on the same row.
  EXPECT_EQ(host::RowText(rig.pc, 8, 5, 11), "Colour:");
  // The echo column lies one past the end of the prompt.
  EXPECT_EQ(host::RowText(rig.pc, 8, 13, 16), "  72");
  // After the call, the field's first character set holds exactly the ten digits.
  EXPECT_TRUE(rig.input.FieldCharSets[0].count() == 10 && rig.input.FieldCharSets[0].test('0') &&
              rig.input.FieldCharSets[0].test('9'));
}

}  // namespace
}  // namespace rore::input
