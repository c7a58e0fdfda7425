// The program's spine end to end: start-up, the settings file search, load
// and defaults, the save prompt, the save and its failures, the closing line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "program/config_record.h"
#include "pc/adapter_traits.h"
#include "tests/program/program_fixture.h"

namespace rore::program::testing {
namespace {

namespace fs = std::filesystem;
using ToneLog = std::vector<std::pair<uint32_t, uint64_t>>;

// The sound the save prompt is expected to make: two tones of 800 Hz, 100 ms each. Tests compare
// it whole against TonesBetween, so any extra tone in the interval fails them.
const ToneLog kPromptTones = {{800, 100}, {800, 100}};

// The default settings with one colour of their own, to tell files apart.
ConfigRecord RecordWithHeader(uint16_t header) {
  // Starting from the defaults keeps every other byte equal, so HeaderColor alone tells which
  // record a run loaded or saved when a file is compared with Bytes(RecordWithHeader(x)).
  ConfigRecord r = DefaultConfigRecord();
  r.HeaderColor = header;
  return r;
}

// Adds only the edit helper below; the fresh directory, the empty PATH and the key script come
// from ProgramTest.
class SpineTest : public ProgramTest {
 protected:
  // Row 4 (HeaderColor) from its shown value to 50 and back to `back`: the
  // save prompt follows End whatever the final value.
  void ChangeHeaderAndSetBack(uint16_t back) {
    // Down then Enter opens the field, and the number typed with its carriage return closes the
    // edit; a second Enter reopens the same field for the final value. With `back` 48 the record
    // ends equal to the defaults it started from.
    Type({key::kDown, key::kEnter});
    TypeText("50\r");
    Type({key::kEnter});
    TypeText(std::to_string(back) + "\r");
  }
};

TEST_F(SpineTest, WithoutAFileTheDefaultsAreAnnouncedAndNothingIsWritten) {
  // Taken before End is typed, this mark names the screen the program showed while it waited for
  // its first key: the form as first drawn.
  const size_t form = Mark();
  Type({key::kEnd});
  const ProgramResult result = Run();

  const Snapshot& pause = DuringFirstDelay();
  // The notice is 36 characters on the top row, all in attribute 0x07. It is read during the first
  // delay because the form is drawn over it afterwards.
  EXPECT_EQ(pause.Text(1, 1, 36), "TLSET.CFG not found, using defaults!");
  EXPECT_TRUE(pause.AllAttr(1, 1, 36, 1, 0x07));
  EXPECT_EQ(pause.cursor_row, 2) << "a line break follows the message";

  // The form shows the defaults (BaseSettings).
  const Snapshot& shown = At(form);
  // Each value is read from column 39 for as many columns as it has: " 48" spans 39 to 41,
  // "QE.EXE" 39 to 44. Row 10 is not checked.
  struct Row { int row; std::string value; };
  for (const Row& r : {Row{3, " 48"}, {4, " 48"}, {5, " 62"}, {6, " 63"}, {7, " 79"},
                       {8, "  2"}, {9, " 31"}, {11, " 23"}, {12, "QE.EXE"}, {13, " "},
                       {14, "27 60"}, {15, "27 60"}, {16, "27 60"}}) {
    EXPECT_EQ(shown.Text(r.row, 39, 38 + static_cast<int>(r.value.size())), r.value)
        << "row " << r.row << "\n" << shown.Dump();
  }

  // End without an edit leaves nothing to save: exit code 0 in the result and in the emulated DOS,
  // the not-saved closing line, no prompt tones and no file made in the directory.
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.error_report, "");
  EXPECT_EQ(Pc().dos().exit_code(), 0);
  EXPECT_EQ(Screen().Text(1, 1, 27), "Configuration not saved....");
  EXPECT_TRUE(Tones().empty());
  EXPECT_TRUE(fs::is_empty(Dir())) << "no file is created";
}

TEST_F(SpineTest, MessageShowsForOneSecondBeforeTheForm) {
  Type({key::kEnd});
  Run();
  // The pause is the first thing the clock sees: the form waits at 1000 ms.
  EXPECT_EQ(DuringFirstDelay().Text(1, 1, 9), "TLSET.CFG");
  // The one-second notice is the first thing that advances the clock, so the clock stands at 1000
  // ms or more once the run is over.
  EXPECT_GE(Pc().Now(), 1000u);
}

TEST_F(SpineTest, SavingTheDefaultsWritesTheReadersDefaultRecord) {
  // Setting HeaderColor to 50 and back to 48 ends on the defaults, so the file written must equal
  // the default record byte for byte.
  ChangeHeaderAndSetBack(48);
  const size_t prompt = Mark();
  // Enter answers the prompt; SavePromptTest shows that Enter saves just as Y does.
  Type({key::kEnd, key::kEnter});
  const ProgramResult result = Run();

  // The eight colours as 16-bit little-endian words. The second is 0xB0 (176), although both upper
  // rows of the form showed 48: 176 = 48 + 128, the blink bit the record carries for
  // BlinkWarningColor.
  std::vector<uint8_t> expected = {0x30, 0x00, 0xB0, 0x00, 0x3E, 0x00, 0x4F, 0x00,
                                   0x02, 0x00, 0x3F, 0x00, 0x1F, 0x00, 0x17, 0x00};
  // Each text slot is a length byte, then the text, then zeros up to the slot's size. For example,
  // "QE.EXE" in 12 gives 6, the six letters and six zeros.
  auto slot = [&](std::string_view text, size_t max) {
    expected.push_back(static_cast<uint8_t>(text.size()));
    expected.insert(expected.end(), text.begin(), text.end());
    expected.insert(expected.end(), max - text.size(), 0);
  };
  slot("QE.EXE", 12);
  slot(" ", 15);
  // The 16 colour bytes plus 13, 16 and three times 31 slot bytes make the 138 of
  // kConfigRecordSize, which is checked before the file is compared.
  for (int i = 0; i < 3; ++i) slot("27 60", 30);
  ASSERT_EQ(expected.size(), kConfigRecordSize);

  EXPECT_EQ(ReadFile("TLSET.CFG"), expected);
  EXPECT_EQ(result.exit_code, 0);
  // Mark() here lies past the last key, so the interval runs from End to the end of the run: the
  // two prompt tones, and no tone during the save.
  EXPECT_EQ(TonesBetween(prompt, Mark()), kPromptTones);
  EXPECT_EQ(Screen().Text(1, 1, 32), "Configuration saved to TLSET.CFG");
}

// The answer is on the screen, and the host is given it to show, before the
// file is written: a slow write, or a failing one, happens under a visible "Y".
TEST_F(SpineTest, TheAnswerShowsBeforeTheFileIsWritten) {
  ChangeHeaderAndSetBack(48);
  Type({key::kEnd});
  TypeText("y");
  Run();
  const Snapshot& writing = AtFirstDiskWrite();
  // Row 8, columns 27 to 47, holds the prompt line. The typed lower-case y appears as "Y" at
  // column 44 (27 + 17), in the box's attribute 0x4F, before any byte reaches the disk.
  EXPECT_EQ(writing.Text(8, 27, 47), "    Save? (Y/n)  Y   ") << writing.Dump();
  EXPECT_EQ(writing.Attr(44, 8), 0x4F);
  EXPECT_EQ(Screen().Text(1, 1, 32), "Configuration saved to TLSET.CFG");
}

TEST_F(SpineTest, ALongerFileLoadsItsFirstRecord) {
  std::vector<uint8_t> bytes = Bytes(RecordWithHeader(0x4E));
  // Padding to 200 bytes with 0xEE: only the first 138 bytes are read as the record, and the rest
  // must survive the run.
  bytes.resize(200, 0xEE);
  WriteFile("TLSET.CFG", bytes);
  const size_t form = Mark();
  Type({key::kEnd});
  const ProgramResult result = Run();

  EXPECT_EQ(result.exit_code, 0);
  // HeaderColor 0x4E shows as " 78". The editor name from the same record shows that the remaining
  // fields were loaded as well.
  EXPECT_EQ(At(form).Text(4, 39, 41), " 78");
  EXPECT_EQ(At(form).Text(12, 39, 44), "QE.EXE");
  // Without an edit there is no prompt and no write, so the 62 bytes past the record stay.
  EXPECT_EQ(ReadFile("TLSET.CFG"), bytes) << "a run without a change does not touch the file";
}

TEST_F(SpineTest, AShortFileEndsTheRunBeforeAnythingIsDrawn) {
  std::vector<uint8_t> bytes = Bytes(DefaultConfigRecord());
  // Cut to 100 bytes, 38 short of a record.
  bytes.resize(100);
  WriteFile("TLSET.CFG", bytes);
  Type({key::kEnd});
  // Pc() makes the machine here, so this is the screen before the program touches it; after the
  // failed load the screen must still be the same.
  const Snapshot before = TakeSnapshot(Pc());
  const ProgramResult result = Run();

  EXPECT_EQ(result.exit_code, 100);
  EXPECT_EQ(Pc().dos().exit_code(), 100);
  EXPECT_EQ(result.error_report,
            "Runtime error 100: disk read error reading TLSET.CFG (the file is 100 bytes; a settings file is 138)");
  EXPECT_EQ(Screen(), before) << Screen().Dump();
  // The scripted End is still pending, so the program stopped before its first key read.
  EXPECT_EQ(host_.StepsLeft(), 1u) << "no key was read";
  EXPECT_TRUE(Pc().speaker().log().empty());
  EXPECT_EQ(ReadFile("TLSET.CFG"), bytes);
}

TEST_F(SpineTest, StrayBytesAfterAStringNeverShow) {
  ConfigRecord r = DefaultConfigRecord();
  r.EditorName = "VIM";
  std::vector<uint8_t> bytes = Bytes(r);
  // "VIM" fills offsets 17 to 19 of the EditorName slot, whose length byte is at 16; offsets 20 to
  // 28 are the rest of its 12 bytes.
  for (size_t i = 20; i < 29; ++i) bytes[i] = 'X';   // after "VIM" in the 12-byte slot
  // Offset 29 is EditorParams' length byte; its text occupies offsets 30 to 44, filled here with
  // the letters a to o.
  bytes[29] = 40;                                      // EditorParams claims 40 of its 15
  for (size_t i = 30; i < 45; ++i) bytes[i] = static_cast<uint8_t>('a' + (i - 30));
  WriteFile("TLSET.CFG", bytes);
  const size_t form = Mark();
  Type({key::kEnd});
  Run();

  // Only the three characters the length byte counts are shown; the nine X bytes show as blanks.
  EXPECT_EQ(At(form).Text(12, 39, 50), "VIM" + std::string(9, ' '));
  // The length is held to the slot's 15, so columns 39 to 53 show A to O and column 54 is blank.
  EXPECT_EQ(At(form).Text(13, 39, 54), "ABCDEFGHIJKLMNO ") << "15 letters, upper-cased";
}

// Where the settings file is found, and where a save then writes.
struct SearchCase {
  const char* name;
  std::vector<std::pair<std::string, uint16_t>> files;  // path -> HeaderColor
  // Made before the files, relative to the test's directory. A directory given a settings file's
  // name lies in the search's way.
  std::vector<std::string> directories;
  std::string path_var;  // PATH, with "$D" standing for the test's directory
  uint16_t shown;        // HeaderColor on the form; 48 for the defaults
  std::string saved_to;  // relative to the test's directory
};
// gtest prints a parameter through this overload, so a failure names its case instead of dumping
// the struct's bytes.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class SearchTest : public ProgramTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchTest, FindsTheFileAndSavesItWhereItWasFound) {
  const SearchCase& c = GetParam();
  for (const auto& d : c.directories) fs::create_directories(d);
  for (const auto& [path, header] : c.files) WriteSettings(RecordWithHeader(header), path);
  std::string path_var = c.path_var;
  // Every "$D" becomes the absolute test directory, so the PATH entries are absolute and a file
  // found on PATH is reported by its full path.
  for (size_t at; (at = path_var.find("$D")) != std::string::npos;) {
    path_var.replace(at, 2, Dir().string());
  }
  // PATH is set in the emulated DOS environment, which is otherwise left empty. Pc() makes the
  // machine at this point with the default profile.
  Pc().dos().SetEnv("PATH", path_var);

