// The configuration form end to end: moving, editing, the windows it opens,
// the help line, refused keys, and the texts of the settings on screen.
#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>

#include "program/config_record.h"
#include "tests/program/program_fixture.h"

namespace rore::program::testing {
namespace {

using ToneLog = std::vector<std::pair<uint32_t, uint64_t>>;

// Each ToneLog entry's second number is its length, as the cut-short {150, 0} further down shows.
// The error beep and the save prompt each sound two tones.
const ToneLog kErrorBeep = {{150, 100}, {100, 200}};
const ToneLog kPromptTones = {{800, 100}, {800, 100}};

// Rows 10 and anything past 16 have no help text and give 75 spaces; 75 is the width from column 3
// to 77 checked on row 21.
std::string HelpText(int row) {
  std::string_view text;
  switch (row) {
    case 3: text = "Warning Message, Text Not Found etc. This will be Blinking."; break;
    case 4: text = "Header and Status foreground color, Normal."; break;
    case 5: text = "Header, Status Highlighted color."; break;
    case 6: text = "Status line messages, Printing etc."; break;
    case 7: text = "Error Warning color, make it stand out!"; break;
    case 8: text = "Normal Text in view window."; break;
    case 9: text = "Found Text highlight color."; break;
    case 11: text = "Color of Help Screen display."; break;
    case 12: text = "Name of Editor to call. Must be in a \"PATH\" directory"; break;
    case 13: text = "Parameters to pass to Editor, if none, enter in one space."; break;
    case 14: text = "ALT-1 Printer string. code<spc>code<spc>code etc,  Do Not Leave Blank."; break;
    case 15: text = "ALT-2 Printer string. code<spc>code<spc>code etc,  Do Not Leave Blank."; break;
    case 16: text = "ALT-3 Printer string. code<spc>code<spc>code etc,  Do Not Leave Blank."; break;
    default: break;
  }
  std::string padded(text);
  padded.resize(75, ' ');
  return padded;
}

// The form waits at (39, row) with the row's help line in 70h.
// After an edit that filled its field the line editor leaves the cursor
// hidden, and the form does not show it again.
void ExpectRestingOn(const Snapshot& s, int row, bool cursor_shown = true) {
  EXPECT_EQ(s.cursor_col, 39);
  EXPECT_EQ(s.cursor_row, row);
  EXPECT_EQ(s.cursor_hidden, !cursor_shown);
  // The help line is compared after the cursor checks, so a wrong row shows up as the cursor row
  // failing first.
  EXPECT_EQ(s.Text(21, 3, 77), HelpText(row)) << "help line for row " << row;
  EXPECT_TRUE(s.AllAttr(3, 21, 77, 21, 0x70));
}

class FormTest : public ProgramTest {
 protected:
  void Press(uint16_t k, int times = 1) {
    for (int i = 0; i < times; ++i) Type({k});
  }
  // at() throws when the saved file is too short, so a truncated file fails the test instead of
  // reading past the end.
  uint16_t Word(const std::vector<uint8_t>& file, size_t at) {
    return static_cast<uint16_t>(file.at(at) | file.at(at + 1) << 8);
  }
};

// The steps go down twice to row 5 and open the picker with Enter, type 70, then preview with F5
// and return with Esc. After a pause, End brings the save prompt and Enter saves. A Mark after
// each step keeps the screen at that point.
TEST_F(FormTest, TypicalEditStepByStep) {
  ConfigRecord loaded = DefaultConfigRecord();
  // Shown in upper case on the form, but the file written back keeps the lower case, so the
  // expected file differs from the loaded one only at byte 4.
  loaded.EditorName = "qe.exe";  // shown in upper case, kept as loaded in the file
  const std::vector<uint8_t> bytes = Bytes(loaded);
  WriteFile("TLSET.CFG", bytes);

  const size_t form = Mark();
  Press(key::kDown, 2);
  const size_t on_row5 = Mark();
  Press(key::kEnter);
  const size_t picking = Mark();
  TypeText("70\r");
  const size_t edited = Mark();
  Press(key::kF5);
  const size_t preview = Mark();
  Press(key::kEsc);
  const size_t back = Mark();
  Pause(1000);
  Press(key::kEnd);
  const size_t prompt = Mark();
  Press(key::kEnter);
  const ProgramResult result = Run();

  EXPECT_EQ(At(form).Text(12, 39, 44), "QE.EXE");
  ExpectRestingOn(At(on_row5), 5);

  const Snapshot& field = At(picking);
  EXPECT_EQ(field.Text(5, 39, 42), "62\xB1\xB1") << field.Dump();

  const Snapshot& after = At(edited);
  // After the edit the value fills three cells, right-aligned, in attribute 0x02, and the rest of
  // the field is blank.
  EXPECT_EQ(after.Text(5, 39, 50), " 70" + std::string(9, ' '));
  EXPECT_TRUE(after.AllAttr(39, 5, 41, 5, 0x02));
  ExpectRestingOn(after, 5);

  const Snapshot& shown = At(preview);
  struct Sample { int col, row; std::string text; };
  // 0x46 is 70, the colour just chosen, so every sampled part of the preview is drawn in it.
  for (const Sample& s : {Sample{60, 12, " "}, {68, 12, " "}, {11, 3, "FileName"},
                          {41, 2, "127"}, {68, 2, "3252"}, {68, 3, "NORMAL    "}}) {
    const int last = s.col + static_cast<int>(s.text.size()) - 1;
    EXPECT_TRUE(shown.AllAttr(s.col, s.row, last, s.row, 0x46)) << s.col << "," << s.row;
  }
  EXPECT_EQ(shown.Text(12, 60, 60), "S");
  EXPECT_EQ(shown.Text(12, 68, 68), "p");
  EXPECT_EQ(At(back), after) << "the form comes back cell for cell";

  EXPECT_EQ(TonesBetween(form, back), ToneLog{});
  EXPECT_EQ(TonesBetween(back, prompt), kPromptTones);
  EXPECT_EQ(result.exit_code, 0);
  std::vector<uint8_t> expected = bytes;
  // Offset 4 is the low byte of HeaderHighlightColor, the row 5 colour; 70 fits in one byte, so
  // the high byte stays as loaded.
  expected[4] = 70;
  EXPECT_EQ(ReadFile("TLSET.CFG"), expected);
}

// Moving between rows, with each code of Up and Down.
struct MoveCase {
  const char* name;
  std::vector<uint16_t> keys;
  int row;
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class FormMoveTest : public ProgramTest, public ::testing::WithParamInterface<MoveCase> {};

// End after the Mark only ends the run; with no change it brings no prompt, so no tones at all are
// expected.
TEST_P(FormMoveTest, RestsOnTheRowWithItsHelpLine) {
  for (uint16_t k : GetParam().keys) Type({k});
  const size_t there = Mark();
  Type({key::kEnd});
  Run();
  ExpectRestingOn(At(there), GetParam().row);
  EXPECT_TRUE(Tones().empty());
}

const std::vector<uint16_t> kSixDown(6, key::kDown);

std::vector<uint16_t> Then(std::vector<uint16_t> keys, std::initializer_list<uint16_t> more) {
  keys.insert(keys.end(), more);
  return keys;
}

// The form rows are 3 to 9 and 11 to 16, 13 in all, with row 10 skipped. So 13 Downs come back to
// row 3, 12 Ups land on row 4, and Up from row 3 wraps to row 16.
INSTANTIATE_TEST_SUITE_P(
    Form, FormMoveTest,
    ::testing::Values(
        MoveCase{"StartsOnRow3", {}, 3}, MoveCase{"DownTo9", kSixDown, 9},
        MoveCase{"DownFrom9To11", Then(kSixDown, {key::kDown}), 11},
        MoveCase{"UpFrom11To9", Then(kSixDown, {key::kDown, key::kUp}), 9},
        MoveCase{"UpFrom3To16", {key::kUp}, 16},
        MoveCase{"DownFrom16To3", {key::kUp, key::kDown}, 3},
        MoveCase{"KeypadDown", {key::kPad2}, 4}, MoveCase{"GreyDown", {key::kGreyDown}, 4},
        MoveCase{"KeypadUp", {key::kPad8}, 16}, MoveCase{"GreyUp", {key::kGreyUp}, 16},
        MoveCase{"EveryRowDown",
                 std::vector<uint16_t>(13, key::kDown), 3},
        MoveCase{"TwelveUp", std::vector<uint16_t>(12, key::kUp), 4}),
    [](const auto& info) { return std::string(info.param.name); });

// A key code with a name for the test's name.
struct NamedKey {
  const char* name;
  uint16_t code;
};
std::string KeyTestName(const ::testing::TestParamInfo<NamedKey>& info) { return info.param.name; }

class FormEndTest : public ProgramTest, public ::testing::WithParamInterface<NamedKey> {};

// With nothing changed, every End code leaves at once with the closing line and no save prompt
// tones.
TEST_P(FormEndTest, EachCodeOfEndLeavesTheForm) {
  Type({GetParam().code});
  const ProgramResult result = Run();
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(host_.StepsLeft(), 0u);
  EXPECT_EQ(Screen().Text(1, 1, 27), "Configuration not saved....");
  EXPECT_TRUE(Tones().empty()) << "no save prompt without a change";
}

INSTANTIATE_TEST_SUITE_P(Form, FormEndTest,
                         ::testing::Values(NamedKey{"End", key::kEnd}, NamedKey{"KeypadEnd", key::kPad1},
                                           NamedKey{"GreyEnd", key::kGreyEnd}),
                         KeyTestName);

// Keys the form refuses: the error beep, and nothing else changes.
class FormRefusalTest : public ProgramTest, public ::testing::WithParamInterface<NamedKey> {};

// Two Downs put the form on row 5. The refused key is typed twice, each time followed by a pause
// long enough for its beep to finish.
TEST_P(FormRefusalTest, BeepsAndChangesNothing) {
  Type({key::kDown, key::kDown});
  const size_t before = Mark();
  Type({GetParam().code});
  const size_t after = Mark();
  Pause(1000);  // the beep is over before the next key: it sounds in full
  Type({GetParam().code});
  const size_t again = Mark();
  Pause(1000);
  Type({key::kEnd});
  // Spoil the help line at every wait: the form writes it anew before each read.
  during_key_wait_ = [](pc::Machine& pc) {
    const pc::TextScreen s = pc.ActiveScreen();
    // 20 * 160 is the offset of row 21, counting rows from 1, with 80 cells of two bytes each.
    for (uint16_t col = 0; col < 80; ++col) pc.Poke(s.base + static_cast<uint16_t>(20 * 160 + col * 2), 'X');
  };
  const ProgramResult result = Run();

  EXPECT_EQ(TonesBetween(before, after), kErrorBeep);
  EXPECT_EQ(TonesBetween(after, again), kErrorBeep);
  Snapshot expected = At(before);
  EXPECT_EQ(At(after), expected) << At(after).Dump();
  EXPECT_EQ(At(again), expected);
  ExpectRestingOn(At(again), 5);
  EXPECT_EQ(Screen().Text(1, 1, 27), "Configuration not saved....");
  EXPECT_EQ(result.exit_code, 0);
}

// Refused keys include plain Esc and keypad Enter on the form, a letter, other function keys and
// Home in both codes.
INSTANTIATE_TEST_SUITE_P(Form, FormRefusalTest,
                         ::testing::Values(NamedKey{"Esc", key::kEsc}, NamedKey{"KeypadEnter", key::kKeypadEnter},
                                           NamedKey{"LetterA", 0x1E61}, NamedKey{"F3", key::kF3},
                                           NamedKey{"F10", key::kF10}, NamedKey{"PgDn", key::kPgDn},
                                           NamedKey{"Tab", key::kTab}, NamedKey{"Home", key::kHome},
                                           NamedKey{"GreyHome", key::kGreyHome}),
                         KeyTestName);

// Refused keys typed ahead do not wait out their beeps: each is cut short
// while another key waits, and the last sounds in full. A backlog of 300
// ends (End, n) within two seconds of the simulated clock, not minutes.
TEST_F(FormTest, RefusedKeysTypedAheadCutTheirBeepsShort) {
  // The two F3 arrive together, so the first beep is cut to length 0 because another key is
  // waiting, and the second sounds in full.
  WriteSettings(DefaultConfigRecord());
  const size_t before = Mark();
  TypeTogether({key::kF3, key::kF3});
  const size_t after = Mark();
  Pause(1000);
  Press(key::kDown);
  const size_t down = Mark();
  Pause(1000);
  Press(key::kF3, 300);
  Press(key::kEnd);
  Press('n');
  Run();

  EXPECT_EQ(TonesBetween(before, after), (ToneLog{{150, 0}, {150, 100}, {100, 200}}));
  ExpectRestingOn(At(down), 4);
  // Both pauses together account for 2000 ms of the simulated clock, so the 300 refused keys and
  // the exit must take under 2000 ms more. If Now() were below 2000, the unsigned difference would
  // wrap and fail the check.
  EXPECT_LT(host_.Now() - 2000, 2000u) << "after the last pause";
  EXPECT_EQ(Screen().Text(1, 1, 27), "Configuration not saved....");
}

// A second edit of a row starts from what the first one left there, and
// whether it ends with Esc or Enter the user's value is the one saved.
struct SecondEdit {
  const char* name;
  int row;
  int downs;
  const char* typed;
  uint16_t second_key;
  std::string shown;  // the field as the second edit opens
  // A pointer to the colour word checked in the saved file; it is null for the text rows, which
  // check EditorName against stored_text instead.
  uint16_t ConfigRecord::*colour;
  uint16_t stored_colour;
  const char* stored_text;  // EditorName, for the text rows
};

class FormSecondEditTest : public FormTest, public ::testing::WithParamInterface<SecondEdit> {};

TEST_P(FormSecondEditTest, StartsFromTheUsersValueAndKeepsIt) {
  const SecondEdit& c = GetParam();
  WriteSettings(DefaultConfigRecord());
  Press(key::kDown, c.downs);
  Press(key::kEnter);
  TypeText(c.typed);
  Press(key::kEnter);
  const size_t second = Mark();
  Press(c.second_key);
  const size_t after = Mark();
  Press(key::kEnd);
  Press('y');
  Run();

  // The end column 38 + size makes the compared span exactly the shown text, starting at column
  // 39.
  EXPECT_EQ(At(second).Text(c.row, 39, 38 + static_cast<int>(c.shown.size())), c.shown);
  ExpectRestingOn(At(after), c.row);
  EXPECT_EQ(Screen().Text(1, 1, 22), "Configuration saved to");
  const std::vector<uint8_t> file = ReadFile("TLSET.CFG");
  ASSERT_EQ(file.size(), kConfigRecordSize);
  const ConfigRecord saved = DecodeConfigRecord(std::span<const uint8_t, kConfigRecordSize>(file));
  if (c.colour != nullptr) {
    EXPECT_EQ(saved.*c.colour, c.stored_colour);
  } else {
    EXPECT_EQ(saved.EditorName, c.stored_text);
  }
}

// The blinking row shows 64 in the picker, but the file gets 64 + 128, the value with its blink
// bit. The text rows expect the upper-cased "VIM" both on screen and in the file.
INSTANTIATE_TEST_SUITE_P(
    Form, FormSecondEditTest,
    ::testing::Values(
        SecondEdit{"ColourThenEsc", 5, 2, "70\r", key::kEsc, "70\xB1\xB1", &ConfigRecord::HeaderHighlightColor, 70, ""},
        SecondEdit{"ColourThenEnter", 5, 2, "70\r", key::kEnter, "70\xB1\xB1", &ConfigRecord::HeaderHighlightColor, 70, ""},
        SecondEdit{"BlinkingColourThenEsc", 3, 0, "64\r", key::kEsc, "64\xB1\xB1", &ConfigRecord::BlinkWarningColor,
                   64 + 128, ""},
        SecondEdit{"EditorNameThenEsc", 12, 8, "vim\r", key::kEsc, "VIM\xB1\xB1\xB1", nullptr, 0, "VIM"},
        SecondEdit{"EditorNameThenEnter", 12, 8, "vim\r", key::kEnter, "VIM\xB1\xB1\xB1", nullptr, 0, "VIM"}),
    [](const ::testing::TestParamInfo<SecondEdit>& info) { return std::string(info.param.name); });

TEST_F(FormTest, BlinkingStatusIsShownWithoutItsBlinkBit) {
  const size_t form = Mark();
  Press(key::kEnter);
  const size_t picking = Mark();
  TypeText("64\r");
  const size_t chosen = Mark();
  Press(key::kEnd);
  Press('Y');
  Run();

  // The stored word is shown with 128 taken off, and choosing 64 stores 192, word 2 of the file.
  EXPECT_EQ(At(form).Text(3, 39, 41), " 48") << "176 less 128";
  EXPECT_EQ(At(picking).Text(3, 39, 42), "48\xB1\xB1");
  EXPECT_EQ(At(chosen).Text(3, 39, 41), " 64");
  const std::vector<uint8_t> file = ReadFile("TLSET.CFG");
  EXPECT_EQ(Word(file, 2), 192);
}

// F9 on row 4 changes the colour in word 0 to 5. F9 on row 12 opens the editor name, and "vi" is
// saved upper-cased with length byte 2.
TEST_F(FormTest, F9EditsTheRowLikeEnter) {
  Press(key::kDown);
  Press(key::kF9);
  const size_t picking = Mark();
  TypeText("5\r");
  Press(key::kDown, 7);
  Press(key::kF9);
  const size_t editing = Mark();
  TypeText("vi\r");
  Press(key::kEnd);
  Press('y');
  Run();

  EXPECT_EQ(At(picking).Text(4, 39, 42), "48\xB1\xB1");
  EXPECT_EQ(At(editing).Text(12, 39, 44), "QE.EXE");
  const std::vector<uint8_t> file = ReadFile("TLSET.CFG");
  EXPECT_EQ(Word(file, 0), 5);
  EXPECT_EQ(std::string(file.begin() + 16, file.begin() + 19), "\x02VI");
}

// 48 has no blink bit, so taking off 128 wraps in 16 bits: 48 - 128 = -80, shown as 65536 - 80 =
// 65456.
TEST_F(FormTest, ABlinkingStatusBelow128WrapsOnTheForm) {
  ConfigRecord r = DefaultConfigRecord();
  r.BlinkWarningColor = 48;
  WriteSettings(r);
  const size_t form = Mark();
  Press(key::kEnd);
  Run();
  EXPECT_EQ(At(form).Text(3, 39, 43), "65456");
  EXPECT_EQ(At(form).Text(4, 39, 41), " 48");
}

// "qe.exe" upper-cases to the loaded "QE.EXE", so the edit counts as no change and End leaves
// without a prompt.
TEST_F(FormTest, LowerCaseEditorNameEqualToTheDefaultIsNoChange) {
  Press(key::kDown, 8);
  Press(key::kEnter);
  TypeText("qe.exe\r");
  const size_t typed = Mark();
  Press(key::kEnd);
  const ProgramResult result = Run();

  EXPECT_EQ(At(typed).Text(12, 39, 68), "QE.EXE" + std::string(24, ' '));
  EXPECT_TRUE(At(typed).AllAttr(39, 12, 44, 12, 0x02));
  ExpectRestingOn(At(typed), 12);
  EXPECT_TRUE(Tones().empty()) << "no save prompt";
  EXPECT_EQ(Screen().Text(1, 1, 27), "Configuration not saved....");
  EXPECT_EQ(result.exit_code, 0);
}

// Text rows: what is typed, how it shows, what the file gets.
struct TextCase {
  const char* name;
  int row;
  std::vector<uint16_t> keys;  // after Enter on the row
  std::string shown;
  size_t slot;                 // offset of the counted string
  std::string stored;
  // Set when the typed text fills the field; the line editor then leaves the cursor hidden, and
  // ExpectRestingOn is told so.
  bool field_filled = false;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class FormTextTest : public ProgramTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(FormTextTest, StoresAndShowsTheText) {
  const TextCase& c = GetParam();
  // Row 10 is not a form row, so Down is pressed for each row above the target except 10; row 12
  // takes 8 Downs.
  for (int r = 3; r < c.row; ++r) {
    if (r != 10) Type({key::kDown});
  }
  Type({key::kEnter});
  for (uint16_t k : c.keys) Type({k});
  const size_t done = Mark();
  Type({key::kEnd, 'Y'});
  Run();

  const Snapshot& s = At(done);
  EXPECT_EQ(s.Text(c.row, 39, 68), c.shown + std::string(30 - c.shown.size(), ' ')) << s.Dump();
  ExpectRestingOn(s, c.row, !c.field_filled);
  const std::vector<uint8_t> file = ReadFile("TLSET.CFG");
  ASSERT_EQ(file.size(), kConfigRecordSize) << "the change brought the save prompt";
  // The length byte must equal the stored text's size, and exactly that many bytes after it must
  // match.
  EXPECT_EQ(file[c.slot], c.stored.size());
  EXPECT_EQ(std::string(file.begin() + c.slot + 1, file.begin() + c.slot + 1 + c.stored.size()),
            c.stored);
}

std::vector<uint16_t> Keys(std::string_view text) {
  std::vector<uint16_t> keys;
  for (char c : text) keys.push_back(host::ScriptedHost::KeyForChar(c));
  return keys;
}

// Five Dels clear the five characters of the default "27 60". Fourteen typed letters keep only the
// 12 that the EditorName slot holds.
INSTANTIATE_TEST_SUITE_P(
    Form, FormTextTest,
    ::testing::Values(
        TextCase{"EditorNameUpperCased", 12, Keys("vi.exe\r"), "VI.EXE", 16, "VI.EXE"},
        TextCase{"ParamsUpperCased", 13, Keys("-w /q\r"), "-W /Q", 29, "-W /Q"},
        TextCase{"PrinterStringAsTyped", 14, Keys("27 x\r"), "27 x", 45, "27 x"},
        TextCase{"EmptyPrinterString", 15,
                 {key::kDel, key::kDel, key::kDel, key::kDel, key::kDel, key::kEnter}, "", 76,
                 ""},
        TextCase{"FullPrinterString", 16, Keys(std::string(30, '9') + "\r"),
                 std::string(30, '9'), 107, std::string(30, '9'), true},
        TextCase{"EditorNameAtMost12", 12, Keys("abcdefghijklmn\r"), "ABCDEFGHIJKL", 16,
                 "ABCDEFGHIJKL", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Row 6 is changed to 9 and then back to the 63 it showed, yet End still brings the prompt. Esc
// there leaves without writing the file.
TEST_F(FormTest, ChangingAColourAndBackStillAsksToSave) {
  Press(key::kDown, 3);
  Press(key::kEnter);
  TypeText("9\r");
  Press(key::kEnter);
  TypeText("63\r");
  const size_t back = Mark();
  Press(key::kEnd);
  const size_t prompt = Mark();
  Press(key::kEsc);
  Run();
  EXPECT_EQ(At(back).Text(6, 39, 41), " 63");
  EXPECT_EQ(At(prompt).Text(7, 27, 47), "Configuration Changed");
  EXPECT_EQ(TonesBetween(back, prompt), kPromptTones);
  EXPECT_FALSE(std::filesystem::exists("TLSET.CFG"));
}

// F1, F2 and F5 show a screen over the form until a key, then the form as it was.
struct WindowCase {
  const char* name;
  uint16_t key;
  int row, col;
  std::string text;
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class FormWindowTest : public ProgramTest, public ::testing::WithParamInterface<WindowCase> {};

// Three Downs put the form on row 6. The keys typed together while the window is up are all
// swallowed, so the form returns as before with no beep.
TEST_P(FormWindowTest, ShowsItsScreenAndRestoresTheForm) {
  const WindowCase& c = GetParam();
  Type({key::kDown, key::kDown, key::kDown});
  const size_t before = Mark();
  Type({c.key});
  const size_t shown = Mark();
  TypeTogether({key::kDown, key::kEnter, key::kEnd, key::kF1});  // all swallowed
  const size_t back = Mark();
  Pause(1000);
  Type({key::kEnd});
  const ProgramResult result = Run();

  const Snapshot& s = At(shown);
  EXPECT_EQ(s.Text(c.row, c.col, c.col + static_cast<int>(c.text.size()) - 1), c.text) << s.Dump();
  EXPECT_TRUE(s.cursor_hidden);
  EXPECT_EQ(At(back), At(before)) << At(back).Dump();
  ExpectRestingOn(At(back), 6);
  EXPECT_TRUE(Tones().empty());
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(host_.StepsLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Form, FormWindowTest,
    ::testing::Values(WindowCase{"Help", key::kF1, 1, 31, "ROREROVI Help Screen"},
                      WindowCase{"ColourChart", key::kF2, 3, 25, "ROREROVI Color Selection Chart"},
                      WindowCase{"Preview", key::kF5, 1, 30, "SCREEN COLORS EXAMPLE"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every byte of a setting's text shows as its code page 437 glyph in its own
// cell, control bytes included: nothing moves the cursor or sounds.
TEST_F(FormTest, ControlBytesInASettingShowAsGlyphs) {
  // Control bytes are placed in two settings, with explicit lengths so that the strings are cut
  // exactly as written.
  ConfigRecord r = DefaultConfigRecord();
  r.EditorName = std::string("A\x07" "B\x08" "C\x0A" "D\x0D" "E", 9);
  r.PrinterString1 = std::string("\x0D\x0A" "27\x07", 5);
  WriteSettings(r);
  const size_t form = Mark();
  Press(key::kDown, 8);
  Press(key::kEnter);
  const size_t editing = Mark();
  Press(key::kEnter);
  const size_t edited = Mark();
  Press(key::kEnd);
  const ProgramResult result = Run();

  const Snapshot& s = At(form);
  // Columns 39 to 50 are the 12 cells of the name field: the 9 bytes as glyphs, then 3 blanks, all
  // in attribute 0x02.
  EXPECT_EQ(s.Text(12, 39, 50), r.EditorName + "   ") << s.Dump();
  EXPECT_TRUE(s.AllAttr(39, 12, 47, 12, 0x02));
  EXPECT_EQ(s.Text(14, 39, 44), r.PrinterString1 + " ");
  EXPECT_TRUE(s.AllAttr(39, 14, 43, 14, 0x02));
  EXPECT_EQ(s.Text(12, 3, 36), "Editor Name......................:");
  EXPECT_EQ(s.Text(13, 3, 40), "Editor Command Parameters........:    ");
  EXPECT_EQ(s.Text(11, 39, 41), " 23");
  EXPECT_EQ(s.Text(15, 39, 43), "27 60");
  EXPECT_EQ(s.Text(1, 12, 19), "ROREROVI");
  ExpectRestingOn(s, 3);

  // While editing, the three cells past the 9-byte name show the \xB1 filler; Enter without typing
  // keeps the name and shows blanks again.
  EXPECT_EQ(At(editing).Text(12, 39, 50), r.EditorName + "\xB1\xB1\xB1") << At(editing).Dump();
  EXPECT_EQ(At(editing).Text(13, 39, 40), "  ");
  EXPECT_EQ(At(edited).Text(12, 39, 50), r.EditorName + "   ");
  ExpectRestingOn(At(edited), 12);
  EXPECT_TRUE(Tones().empty()) << "no bell, no save prompt";
  EXPECT_EQ(result.exit_code, 0);
}

}  // namespace
}  // namespace rore::program::testing