  const size_t form = Mark();
  // HeaderColor becomes 99; then End and Y save to wherever the file was found.
  Type({key::kDown, key::kEnter});
  TypeText("99\r");
  Type({key::kEnd, 'Y'});
  const ProgramResult result = Run();

  // Values below 100 are right-aligned in three columns, so 60 shows as " 60".
  EXPECT_EQ(At(form).Text(4, 39, 41), (c.shown < 100 ? " " : "") + std::to_string(c.shown));
  EXPECT_EQ(result.exit_code, 0) << Screen().Dump();
  const std::vector<uint8_t> saved = ReadFile(c.saved_to);
  ASSERT_EQ(saved.size(), kConfigRecordSize) << c.saved_to;
  // 99 as a little-endian word at offset 0: low byte 99, high byte 0.
  EXPECT_EQ(saved[0], 99);
  EXPECT_EQ(saved[1], 0);
  // Every other listed file keeps its bytes, so the save touched only the file that was found.
  for (const auto& [path, header] : c.files) {
    if (path != c.saved_to) {
      EXPECT_EQ(ReadFile(path), Bytes(RecordWithHeader(header))) << path;
    }
  }
  // A file in a subdirectory was reached through PATH, so the closing line names it by the
  // absolute path built from $D. A file in the current directory is named as it was found, in its
  // own case.
  const std::string shown_path =
      fs::path(c.saved_to).has_parent_path() ? (Dir() / c.saved_to).string() : c.saved_to;
  // 23 is the length of "Configuration saved to ", so the compared width covers that prefix plus
  // the path.
  EXPECT_EQ(Screen().Text(1, 1, 23 + static_cast<int>(shown_path.size())),
            "Configuration saved to " + shown_path);
}

// The lambda at the end names each instance after its case. The cases show that the current
// directory is searched before PATH, that a directory named TLSET.CFG is passed over, that the
// name matches in any case, and that with no file the defaults (48) are shown and the save goes to
// the current directory.
INSTANTIATE_TEST_SUITE_P(
    Spine, SearchTest,
    ::testing::Values(
        SearchCase{"CurrentDirectoryWinsOverPath",
                   {{"TLSET.CFG", 60}, {"bin/TLSET.CFG", 70}}, {"bin"}, "$D/bin", 60,
                   "TLSET.CFG"},
        SearchCase{"FoundOnPath", {{"bin/TLSET.CFG", 70}}, {"bin"}, "$D/none:$D/bin", 70,
                   "bin/TLSET.CFG"},
        SearchCase{"ADirectoryOfThatNameIsPassedOver", {{"bin/TLSET.CFG", 70}},
                   {"TLSET.CFG", "bin"}, "$D/bin", 70, "bin/TLSET.CFG"},
        SearchCase{"LowerCaseNameIsFound", {{"tlset.cfg", 65}}, {}, "", 65, "tlset.cfg"},
        SearchCase{"LowerCaseNameOnPathIsFound", {{"bin/tlset.cfg", 66}}, {"bin"}, "$D/bin",
                   66, "bin/tlset.cfg"},
        // A path longer than the 80 characters a DOS path could hold.
        SearchCase{"LongPathOnPath", {{std::string(90, 'd') + "/TLSET.CFG", 67}},
                   {std::string(90, 'd')}, "$D/" + std::string(90, 'd'), 67,
                   std::string(90, 'd') + "/TLSET.CFG"},
        SearchCase{"NoneFoundSavesInTheCurrentDirectory", {}, {"bin"}, "$D/bin", 48,
                   "TLSET.CFG"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpineTest, AFileNamedOnTheCommandLineIsUsedInsteadOfTheSearch) {
  fs::create_directory("etc");
  // A TLSET.CFG in the current directory, which the search would otherwise find, shows that the
  // name given on the command line takes its place.
  WriteSettings(RecordWithHeader(60));
  WriteSettings(RecordWithHeader(70), "etc/mine.cfg");
  settings_file_ = "etc/MINE.CFG";  // found in any case, as DOS finds it
  const size_t form = Mark();
  Type({key::kDown, key::kEnter});
  TypeText("99\r");
  Type({key::kEnd, 'Y'});
  const ProgramResult result = Run();

  EXPECT_EQ(result.exit_code, 0);
  // The form shows 70, the named file's HeaderColor, not 60 from the current directory.
  EXPECT_EQ(At(form).Text(4, 39, 41), " 70");
  EXPECT_EQ(ReadFile("etc/mine.cfg"), Bytes(RecordWithHeader(99)));
  EXPECT_EQ(ReadFile("TLSET.CFG"), Bytes(RecordWithHeader(60))) << "the search's file stays";
  // The closing line gives the spelling on disk, etc/mine.cfg, not the name that was passed.
  EXPECT_EQ(Screen().Text(1, 1, 35), "Configuration saved to etc/mine.cfg");
}

TEST_F(SpineTest, AMissingFileNamedOnTheCommandLineStartsFromTheDefaultsAndIsMadeThere) {
  fs::create_directory("etc");
  WriteSettings(RecordWithHeader(60));
  settings_file_ = "etc/new.cfg";
  const size_t form = Mark();
  // The helper ends on 99, so the new file must equal RecordWithHeader(99).
  ChangeHeaderAndSetBack(99);
  Type({key::kEnd, 'Y'});
  const ProgramResult result = Run();

  // The notice names the file as given; with its path the line is 38 characters.
  EXPECT_EQ(DuringFirstDelay().Text(1, 1, 38), "etc/new.cfg not found, using defaults!");
  EXPECT_EQ(At(form).Text(4, 39, 41), " 48");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(ReadFile("etc/new.cfg"), Bytes(RecordWithHeader(99)));
  EXPECT_EQ(ReadFile("TLSET.CFG"), Bytes(RecordWithHeader(60)));
}

TEST_F(SpineTest, AFileNamedInAMissingDirectoryEndsTheRunAtOnce) {
  settings_file_ = "none/TLSET.CFG";
  Type({key::kEnd});
  const ProgramResult result = Run();
  // DOS error 3 becomes the exit code before any key is read, so the End stays in the script.
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.error_report, "Runtime error 3: path not found reading none/TLSET.CFG");
  EXPECT_EQ(host_.StepsLeft(), 1u) << "no key was read";
}

TEST_F(SpineTest, SaveThroughASymbolicLinkReplacesItsTarget) {
  fs::create_directories("real");
  WriteSettings(DefaultConfigRecord(), "real/settings.cfg");
  // TLSET.CFG in the current directory is a symbolic link to the real file.
  fs::create_symlink("real/settings.cfg", "TLSET.CFG");
  Type({key::kDown, key::kEnter});
  TypeText("99\r");
  Type({key::kEnd, 'y'});
  Run();

  // The save writes through the link: the link itself stays, and its target receives the new
  // HeaderColor 99.
  EXPECT_TRUE(fs::is_symlink("TLSET.CFG"));
  EXPECT_EQ(ReadFile("real/settings.cfg").at(0), 99);
}

// Save failures injected through the DOS layer.
pc::DosFaults WriteFailsAt(size_t bytes) {
  // Each helper sets one field of an otherwise default DosFaults: a write that fails after `bytes`
  // bytes, a disk with `bytes` free, a failing flush, or no file locks.
  pc::DosFaults f;
  f.fail_write_at = bytes;
  return f;
}
pc::DosFaults DiskFree(size_t bytes) {
  pc::DosFaults f;
  f.disk_free = bytes;
  return f;
}
pc::DosFaults FlushFails() {
  pc::DosFaults f;
  f.fail_flush = true;
  return f;
}
pc::DosFaults NoLockAtAll() {
  pc::DosFaults f;
  f.locks.no_locks = true;
  return f;
}

struct FailedSaveCase {
  const char* name;
  pc::DosFaults faults;
  int exit_code;
  std::string reason;
};
void PrintTo(const FailedSaveCase& c, std::ostream* os) { *os << c.name; }

class FailedSaveTest : public ProgramTest, public ::testing::WithParamInterface<FailedSaveCase> {};

TEST_P(FailedSaveTest, KeepsTheOldFileAndSaysWhy) {
  const FailedSaveCase& c = GetParam();
  // A HeaderColor of 0x1E makes the old file differ from the defaults, so any rewrite would show.
  const std::vector<uint8_t> old = Bytes(RecordWithHeader(0x1E));
  WriteFile("TLSET.CFG", old);
  // The faults are installed on the emulated DOS after the old file is on the real disk, so only
  // the program's save meets them.
  Pc().dos().faults() = c.faults;
  Type({key::kDown, key::kEnter});
  TypeText("99\r");
  Type({key::kEnd, 'Y'});
  const ProgramResult result = Run();

  // Whatever the fault, the old bytes stay, and the exit code carries the DOS error in both the
  // result and the emulated DOS.
  EXPECT_EQ(ReadFile("TLSET.CFG"), old);
  EXPECT_EQ(result.exit_code, c.exit_code);
  EXPECT_EQ(Pc().dos().exit_code(), c.exit_code);
  const std::string line = "Configuration not saved: " + c.reason + " writing TLSET.CFG";
  EXPECT_EQ(Screen().Text(1, 1, static_cast<int>(line.size())), line) << Screen().Dump();
  // The directory holds one entry, the old TLSET.CFG. A save that stages its bytes in another file
  // must remove that file when it fails.
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir()), fs::directory_iterator()), 1)
      << "no temporary file is left behind";
}

// Write, disk-space and flush failures all end with 101 and "disk write error"; a refused lock
// ends with 5 and "file access denied".
INSTANTIATE_TEST_SUITE_P(
    Spine, FailedSaveTest,
    ::testing::Values(
        FailedSaveCase{"WriteFailsPartWay", WriteFailsAt(50), 101, "disk write error"},
        FailedSaveCase{"DiskFull", DiskFree(0), 101, "disk write error"},
        FailedSaveCase{"FlushFails", FlushFails(), 101, "disk write error"},
        FailedSaveCase{"NoLockAtAll", NoLockAtAll(), 5, "file access denied"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpineTest, SaveOverADirectoryFailsWithAccessDenied) {
  fs::create_directory("TLSET.CFG");  // passed over by the search, so the defaults are used
  // Setting the value back to 48 still brings up the prompt, and Y then tries to write over the
  // directory.
  ChangeHeaderAndSetBack(48);
  Type({key::kEnd, 'Y'});
  const ProgramResult result = Run();

  EXPECT_EQ(result.exit_code, 5);
  // The message is 61 characters long; the comparison runs six columns past it to check that they
  // are blank.
  EXPECT_EQ(Screen().Text(1, 1, 67),
            "Configuration not saved: file access denied writing TLSET.CFG" + std::string(6, ' '));
  EXPECT_TRUE(fs::is_directory("TLSET.CFG"));
}

// The answer at the save prompt.
struct AnswerCase {
  const char* name;
  // `key` is the scripted key word typed at the prompt; `saves` says whether that answer writes
  // the file.
  uint16_t key;
  bool saves;
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class SavePromptTest : public ProgramTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(SavePromptTest, OnlyYesSaves) {
  const AnswerCase& c = GetParam();
  // The file starts as the defaults, so only HeaderColor 99 tells a save from no save.
  const std::vector<uint8_t> old = Bytes(DefaultConfigRecord());
  WriteFile("TLSET.CFG", old);
  Type({key::kDown, key::kEnter});
  TypeText("99\r");
  // `end` names the wait for End and `prompt` the wait for the answer. The tones between them are
  // those sounded after End and before the prompt began to wait.
  const size_t end = Mark();
  Type({key::kEnd});
  const size_t prompt = Mark();
  Type({c.key});
  const ProgramResult result = Run();

  const Snapshot& box = At(prompt);
  EXPECT_EQ(box.Text(7, 27, 47), "Configuration Changed");
  EXPECT_EQ(box.Text(8, 31, 41), "Save? (Y/n)");
  // The box covers columns 26 to 48 of rows 6 to 9, all in 0x4F, and the cursor is hidden while it
  // waits.
  EXPECT_TRUE(box.AllAttr(26, 6, 48, 9, 0x4F));
  EXPECT_TRUE(box.cursor_hidden);
  // Row 4 lies outside the box and still shows the edited 99.
  EXPECT_EQ(box.Text(4, 39, 41), " 99") << "the box is drawn over the form";
  EXPECT_EQ(TonesBetween(end, prompt), kPromptTones);

  EXPECT_EQ(result.exit_code, 0);
  const Snapshot closing = Screen();
  // The cursor is shown again at the end, and every row below the closing line is blank.
  EXPECT_FALSE(closing.cursor_hidden);
  if (c.saves) {
    EXPECT_EQ(ReadFile("TLSET.CFG").at(0), 99);
    EXPECT_EQ(closing.Text(1, 1, 32), "Configuration saved to TLSET.CFG");
  } else {
    EXPECT_EQ(ReadFile("TLSET.CFG"), old);
    // The not-saved line is compared together with its trailing space, 28 columns.
    EXPECT_EQ(closing.Text(1, 1, 28), "Configuration not saved.... ");
  }
  for (int row = 2; row <= 25; ++row) {
    EXPECT_EQ(closing.Text(row), std::string(80, ' ')) << "row " << row;
  }
}

// Y, y and both Enter keys save; n, Esc, F1 and the cursor keys, including the grey Down, do not.
INSTANTIATE_TEST_SUITE_P(
    Spine, SavePromptTest,
    ::testing::Values(AnswerCase{"UpperY", 0x1559, true}, AnswerCase{"LowerY", 0x1579, true},
                      AnswerCase{"Enter", key::kEnter, true},
                      AnswerCase{"KeypadEnter", key::kKeypadEnter, true},
                      AnswerCase{"LowerN", 0x316E, false}, AnswerCase{"Esc", key::kEsc, false},
                      AnswerCase{"F1", key::kF1, false}, AnswerCase{"Up", key::kUp, false},
                      AnswerCase{"GreyDown", key::kGreyDown, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpineTest, UnitsStartInOrderFromTheStartUpAttribute) {
  // The console takes the attribute under the cursor (blink bit cleared) as
  // its start-up attribute; field input, started after it, draws its fields
  // in that attribute.
  pc::Machine& pc = Pc();
  const pc::TextScreen screen = pc.ActiveScreen();
  // base + 1 is the attribute byte of the top-left cell, since cells hold a character and then an
  // attribute. 0x9E with its blink bit cleared is 0x1E, the attribute expected below for the
  // notice and for the field.
  pc.Poke(screen.base + 1, 0x9E);
  const size_t editing = Mark();
  // After eight Downs, Enter starts field input on row 12. `editing` is the form before the cursor
  // moved; `typing` is the open field.
  Type({key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown,
        key::kDown, key::kEnter});
  const size_t typing = Mark();
  // Esc leaves the field unchanged, so End ends the run without a prompt.
  Type({key::kEsc, key::kEnd});
  Run();

  EXPECT_TRUE(DuringFirstDelay().AllAttr(1, 1, 36, 1, 0x1E));
  const Snapshot& field = At(typing);
  // The 12-column field shows "QE.EXE" followed by six 0xB1 fill characters.
  EXPECT_EQ(field.Text(12, 39, 50), "QE.EXE" + std::string(6, '\xB1')) << field.Dump();
  EXPECT_TRUE(field.AllAttr(39, 12, 50, 12, 0x1E));
  // Before the field opens, the same cell has attribute 0x02, so 0x1E appears only once field
  // input draws.
  EXPECT_EQ(At(editing).Attr(39, 12), 0x02);
}

// The whole program on every profile: the form, its three screens, an edit
// and the save, with no BIOS call the PC does not model.
std::vector<pc::Profile> EveryProfile() {
  // Three profiles per adapter: the enhanced keyboard, the 84-key keyboard, and the enhanced
  // keyboard under a multitasker.
  std::vector<pc::Profile> profiles;
  for (const pc::AdapterTraits& t : pc::AllAdapterTraits()) {
    for (const auto& [keyboard, multitasker] :
         {std::pair{pc::KeyboardKind::kEnhanced101, false},
          std::pair{pc::KeyboardKind::kStandard84, false},
          std::pair{pc::KeyboardKind::kEnhanced101, true}}) {
      pc::Profile p;
      p.adapter = t.adapter;
      p.keyboard = keyboard;
      p.multitasker = multitasker;
      profiles.push_back(p);
    }
  }
  return profiles;
}

class EveryProfileTest : public ProgramTest, public ::testing::WithParamInterface<pc::Profile> {};

TEST_P(EveryProfileTest, RunsThroughCallingOnlyWhatThePcModels) {
  // The machine is made on its first use from profile_, so the profile must be set before anything
  // calls Pc().
  profile_ = GetParam();
  struct Window {
    uint16_t key;
    int row, col;
    std::string text;
    size_t mark = 0;
  };
  Window windows[] = {{key::kF1, 1, 31, "ROREROVI Help Screen"},
                      {key::kF2, 3, 25, "ROREROVI Color Selection Chart"},
                      {key::kF5, 1, 30, "SCREEN COLORS EXAMPLE"}};
  const size_t form = Mark();
  // Each window opens with its key, and its mark is the screen while it waits for the Esc that
  // closes it. The one-second pause after Esc lets the form finish discarding pending keys before
  // the next key comes.
  for (Window& w : windows) {
    Type({w.key});
    w.mark = Mark();
    Type({key::kEsc});
    Pause(1000);
  }
  Type({key::kDown, key::kEnter});
  TypeText("50\r");
  Type({key::kEnd, key::kEnter});
  const ProgramResult result = Run();

  // The form's title sits on row 1, columns 12 to 19.
  EXPECT_EQ(At(form).Text(1, 12, 19), "ROREROVI") << At(form).Dump();
  for (const Window& w : windows) {
    const Snapshot& s = At(w.mark);
    // The end column is col + length - 1; for example, "SCREEN COLORS EXAMPLE" at column 30 ends
    // at 50.
    EXPECT_EQ(s.Text(w.row, w.col, w.col + static_cast<int>(w.text.size()) - 1), w.text) << s.Dump();
  }
  EXPECT_EQ(result.exit_code, 0);
  // Only HeaderColor changed, to 50, so the file is the defaults with that one word different.
  EXPECT_EQ(ReadFile("TLSET.CFG"), Bytes([] {
              ConfigRecord r = DefaultConfigRecord();
              r.HeaderColor = 50;
              return r;
            }()));
  // Every interrupt call the machine does not model fails the test, reported as vector, function
  // and subfunction in hex.
  for (const pc::bios::UnknownCall& call : Pc().UnknownCalls()) {
    ADD_FAILURE() << std::hex << "INT " << int{call.vector} << " AH " << int{call.function}
                  << " sub " << int{call.sub};
  }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, EveryProfileTest, ::testing::ValuesIn(EveryProfile()), [](const auto& info) {
      const pc::Profile& p = info.param;
      std::string name(pc::TraitsOf(p.adapter).name);
      for (char& c : name) c = c == '-' ? '_' : c;
      if (p.keyboard == pc::KeyboardKind::kStandard84) name += "_84keys";
      if (p.multitasker) name += "_multitasker";
      return name;
    });

}  // namespace
}  // namespace rore::program::testing
