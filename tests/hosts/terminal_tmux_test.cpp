// The real rorerovi in a real terminal: tmux runs it, types keys and reads the
// screen back with its colours.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "program/config_record.h"
#include "tests/hosts/tmux_session.h"

#ifndef RORE_BINARY
#error "RORE_BINARY must name the rorerovi executable"
#endif

namespace rore::host::test {
namespace {

const std::string kBinary = RORE_BINARY;
// The pane's shell starts the program through a link in its own directory, so
// the command line it echoes is as short wherever the checkout lies.
const std::string kLinked = "./rorerovi";
void LinkProgram(const TempDir& dir) { std::filesystem::create_symlink(kBinary, dir / "rorerovi"); }
const std::string kTitle = "ROREROVI Ver 1.01  The Tovar Lister Configuration Program";

// ANSI colour numbers as the terminal shows the PC's colours.
constexpr int kBlack = 0, kRed = 1, kBrown = 3, kBlue = 4, kCyan = 6, kLightGrey = 7, kLightCyan = 14,
              kWhite = 15;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The settings record: eight colour words, then five counted strings.
std::string Record(const std::array<uint16_t, 8>& colors) {
  std::string bytes;
  for (uint16_t c : colors) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  const auto counted = [&bytes](const std::string& text, size_t room) {
    bytes += static_cast<char>(text.size());
    bytes += text;
    bytes.append(room - text.size(), '\0');
  };
  counted("QE.EXE", 12);
  counted(" ", 15);
  for (int i = 0; i < 3; ++i) counted("27 60", 30);
  return bytes;
}
const std::array<uint16_t, 8> kDefaultColors{48, 176, 62, 79, 2, 63, 31, 23};

// Polls the pane until `ready`; a fatal failure with the screen when it never is.
void Await(TmuxSession& tmux, const std::string& what, const std::function<bool(const PaneScreen&)>& ready,
           PaneScreen* screen) {
  bool ok = false;
  *screen = tmux.WaitFor(ready, &ok);
  ASSERT_TRUE(ok) << "waiting for " << what << "; the pane shows:\n" << screen->Dump();
}

// The row whose text starts with `text`, or 0.
int RowStartingWith(const PaneScreen& s, const std::string& text) {
  for (int row = 1; row <= s.rows(); ++row) {
    if (s.Find(row, text) == 1) return row;
  }
  return 0;
}

bool ShowsPromptAt(const PaneScreen& s, int row) { return s.Text(row, 1, 2) == "$ " || s.Text(row, 1, 2) == "# "; }
bool ShowsPrompt(const PaneScreen& s) { return ShowsPromptAt(s, 1); }

// The form with its top left corner at (`left`, `top`).
bool ShowsFormAt(const PaneScreen& s, int left, int top) {
  return s.Text(top, left + 11, left + 67) == kTitle && s.Text(top + 20, left + 2, left + 9) != "        ";
}
bool ShowsForm(const PaneScreen& s) { return ShowsFormAt(s, 1, 1); }

// The foreground of a plain blank cannot be seen, and the program leaves it
// to whatever is cheapest to send (except under the cursor).
void ExpectColors(const PaneScreen& s, int col, int row, int length, int fg, int bg, const std::string& what) {
  for (int c = col; c < col + length; ++c) {
    const PaneCell& cell = s.At(c, row);
    if (!(cell.ch == U' ' && !cell.underline && !cell.reverse)) {
      EXPECT_EQ(cell.fg, fg) << what << " at column " << c << ", row " << row;
    }
    EXPECT_EQ(s.At(c, row).bg, bg) << what << " at column " << c << ", row " << row;
  }
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(TmuxSession::TmuxPath().empty()) << "tmux is not installed (.ci/run installs it)";
    LinkProgram(dir_);
  }
  // A shell in the pane with a prompt of its own; PATH leads nowhere, so
  // TLSET.CFG is only looked for here.
  std::vector<std::string> ProgramEnv(const std::string& sound = "off") const {
    return {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PATH=" + dir_ / "nowhere", "PS1=$ ", "ENV=", "RORE_ADAPTER=vga",
            "RORE_SOUND=" + sound};
  }
  // Starts the program from the pane's shell, with `env` ("TERM=vt220 ")
  // before its name; the shell reports its exit code as "rc=N".
  void StartProgram(TmuxSession& tmux, const std::string& env = "") {
    PaneScreen s;
    ASSERT_NO_FATAL_FAILURE(Await(tmux, "the prompt", ShowsPrompt, &s));
    tmux.Send({env + kLinked + "; echo rc=$?"}, true);
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form", ShowsForm, &s));
  }
  // After the program: its exit code, and the row above the report.
  void AwaitEnd(TmuxSession& tmux, PaneScreen* s, int* rc_row) {
    ASSERT_NO_FATAL_FAILURE(
        Await(tmux, "the end", [](const PaneScreen& p) { return RowStartingWith(p, "rc=") != 0; }, s));
    *rc_row = RowStartingWith(*s, "rc=");
    EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
  }
  // A plain POSIX shell in the pane, to look at the terminal after the program.
  std::vector<std::string> ShellEnv() const {
    return {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin", "PS1=$ ", "ENV=", "RORE_SOUND=off"};
  }
  TempDir dir_;
};

TEST_F(TerminalTest, TheTypicalEditFromFormToFile) {
  TmuxSession tmux(dir_.path(), ProgramEnv(), {"/bin/sh"});
  ASSERT_TRUE(tmux.started());
  ASSERT_NO_FATAL_FAILURE(StartProgram(tmux));
  PaneScreen s = tmux.Capture();

  // The form: frame and title in light cyan, labels, the values at column 39.
  EXPECT_EQ(s.Text(1, 1, 11), "┌───────── ");
  ExpectColors(s, 12, 1, 57, kLightCyan, kBlack, "title");
  const std::vector<std::pair<int, std::string>> labels{
      {3, "Blinking Status..................:"}, {4, "Normal Status/Header.............:"},
      {5, "High Status/Header...............:"}, {6, "Messages.........................:"},
      {7, "Error Warning....................:"}, {8, "Normal Text......................:"},
      {9, "Found Text.......................:"}, {11, "Help Screen......................:"},
      {12, "Editor Name......................:"}, {13, "Editor Command Parameters........:"},
      {14, "ALT-1 Printer Command............:"}, {16, "ALT-3 Printer Command............:"}};
  for (const auto& [row, label] : labels) EXPECT_EQ(s.Text(row, 3, 36), label) << "row " << row;
  const std::vector<std::pair<int, std::string>> values{
      {3, " 48"}, {4, " 48"}, {5, " 62"}, {6, " 63"}, {7, " 79"}, {8, "  2"}, {9, " 31"}, {11, " 23"},
      {12, "QE.EXE"}, {14, "27 60"}, {15, "27 60"}, {16, "27 60"}};
  for (const auto& [row, value] : values) {
    EXPECT_EQ(s.Text(row, 39, 38 + static_cast<int>(value.size())), value) << "row " << row;
  }
  // The help line: black on light grey from column 2 to 79.
  EXPECT_EQ(s.Text(21, 3, 61), "Warning Message, Text Not Found etc. This will be Blinking.");
  ExpectColors(s, 2, 21, 78, kBlack, kLightGrey, "help line");
  ExpectColors(s, 3, 4, 34, 2, kBlack, "label");  // green
  EXPECT_EQ(tmux.Format("#{cursor_x},#{cursor_y},#{cursor_flag}"), "38,2,1");

  // Down twice: High Status/Header.
  tmux.Send({"Down", "Down"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "row 5's help", [](const PaneScreen& p) {
    return p.Text(21, 3, 35) == "Header, Status Highlighted color.";
  }, &s));
  EXPECT_EQ(s.Text(21, 36, 77), std::string(42, ' '));
  EXPECT_TRUE(tmux.WaitForFormat("#{cursor_x},#{cursor_y}", "38,4"));

  // Enter: the picker's field with 62; type 70 and Enter.
  tmux.Send({"Enter"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the picker", [](const PaneScreen& p) { return p.Text(5, 39, 42) == "62▒▒"; }, &s));
  tmux.Send({"70"}, true);
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "70 typed", [](const PaneScreen& p) { return p.Text(5, 39, 42) == "70▒▒"; }, &s));
  tmux.Send({"Enter"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "70 stored", [](const PaneScreen& p) { return p.Text(5, 39, 42) == " 70 "; }, &s));

  // F5: the preview paints 70 (46h, brown on red) where the reader highlights.
  tmux.Send({"F5"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the preview", [](const PaneScreen& p) {
    return p.Text(1, 30, 50) == "SCREEN COLORS EXAMPLE" && p.Text(3, 11, 18) == "FileName";
  }, &s));
  EXPECT_EQ(s.Text(2, 2, 25), "  ≡The Tovar Lister 2.0≡");
  EXPECT_EQ(s.Text(2, 31, 43), "Top Line: 127");
  EXPECT_EQ(s.Text(2, 54, 71), "Total Lines:  3252");
  EXPECT_EQ(s.Text(3, 5, 9), "File:");
  EXPECT_EQ(s.Text(3, 68, 73), "NORMAL");
  EXPECT_EQ(s.Text(12, 2, 13), "├∙∙↑↓∙< Norm");
  EXPECT_EQ(s.Text(12, 79, 79), "┤");
  ExpectColors(s, 2, 2, 29, kBlack, kCyan, "header colour 48");
  ExpectColors(s, 41, 2, 3, kBrown, kRed, "header highlight 70");
  ExpectColors(s, 11, 3, 8, kBrown, kRed, "header highlight 70");
  ExpectColors(s, 60, 12, 1, kBrown, kRed, "header highlight 70");
  EXPECT_EQ(s.Text(11, 55, 79), " Blinking Status Color   ");
  ExpectColors(s, 55, 11, 25, kBlack, kCyan, "blinking warning 176");
  EXPECT_TRUE(s.At(60, 11).blink);
  EXPECT_FALSE(s.At(30, 11).blink);
  EXPECT_EQ(s.Text(7, 4, 38), " Highlighted Found Text: Find/Next ");
  ExpectColors(s, 4, 7, 35, kWhite, kBlue, "found text 31");
  ExpectColors(s, 41, 5, 38, kLightGrey, kBlue, "help colour 23");

  // A key puts the preview away.
  tmux.Send({"Space"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form again", [](const PaneScreen& p) {
    return ShowsForm(p) && p.Text(5, 39, 41) == " 70";
  }, &s));

  // End: the save prompt, bright white on red.
  tmux.Send({"End"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the save prompt", [](const PaneScreen& p) {
    return p.Text(7, 27, 47) == "Configuration Changed";
  }, &s));
  EXPECT_EQ(s.Text(6, 26, 48), "┌─────────────────────┐");
  EXPECT_EQ(s.Text(8, 26, 48), "│    Save? (Y/n)      │");
  EXPECT_EQ(s.Text(9, 26, 48), "└─────────────────────┘");
  ExpectColors(s, 26, 8, 23, kWhite, kRed, "save prompt");
  ExpectColors(s, 49, 8, 2, 8, kBlack, "shadow");  // 08h: dark grey on black

  // Enter saves; the program ends and its closing line stays in the shell.
  tmux.Send({"Enter"});
  int rc_row = 0;
  ASSERT_NO_FATAL_FAILURE(AwaitEnd(tmux, &s, &rc_row));
  EXPECT_EQ(s.Text(rc_row), "rc=0" + std::string(76, ' '));
  ASSERT_GE(rc_row, 3) << s.Dump();
  EXPECT_NE(s.Text(rc_row - 1, 1, 10), std::string(10, ' ')) << s.Dump();
  EXPECT_EQ(s.Find(rc_row - 1, "not saved"), 0) << s.Dump();

  std::array<uint16_t, 8> colors = kDefaultColors;
  colors[2] = 70;  // HeaderHighlightColor, the word at offset 4
  const std::string expected = Record(colors);
  const std::string saved = ReadFile(dir_ / "TLSET.CFG");
  ASSERT_EQ(saved.size(), program::kConfigRecordSize);
  EXPECT_EQ(saved.substr(0, 16), expected.substr(0, 16));
  // Each counted string: its length byte and characters (the rest of a slot carries nothing).
  for (const auto& [offset, length] : std::vector<std::pair<size_t, size_t>>{{16, 7}, {29, 2}, {45, 6}, {76, 6}, {107, 6}}) {
    EXPECT_EQ(saved.substr(offset, length), expected.substr(offset, length)) << "offset " << offset;
  }
}

TEST_F(TerminalTest, EscCancelsAnEditAndNothingIsSaved) {
  TmuxSession tmux(dir_.path(), ProgramEnv(), {"/bin/sh"});
  ASSERT_TRUE(tmux.started());
  ASSERT_NO_FATAL_FAILURE(StartProgram(tmux));
  PaneScreen s;
  tmux.Send({"Enter"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the picker", [](const PaneScreen& p) { return p.Text(3, 39, 42) == "48▒▒"; }, &s));
  tmux.Send({"9"}, true);
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "9 typed", [](const PaneScreen& p) { return p.Text(3, 39, 42) == "9▒▒▒"; }, &s));
  // A lone Esc, with nothing after it, still reaches the program.
  tmux.Send({"Escape"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the edit cancelled", [](const PaneScreen& p) {
    return p.Text(3, 39, 42) == " 48 ";
  }, &s));
  tmux.Send({"End"});
  int rc_row = 0;
  ASSERT_NO_FATAL_FAILURE(AwaitEnd(tmux, &s, &rc_row));
  EXPECT_EQ(s.Text(rc_row, 1, 5), "rc=0 ");
  // The shell shows the command, the program's closing line, then the exit code.
  ASSERT_EQ(rc_row, 3) << s.Dump();
  EXPECT_EQ(s.Text(2), "Configuration not saved...." + std::string(53, ' ')) << s.Dump();
  EXPECT_TRUE(ReadFile(dir_ / "TLSET.CFG").empty());
}

// A second edit starts from the first one's result: Enter on it again keeps
// the colour, Esc keeps the editor's name, and the file holds both.
TEST_F(TerminalTest, ASecondEditKeepsTheUsersValue) {
  TmuxSession tmux(dir_.path(), ProgramEnv(), {"/bin/sh"});
  ASSERT_TRUE(tmux.started());
  ASSERT_NO_FATAL_FAILURE(StartProgram(tmux));
  PaneScreen s;

  tmux.Send({"Down", "Down", "Enter"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the picker", [](const PaneScreen& p) { return p.Text(5, 39, 42) == "62▒▒"; }, &s));
  tmux.Send({"70"}, true);
  tmux.Send({"Enter", "Enter"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the second edit from 70", [](const PaneScreen& p) {
    return p.Text(5, 39, 42) == "70▒▒";
  }, &s));
  tmux.Send({"Enter"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "70 kept", [](const PaneScreen& p) { return p.Text(5, 39, 42) == " 70 "; }, &s));

  tmux.Send({"Down", "Down", "Down", "Down", "Down", "Down", "Enter"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the editor name's field", [](const PaneScreen& p) {
    return p.Text(12, 39, 44) == "QE.EXE" && p.Text(12, 45, 45) == "▒";
  }, &s));
  tmux.Send({"vim"}, true);
  tmux.Send({"Enter", "Enter"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the second edit from VIM", [](const PaneScreen& p) {
    return p.Text(12, 39, 42) == "VIM▒";
  }, &s));
  tmux.Send({"Escape"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "VIM kept", [](const PaneScreen& p) { return p.Text(12, 39, 42) == "VIM "; }, &s));

  tmux.Send({"End"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the save prompt", [](const PaneScreen& p) {
    return p.Text(7, 27, 47) == "Configuration Changed";
  }, &s));
  tmux.Send({"y"}, true);
  int rc_row = 0;
  ASSERT_NO_FATAL_FAILURE(AwaitEnd(tmux, &s, &rc_row));
  EXPECT_EQ(s.Text(rc_row, 1, 5), "rc=0 ");
  const std::string saved = ReadFile(dir_ / "TLSET.CFG");
  ASSERT_EQ(saved.size(), program::kConfigRecordSize);
  EXPECT_EQ(saved.substr(4, 2), std::string("\x46\x00", 2)) << "HeaderHighlightColor 70";
  EXPECT_EQ(saved.substr(16, 4), "\x03VIM") << "EditorName";
}

// Smaller than 80x24: a notice, no key reaches the program, and a way out;
// larger again: the form, centred, as it was.
TEST_F(TerminalTest, ASmallTerminalGetsANoticeAndResizingRedraws) {
  TmuxSession tmux(dir_.path(), ProgramEnv(), {"/bin/sh"});
  ASSERT_TRUE(tmux.started());
  ASSERT_NO_FATAL_FAILURE(StartProgram(tmux));
  PaneScreen s;
  tmux.Resize(60, 20);
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the notice", [](const PaneScreen& p) {
    return p.Text(1, 1, 44) == "rorerovi needs a terminal of at least 80x24;";
  }, &s));
  EXPECT_NE(s.Find(2, "this one is 60x20."), 0) << s.Dump();
  EXPECT_NE(s.Find(4, "Ctrl+C leaves without saving."), 0) << s.Dump();
  EXPECT_EQ(tmux.Format("#{cursor_flag}"), "0");
  tmux.Resize(100, 30);
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form again", [](const PaneScreen& p) { return ShowsFormAt(p, 11, 3); }, &s));
  EXPECT_EQ(s.Text(23, 13, 71), "Warning Message, Text Not Found etc. This will be Blinking.");
  EXPECT_EQ(tmux.Format("#{cursor_x},#{cursor_y}"), "48,4");
  tmux.Send({"End"});
  int rc_row = 0;
  ASSERT_NO_FATAL_FAILURE(AwaitEnd(tmux, &s, &rc_row));
  EXPECT_EQ(s.Text(rc_row, 1, 5), "rc=0 ");
}

// At 40x12 the notice is wrapped by words, every word of it on the screen.
TEST_F(TerminalTest, TheSizeNoticeAt40x12IsWhole) {
  TmuxSession tmux(dir_.path(), ProgramEnv(), {"/bin/sh"});
  ASSERT_TRUE(tmux.started());
  ASSERT_NO_FATAL_FAILURE(StartProgram(tmux));
  tmux.Resize(40, 12);
  PaneScreen s;
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the notice", [](const PaneScreen& p) {
    return p.Text(1, 1, 40) == "rorerovi needs a terminal of at least   ";
  }, &s));
  const std::vector<std::string> rows{"80x24;", "this one is 40x12. Make it larger to go", "on.",
                                      "Keys typed meanwhile are ignored.", "Ctrl+C leaves without saving."};
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i) + 2;
    EXPECT_EQ(s.Text(row, 1, static_cast<int>(rows[i].size())), rows[i]) << s.Dump();
  }
  tmux.Resize(80, 25);
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form again", ShowsForm, &s));
  tmux.Send({"End"});
  int rc_row = 0;
  ASSERT_NO_FATAL_FAILURE(AwaitEnd(tmux, &s, &rc_row));
}

// Made larger while the form shows and then left: the shell's screen holds
// its own lines and the closing line, no row of the form.
TEST_F(TerminalTest, NoFormRowIsLeftAfterAResizeAndLeaving) {
  struct Case {
    int cols, rows, to_cols, to_rows;
  };
  for (const Case& c : {Case{80, 24, 120, 40}, Case{80, 25, 132, 43}}) {
    SCOPED_TRACE(std::to_string(c.to_cols) + "x" + std::to_string(c.to_rows));
    TempDir dir;
    LinkProgram(dir);
    TmuxSession tmux(dir.path(), ProgramEnv(), {"/bin/sh"}, c.cols, c.rows);
    ASSERT_TRUE(tmux.started());
    PaneScreen s;
    ASSERT_NO_FATAL_FAILURE(Await(tmux, "the prompt", ShowsPrompt, &s));
    tmux.Send({"echo before"}, true);
    tmux.Send({"Enter"});
    // The shell's line and its next prompt first: typed before them, the
    // program's command would land among them.
    ASSERT_NO_FATAL_FAILURE(Await(tmux, "the line and the next prompt", [](const PaneScreen& p) {
      return RowStartingWith(p, "before") == 2 && ShowsPromptAt(p, 3);
    }, &s));
    ASSERT_NO_FATAL_FAILURE(StartProgram(tmux));
    tmux.Resize(c.to_cols, c.to_rows);
    const int left = (c.to_cols - 80) / 2 + 1;
    ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form centred", [left](const PaneScreen& p) {
      for (int top = 1; top <= p.rows(); ++top) {
        if (ShowsFormAt(p, left, top)) return true;
      }
      return false;
    }, &s));
    tmux.Send({"End"});
    int rc_row = 0;
    ASSERT_NO_FATAL_FAILURE(AwaitEnd(tmux, &s, &rc_row));
    EXPECT_EQ(RowStartingWith(s, "before"), 2) << s.Dump();
    EXPECT_EQ(RowStartingWith(s, "Configuration not saved...."), rc_row - 1) << s.Dump();
    for (int row = 1; row <= s.rows(); ++row) {
      EXPECT_EQ(s.Find(row, "│"), 0) << "row " << row << ":\n" << s.Dump();
      EXPECT_EQ(s.Find(row, "Editor Name"), 0) << "row " << row << ":\n" << s.Dump();
    }
  }
}

// Typed blind behind the notice, an edit and a save reach nothing: neither
// then nor once the terminal is large enough; leaving from the notice saves
// nothing either.
TEST_F(TerminalTest, KeysTypedBehindTheSizeNoticeNeverReachTheProgram) {
  struct Case {
    std::string leave;
    std::string rc;
  };
  const Case cases[] = {{"resize", "rc=0"}, {"C-c", "rc=130"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leave);
    TempDir dir;
    LinkProgram(dir);
    std::ofstream(dir / "TLSET.CFG", std::ios::binary) << Record(kDefaultColors);
    TmuxSession tmux(dir.path(), ProgramEnv(), {"/bin/sh"});
    ASSERT_TRUE(tmux.started());
    PaneScreen s;
    ASSERT_NO_FATAL_FAILURE(Await(tmux, "the prompt", ShowsPrompt, &s));
    tmux.Send({kLinked + " 2>err.txt; echo rc=$?"}, true);
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form", ShowsForm, &s));
    tmux.Resize(79, 24);
    ASSERT_NO_FATAL_FAILURE(Await(tmux, "the notice", [](const PaneScreen& p) {
      return p.Find(2, "this one is 79x24.") != 0;
    }, &s));
    tmux.Send({"Enter", "9", "9", "Enter", "End", "y"});
    if (c.leave == "resize") {
      tmux.Resize(80, 25);
      ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form", ShowsForm, &s));
      EXPECT_EQ(s.Text(3, 39, 42), " 48 ") << s.Dump();
      EXPECT_EQ(tmux.Format("#{cursor_x},#{cursor_y}"), "38,2");
      tmux.Send({"End"});
    } else {
      tmux.Send({c.leave});
    }
    int rc_row = 0;
    ASSERT_NO_FATAL_FAILURE(AwaitEnd(tmux, &s, &rc_row));
    EXPECT_EQ(s.Text(rc_row, 1, static_cast<int>(c.rc.size()) + 1), c.rc + " ") << s.Dump();
    EXPECT_EQ(ReadFile(dir / "TLSET.CFG"), Record(kDefaultColors));
    const std::string err = ReadFile(dir / "err.txt");
    if (c.leave == "C-c") {
      EXPECT_NE(err.find("left without saving"), std::string::npos) << err;
      EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    } else {
      EXPECT_EQ(err, "");
    }
  }
}

// 80x24, the size most terminals open at: a window of the screen's rows
// 1-24 (every field, the help line and the legend; the form's bottom frame
// line hidden, and marked so), in which an edit and a save work.
TEST_F(TerminalTest, At80x24EveryFieldShowsAndASaveWorks) {
  TmuxSession tmux(dir_.path(), ProgramEnv(), {"/bin/sh"}, 80, 24);
  ASSERT_TRUE(tmux.started());
  ASSERT_NO_FATAL_FAILURE(StartProgram(tmux));
  PaneScreen s = tmux.Capture();
  for (const auto& [row, label] : std::vector<std::pair<int, std::string>>{
           {3, "Blinking Status"}, {9, "Found Text"}, {11, "Help Screen"}, {16, "ALT-3 Printer Command"}}) {
    EXPECT_EQ(s.Find(row, label), 3) << s.Dump();
  }
  EXPECT_EQ(s.Text(21, 3, 61), "Warning Message, Text Not Found etc. This will be Blinking.");
  EXPECT_NE(s.Find(23, "Move Between Fields"), 0);
  EXPECT_NE(s.Find(24, "End: Exit/Save"), 0);
  EXPECT_EQ(s.Text(24, 80, 80), "↓") << "rows below are hidden";
  EXPECT_TRUE(s.At(80, 24).reverse);

  // The last field, then an edit and a save.
  tmux.Send({"Up", "Enter"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the edit", [](const PaneScreen& p) { return p.Text(16, 39, 44) == "27 60▒"; }, &s));
  tmux.Send({"Home", "9"});
  tmux.Send({"Enter"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the new text", [](const PaneScreen& p) { return p.Text(16, 39, 45) == "97 60  "; }, &s));
  tmux.Send({"End"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the save prompt", [](const PaneScreen& p) {
    return p.Text(7, 27, 47) == "Configuration Changed";
  }, &s));
  tmux.Send({"y"});
  int rc_row = 0;
  ASSERT_NO_FATAL_FAILURE(AwaitEnd(tmux, &s, &rc_row));
  EXPECT_EQ(s.Text(rc_row, 1, 5), "rc=0 ");
  const std::string saved = ReadFile(dir_ / "TLSET.CFG");
  ASSERT_EQ(saved.size(), program::kConfigRecordSize);
  EXPECT_EQ(saved.substr(107, 6), std::string("\x05" "97 60", 6));
}

// A larger terminal centres the screen, with the border colour around it:
// black on VGA (the program sets border 0) as on MDA, which has none.
TEST_F(TerminalTest, ALargerTerminalCentresTheScreenInItsBorder) {
  for (const std::string adapter : {"vga", "mda"}) {
    SCOPED_TRACE(adapter);
    TempDir dir;
    LinkProgram(dir);
    std::vector<std::string> env = ProgramEnv();
    env.push_back("RORE_ADAPTER=" + adapter);
    TmuxSession tmux(dir.path(), env, {"/bin/sh"}, 120, 40);
    ASSERT_TRUE(tmux.started());
    PaneScreen s;
    ASSERT_NO_FATAL_FAILURE(Await(tmux, "the prompt", ShowsPrompt, &s));
    tmux.Send({kLinked + "; echo rc=$?"}, true);
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form", [](const PaneScreen& p) { return ShowsFormAt(p, 21, 8); }, &s));
    EXPECT_EQ(tmux.Format("#{cursor_x},#{cursor_y}"), "58,9");
    for (const auto& [col, row] : std::vector<std::pair<int, int>>{{1, 1}, {120, 40}, {20, 8}, {101, 32}, {60, 7}, {60, 33}}) {
      EXPECT_EQ(s.At(col, row).bg, kBlack) << "border at " << col << "," << row;
    }
    tmux.Send({"End"});
  }
}

// What terminfo says a terminal cannot do, the program does not ask of it.
TEST_F(TerminalTest, WithoutAnAlternateScreenTheClosingLineComesOnACleanScreen) {
  for (const std::string term : {"linux", "vt100"}) {
    SCOPED_TRACE(term);
    TempDir dir;
    LinkProgram(dir);
    TmuxSession tmux(dir.path(), ProgramEnv(), {"/bin/sh"});
    ASSERT_TRUE(tmux.started());
    PaneScreen s;
    ASSERT_NO_FATAL_FAILURE(Await(tmux, "the prompt", ShowsPrompt, &s));
    tmux.Send({"echo earlier; TERM=" + term + " " + kLinked + "; echo rc=$?"}, true);
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form", ShowsForm, &s));
    tmux.Send({"End"});
    int rc_row = 0;
    ASSERT_NO_FATAL_FAILURE(AwaitEnd(tmux, &s, &rc_row));
    EXPECT_EQ(rc_row, 2) << s.Dump();
    EXPECT_EQ(RowStartingWith(s, "Configuration not saved...."), 1) << s.Dump();
    for (int row = 3; row <= s.rows(); ++row) {
      EXPECT_TRUE(s.Text(row).find_first_not_of(' ') == std::string::npos || ShowsPromptAt(s, row)) << s.Dump();
    }
  }
}

TEST_F(TerminalTest, ATerminalThatCannotPlaceItsCursorIsRefusedBeforeAnythingIsDrawn) {
  for (const std::string term : {"TERM=dumb", "-u TERM"}) {
    SCOPED_TRACE(term);
    TempDir dir;
    LinkProgram(dir);
    TmuxSession tmux(dir.path(), ProgramEnv(), {"/bin/sh"});
    ASSERT_TRUE(tmux.started());
    PaneScreen s;
    ASSERT_NO_FATAL_FAILURE(Await(tmux, "the prompt", ShowsPrompt, &s));
    tmux.PipeOutput(dir / "raw.out");
    tmux.Send({"env " + term + " " + kLinked + " 2>err.txt; echo rc=$?"}, true);
    tmux.Send({"Enter"});
    int rc_row = 0;
    ASSERT_NO_FATAL_FAILURE(AwaitEnd(tmux, &s, &rc_row));
    EXPECT_EQ(s.Text(rc_row, 1, 5), "rc=1 ");
    const std::string err = ReadFile(dir / "err.txt");
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_EQ(err.rfind("rorerovi: ", 0), 0u) << err;
    EXPECT_EQ(ReadFile(dir / "raw.out").find('\x1b'), std::string::npos) << "nothing drawn";
  }
}

// In the C locale: the terminal's line-drawing set and ASCII, no byte above 7Fh.
TEST_F(TerminalTest, OutsideUtf8NoByteAbove7FhReachesTheTerminal) {
  std::vector<std::string> env = ProgramEnv();
  env.insert(env.end(), {"LANG=C", "LC_ALL=C"});
  TmuxSession tmux(dir_.path(), env, {"/bin/sh"});
  ASSERT_TRUE(tmux.started());
  PaneScreen s;
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the prompt", ShowsPrompt, &s));
  tmux.PipeOutput(dir_ / "raw.out");
  tmux.Send({kLinked + "; echo rc=$?"}, true);
  tmux.Send({"Enter"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form", [](const PaneScreen& p) { return p.Find(1, "ROREROVI Ver 1.01") == 12; }, &s));
  // The help screen, the chart and the preview, by a word of their frames.
  struct Screen {
    std::string key;
    int row;
    std::string word;
  };
  for (const Screen& screen : {Screen{"F1", 1, "Help Screen"}, Screen{"F2", 3, "Color Selection Chart"},
                               Screen{"F5", 1, "SCREEN COLORS EXAMPLE"}}) {
    tmux.Send({screen.key});
    ASSERT_NO_FATAL_FAILURE(Await(tmux, screen.key, [&screen](const PaneScreen& p) {
      return p.Find(screen.row, screen.word) != 0;
    }, &s));
    tmux.Send({"Space"});
    ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form", [](const PaneScreen& p) { return p.Find(1, "ROREROVI Ver 1.01") == 12; }, &s));
  }
  tmux.Send({"End"});
  int rc_row = 0;
  ASSERT_NO_FATAL_FAILURE(AwaitEnd(tmux, &s, &rc_row));
  const std::string raw = ReadFile(dir_ / "raw.out");
  const auto high = std::find_if(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; });
  EXPECT_EQ(high, raw.end()) << "at byte " << (high - raw.begin());
  EXPECT_NE(raw.find("lqqqqqqqqq"), std::string::npos) << "the frame's corner and line in ACS letters";
  EXPECT_TRUE(raw.find('\x0e') != std::string::npos || raw.find("\x1b(0") != std::string::npos)
      << "the alternate character set switched on";
  EXPECT_NE(raw.find("Configuration not saved...."), std::string::npos);
}

// TERM=xterm: 8 colours and 64 pairs, all of them needed by the chart.
TEST_F(TerminalTest, EightColoursAndSixtyFourPairsShowTheWholeChart) {
  TmuxSession tmux(dir_.path(), ProgramEnv(), {"/bin/sh"});
  ASSERT_TRUE(tmux.started());
  PaneScreen s;
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the prompt", ShowsPrompt, &s));
  tmux.Send({"TERM=xterm " + kLinked + "; echo rc=$?"}, true);
  tmux.Send({"Enter"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form", ShowsForm, &s));
  tmux.Send({"F2"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the chart", [](const PaneScreen& p) { return p.Find(11, "119") != 0; }, &s));
  struct Case {
    std::string number;
    int fg, bg;
    bool bold;
  };
  // 119 (77h) light grey on light grey; 127 (7Fh) white, as bold light grey; 31 (1Fh) white on blue.
  for (const Case& c : {Case{"119", kLightGrey, kLightGrey, false}, {"127", kLightGrey, kLightGrey, true},
                        {"31", kLightGrey, kBlue, true}, {"16", kBlack, kBlue, false}}) {
    int row = 0, col = 0;
    for (int r = 3; r <= 12 && col == 0; ++r) {  // the chart's rows
      const int at = s.Find(r, " " + c.number);
      if (at != 0) row = r, col = at + 1;
    }
    ASSERT_NE(col, 0) << c.number << "\n" << s.Dump();
    EXPECT_EQ(s.At(col, row).fg, c.fg) << c.number;
    EXPECT_EQ(s.At(col, row).bg, c.bg) << c.number;
    EXPECT_EQ(s.At(col, row).bold, c.bold) << c.number;
  }
  tmux.Send({"Space", "End"});
}

// A paste types its text; the line break and the End key in it do nothing.
TEST_F(TerminalTest, APasteTypesOnlyItsPrintableText) {
  TmuxSession tmux(dir_.path(), ProgramEnv(), {"/bin/sh"});
  ASSERT_TRUE(tmux.started());
  ASSERT_NO_FATAL_FAILURE(StartProgram(tmux));
  PaneScreen s;
  tmux.SendRepeated("Down", 8);  // Editor Name
  tmux.Send({"Enter"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the edit", [](const PaneScreen& p) { return p.Text(12, 39, 45) == "QE.EXE▒"; }, &s));
  tmux.Paste("AB\nCD\x1b[FEF\x1b[4~");
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the pasted text", [](const PaneScreen& p) { return p.Text(12, 39, 51) == "ABCDEF▒▒▒▒▒▒ "; }, &s));
  EXPECT_TRUE(ShowsForm(s)) << s.Dump();
  EXPECT_EQ(tmux.Format("#{cursor_x},#{cursor_y}"), "44,11");
  tmux.Send({"Escape"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the edit undone", [](const PaneScreen& p) { return p.Text(12, 39, 45) == "QE.EXE "; }, &s));
  tmux.Send({"End"});
  int rc_row = 0;
  ASSERT_NO_FATAL_FAILURE(AwaitEnd(tmux, &s, &rc_row));
  EXPECT_FALSE(std::ifstream(dir_ / "TLSET.CFG").good());
}

// A paste whose end marker never comes ends after a short silence: the keys
// typed after it work again, and the form can be left.
TEST_F(TerminalTest, APasteWithoutItsEndMarkerEndsAfterASilence) {
  TmuxSession tmux(dir_.path(), ProgramEnv(), {"/bin/sh"});
  ASSERT_TRUE(tmux.started());
  ASSERT_NO_FATAL_FAILURE(StartProgram(tmux));
  PaneScreen s;
  tmux.SendRepeated("Down", 8);  // Editor Name
  tmux.Send({"Enter"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the edit", [](const PaneScreen& p) { return p.Text(12, 39, 45) == "QE.EXE▒"; }, &s));
  tmux.Send({"\x1b[200~XY"}, true);
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the pasted text", [](const PaneScreen& p) { return p.Text(12, 39, 41) == "XY▒"; }, &s));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));  // the user pauses
  tmux.Send({"Escape"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the edit undone", [](const PaneScreen& p) { return p.Text(12, 39, 45) == "QE.EXE "; }, &s));
  tmux.Send({"End"});
  int rc_row = 0;
  ASSERT_NO_FATAL_FAILURE(AwaitEnd(tmux, &s, &rc_row));
}

// Keys typed right after End are not the program's: they stay in the
// terminal for the shell, which runs the command they type. (bash reads
// them as typed; the Enter among them came before the shell's own modes.)
TEST_F(TerminalTest, KeysTypedAfterEndReachTheShell) {
  TmuxSession tmux(dir_.path(), ProgramEnv(), {"/bin/bash", "--norc", "--noprofile", "-i"});
  ASSERT_TRUE(tmux.started());
  ASSERT_NO_FATAL_FAILURE(StartProgram(tmux));
  tmux.Send({"End", "e", "c", "h", "o", "Space", "t", "y", "p", "e", "d", "-", "a", "h", "e", "a", "d", "Enter"});
  PaneScreen s;
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the shell's answer", [](const PaneScreen& p) {
    return RowStartingWith(p, "typed-ahead") != 0;
  }, &s));
  const int rc_row = RowStartingWith(s, "rc=0");
  EXPECT_TRUE(rc_row != 0 && rc_row < RowStartingWith(s, "typed-ahead")) << s.Dump();
}

// Ins shows the block cursor at once, before another key comes; the cursor
// styles go to the terminal, never to a redirected standard output, which
// gets the closing line alone.
TEST_F(TerminalTest, InsertModeShowsItsBlockCursorAtOnce) {
  TmuxSession tmux(dir_.path(), ProgramEnv(), {"/bin/sh"});
  ASSERT_TRUE(tmux.started());
  PaneScreen s;
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the prompt", ShowsPrompt, &s));
  tmux.PipeOutput(dir_ / "raw.out");
  tmux.Send({kLinked + " >out.txt; echo rc=$?"}, true);
  tmux.Send({"Enter"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form", ShowsForm, &s));
  tmux.SendRepeated("Down", 8);
  tmux.Send({"Enter"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the edit", [](const PaneScreen& p) { return p.Text(12, 39, 45) == "QE.EXE▒"; }, &s));
  const std::string block = "\x1b[1 q";
  bool editing = false;
  for (int i = 0; i < 500 && !editing; ++i) editing = ReadFile(dir_ / "raw.out").find("\x1b[3 q") != std::string::npos;
  ASSERT_TRUE(editing) << "the underline cursor of overwrite mode";
  const size_t before = ReadFile(dir_ / "raw.out").size();
  EXPECT_EQ(ReadFile(dir_ / "raw.out").find(block), std::string::npos);
  tmux.Send({"IC"});
  bool sent = false;
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the block cursor", [&](const PaneScreen&) {
    sent = ReadFile(dir_ / "raw.out").find(block, before) != std::string::npos;
    return sent;
  }, &s));
  tmux.Send({"Escape", "End"});
  int rc_row = 0;
  ASSERT_NO_FATAL_FAILURE(AwaitEnd(tmux, &s, &rc_row));
  EXPECT_EQ(ReadFile(dir_ / "out.txt"), "Configuration not saved....\n");
}

// Each terminal type shows the cursor again after it was hidden: on screen's
// entries cvvis alone does not, and vt220 has no cvvis at all.
class TerminalCursorTest : public TerminalTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(TerminalCursorTest, InsertModeCursorShowsAfterTyping) {
  TmuxSession tmux(dir_.path(), ProgramEnv(), {"/bin/sh"});
  ASSERT_TRUE(tmux.started());
  ASSERT_NO_FATAL_FAILURE(StartProgram(tmux, "TERM=" + GetParam() + " "));
  PaneScreen s;
  tmux.SendRepeated("Down", 8);  // Editor Name
  tmux.Send({"Enter"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the edit", [](const PaneScreen& p) { return p.Text(12, 39, 45) == "QE.EXE▒"; }, &s));
  tmux.Send({"A"}, true);
  tmux.Send({"IC"});
  tmux.Send({"BCDEFGHIJKL"}, true);
  tmux.Send({"Left"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the letters", [](const PaneScreen& p) { return p.Text(12, 39, 50) == "ABCDEFGHIJKL"; }, &s));
  EXPECT_TRUE(tmux.WaitForFormat("#{cursor_x},#{cursor_y},#{cursor_flag}", "49,11,1"))
      << tmux.Format("#{cursor_x},#{cursor_y},#{cursor_flag}");
  tmux.Send({"Escape", "End"});
  int rc_row = 0;
  ASSERT_NO_FATAL_FAILURE(AwaitEnd(tmux, &s, &rc_row));
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalCursorTest,
                         ::testing::Values("screen", "screen-256color", "vt220", "xterm-256color", "linux"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// Where terminfo has no civis the cursor cannot be hidden: while the preview
// hides it, it waits in the bottom-right cell, and comes back to the field.
class TerminalParkedCursorTest : public TerminalTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(TerminalParkedCursorTest, AHiddenCursorWaitsInTheBottomRightCell) {
  TmuxSession tmux(dir_.path(), ProgramEnv(), {"/bin/sh"});
  ASSERT_TRUE(tmux.started());
  ASSERT_NO_FATAL_FAILURE(StartProgram(tmux, "TERM=" + GetParam() + " "));
  EXPECT_TRUE(tmux.WaitForFormat("#{cursor_x},#{cursor_y}", "38,2"));
  tmux.Send({"F5"});
  PaneScreen s;
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the preview", [](const PaneScreen& p) {
    return p.Text(1, 30, 50) == "SCREEN COLORS EXAMPLE";
  }, &s));
  EXPECT_TRUE(tmux.WaitForFormat("#{cursor_x},#{cursor_y}", "79,24")) << tmux.Format("#{cursor_x},#{cursor_y}");
  tmux.Send({"Space"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form again", ShowsForm, &s));
  EXPECT_TRUE(tmux.WaitForFormat("#{cursor_x},#{cursor_y},#{cursor_flag}", "38,2,1"));
  tmux.Send({"End"});
  int rc_row = 0;
  ASSERT_NO_FATAL_FAILURE(AwaitEnd(tmux, &s, &rc_row));
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalParkedCursorTest, ::testing::Values("vt100", "xterm-mono"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// An arrow key whose bytes come 150 ms apart, as over a slow link: with
// ESCDELAY=500 it is still the arrow; with the default 50 ms it is Esc and
// two characters, which the form takes without moving. A Down after it
// shows where the selection is.
TEST_F(TerminalTest, EscdelayLetsASlowArrowKeyArriveWhole) {
  struct Case {
    std::string env;
    std::string row_after;
  };
  for (const Case& c : {Case{"ESCDELAY=500 ", "38,4"}, Case{"", "38,3"}}) {
    SCOPED_TRACE(c.env);
    TempDir dir;
    LinkProgram(dir);
    TmuxSession tmux(dir.path(), ProgramEnv(), {"/bin/sh"});
    ASSERT_TRUE(tmux.started());
    ASSERT_NO_FATAL_FAILURE(StartProgram(tmux, c.env));
    ASSERT_TRUE(tmux.WaitForFormat("#{cursor_x},#{cursor_y}", "38,2"));
    tmux.Send({"Escape"});
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // the link's pace
    tmux.Send({"[B"}, true);
    tmux.Send({"Down"});
    EXPECT_TRUE(tmux.WaitForFormat("#{cursor_x},#{cursor_y}", c.row_after)) << tmux.Format("#{cursor_x},#{cursor_y}");
    tmux.Send({"End"});
    PaneScreen s;
    int rc_row = 0;
    ASSERT_NO_FATAL_FAILURE(AwaitEnd(tmux, &s, &rc_row));
  }
}

// vt100's terminfo gives F5 as "Esc O t", which is a keypad digit to other
// terminals: the program takes the terminal's own key strings.
TEST_F(TerminalTest, Vt100sOwnF5OpensThePreview) {
  TmuxSession tmux(dir_.path(), ProgramEnv(), {"/bin/sh"});
  ASSERT_TRUE(tmux.started());
  ASSERT_NO_FATAL_FAILURE(StartProgram(tmux, "TERM=vt100 "));
  tmux.Send({"\x1bOt"}, true);
  PaneScreen s;
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the preview", [](const PaneScreen& p) {
    return p.Text(1, 30, 50) == "SCREEN COLORS EXAMPLE";
  }, &s));
  tmux.Send({"Space"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form again", ShowsForm, &s));
  tmux.Send({"End"});
  int rc_row = 0;
  ASSERT_NO_FATAL_FAILURE(AwaitEnd(tmux, &s, &rc_row));
}

// Letters typed in a single-byte locale arrive as the code page 437 codes
// that show them, as in UTF-8; the static program converts with tables of
// its own. They show in the locale's charset: checked for ISO-8859-1, which
// the C library converts even where it cannot load other charsets. The
// locales are made here (localedef), where the machine has none of them
// installed.
TEST_F(TerminalTest, LettersTypedInEachLocaleAreStoredAsCodePage437) {
  struct Case {
    std::string locale, source, charmap;
    std::string typed;  // bytes in the locale's set
    std::string stored;
    std::string shown;  // sent to the terminal for the letters, where checked
  };
  const Case cases[] = {
      {"C.UTF-8", "", "", "\xC3\xA9\xC3\x84x", "\x82\x8EX", "\xC3\xA9"},  // éÄx
      {"en_US.ISO-8859-1", "en_US", "ISO-8859-1", "\xE9\xC4x", "\x82\x8EX", "\xE9"},
      {"en_US.ISO-8859-15", "en_US", "ISO-8859-15", "\xE9\xC4\xDF", "\x82\x8E\xE1", ""},  // éÄß
      {"ru_RU.KOI8-R", "ru_RU", "KOI8-R", "\x9C\x9Fx", "\xF8\xF6X", ""},                    // °÷x
  };
  TempDir locales;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    if (!c.source.empty()) {
      const Outcome made = RunProcess({"/usr/bin/localedef", "-i", c.source, "-f", c.charmap, locales / c.locale});
      if (!std::filesystem::exists(locales / (c.locale + "/LC_CTYPE")))
        GTEST_SKIP() << "localedef cannot make " << c.locale << " here: " << made.err;
    }
    TempDir dir;
    LinkProgram(dir);
    std::ofstream(dir / "TLSET.CFG", std::ios::binary) << Record(kDefaultColors);
    std::vector<std::string> env = ProgramEnv();
    env[0] = "LANG=" + c.locale;
    env[1] = "LC_ALL=" + c.locale;
    env.push_back("LOCPATH=" + locales.path());
    TmuxSession tmux(dir.path(), env, {"/bin/sh"});
    ASSERT_TRUE(tmux.started());
    ASSERT_NO_FATAL_FAILURE(StartProgram(tmux));
    tmux.SendRepeated("Down", 8);  // Editor Name
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitForFormat("#{cursor_x},#{cursor_y}", "38,11"));
    tmux.PipeOutput(dir / "raw.out");
    tmux.SendBytes(c.typed);
    if (!c.shown.empty()) {
      bool shown = false;
      for (int i = 0; i < 500 && !shown; ++i) {
        shown = ReadFile(dir / "raw.out").find(c.shown) != std::string::npos;
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(20));  // polling, bounded above
      }
      EXPECT_TRUE(shown) << ::testing::PrintToString(ReadFile(dir / "raw.out"));
    }
    tmux.Send({"Enter", "End", "Enter"});
    PaneScreen s;
    int rc_row = 0;
    ASSERT_NO_FATAL_FAILURE(AwaitEnd(tmux, &s, &rc_row));
    const std::string saved = ReadFile(dir / "TLSET.CFG");
    ASSERT_EQ(saved.size(), program::kConfigRecordSize);
    EXPECT_EQ(saved.substr(16, 1 + c.stored.size()), static_cast<char>(c.stored.size()) + c.stored);
  }
}

// Typed ahead faster than the program takes them, no key is lost: 5,000
// Downs over the form's 13 fields end on the field the count gives.
TEST_F(TerminalTest, FiveThousandKeysTypedAtOnceAllArrive) {
  TmuxSession tmux(dir_.path(), ProgramEnv(), {"/bin/sh"});
  ASSERT_TRUE(tmux.started());
  ASSERT_NO_FATAL_FAILURE(StartProgram(tmux));
  const std::vector<int> field_rows{3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16};
  const int row = field_rows[5000 % field_rows.size()];
  tmux.SendRepeated("Down", 5000);
  EXPECT_TRUE(tmux.WaitForFormat("#{cursor_x},#{cursor_y}", "38," + std::to_string(row - 1), std::chrono::seconds(120)))
      << tmux.Format("#{cursor_x},#{cursor_y}");
  tmux.Send({"Down"});
  EXPECT_TRUE(tmux.WaitForFormat("#{cursor_x},#{cursor_y}", "38," + std::to_string(field_rows[5001 % field_rows.size()] - 1)));
  tmux.Send({"End"});
}

// A settings file too short to read ends the run before the form: the report
// goes to standard error once the terminal is back, the exit code is the DOS
// error number.
TEST_F(TerminalTest, AnUnreadableSettingsFileEndsWithItsReport) {
  std::ofstream(dir_ / "TLSET.CFG", std::ios::binary) << std::string(100, '\0');
  TmuxSession tmux(dir_.path(), ProgramEnv(), {"/bin/sh"});
  ASSERT_TRUE(tmux.started());
  PaneScreen s;
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the prompt", ShowsPrompt, &s));
  tmux.Send({kLinked + "; echo rc=$?"}, true);
  tmux.Send({"Enter"});
  int rc_row = 0;
  ASSERT_NO_FATAL_FAILURE(AwaitEnd(tmux, &s, &rc_row));
  EXPECT_EQ(s.Text(rc_row, 1, 7), "rc=100 ");
  // Written on the normal screen (one written before would have gone with the
  // program's own screen): the lines just above the exit code, saying how
  // short the file is.
  const int report = RowStartingWith(s, "Runtime error 100: disk read error reading TLSET.CFG (the file is 100 bytes;");
  EXPECT_EQ(report, rc_row - 2) << s.Dump();
  EXPECT_EQ(s.Text(rc_row - 1, 1, 20), "ettings file is 138)") << s.Dump();
}

// Esc on the form sounds the error beep: the terminal bell, unless RORE_SOUND=off.
TEST_F(TerminalTest, TonesRingTheBellUnlessSoundIsOff) {
  for (const std::string sound : {"on", "off"}) {
    SCOPED_TRACE("RORE_SOUND=" + sound);
    TempDir dir;
    LinkProgram(dir);
    TmuxSession tmux(dir.path(), ProgramEnv(sound), {"/bin/sh"});
    ASSERT_TRUE(tmux.started());
    ASSERT_NO_FATAL_FAILURE(StartProgram(tmux));
    EXPECT_EQ(tmux.Format("#{window_bell_flag}"), "0");
    tmux.Send({"Escape", "Down"});
    PaneScreen s;
    ASSERT_NO_FATAL_FAILURE(Await(tmux, "the key after the beep", [](const PaneScreen& p) {
      return p.Text(21, 3, 45) == "Header and Status foreground color, Normal.";
    }, &s));
    EXPECT_EQ(tmux.Format("#{window_bell_flag}"), sound == "on" ? "1" : "0");
    tmux.Send({"End"});
  }
}

// The terminal after the program: the shell's own modes, cursor visible, the
// normal screen, default colours.
class TerminalRestoreTest : public TerminalTest {
 protected:
  // Starts the program from a shell in the pane; its pid is in `pid`.
  void StartFromShell(TmuxSession& tmux, pid_t* pid) {
    std::ofstream(dir_ / "TLSET.CFG", std::ios::binary) << Record(kDefaultColors);
    PaneScreen s;
    ASSERT_NO_FATAL_FAILURE(Await(tmux, "the prompt", ShowsPrompt, &s));
    tmux.Send({"stty -g > before.txt; sh -c 'echo $$ > pid; exec " + kLinked + "'"}, true);
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form", ShowsForm, &s));
    *pid = std::stoi(ReadFile(dir_ / "pid"));
  }

  void ExpectSaneTerminal(TmuxSession& tmux) {
    ASSERT_TRUE(tmux.WaitForFormat("#{alternate_on}", "0"));
    // C-j ends the line even if carriage returns were no longer turned into line feeds.
    tmux.Send({"stty -g > after.txt; stty -a > modes.txt; echo READY"}, true);
    tmux.Send({"C-j"});
    PaneScreen s;
    int row = 0;
    ASSERT_NO_FATAL_FAILURE(Await(tmux, "the shell's answer", [&row](const PaneScreen& p) {
      row = RowStartingWith(p, "READY ");
      return row != 0;
    }, &s));
    EXPECT_EQ(ReadFile(dir_ / "after.txt"), ReadFile(dir_ / "before.txt"));
    std::istringstream modes(ReadFile(dir_ / "modes.txt"));
    std::vector<std::string> words{std::istream_iterator<std::string>(modes), std::istream_iterator<std::string>()};
    for (const char* mode : {"icanon", "echo", "isig", "icrnl"}) {
      EXPECT_NE(std::find(words.begin(), words.end(), mode), words.end()) << mode;
    }
    EXPECT_EQ(tmux.Format("#{cursor_flag},#{alternate_on}"), "1,0");
    EXPECT_EQ(tmux.Format("#{mouse_standard_flag}#{mouse_button_flag}#{mouse_any_flag}#{mouse_sgr_flag}"), "0000")
        << "no mouse reporting is left on";
    for (int col = 1; col <= 5; ++col) {
      const PaneCell& cell = s.At(col, row);
      EXPECT_TRUE(cell.fg == -1 && cell.bg == -1 && !cell.bold && !cell.blink && !cell.reverse) << col;
    }
  }
};

class TerminalSignalTest : public TerminalRestoreTest, public ::testing::WithParamInterface<int> {};

TEST_P(TerminalSignalTest, ASignalFromOutsideLeavesTheTerminalSane) {
  TmuxSession tmux(dir_.path(), ShellEnv(), {"/bin/sh"});
  ASSERT_TRUE(tmux.started());
  pid_t pid = 0;
  ASSERT_NO_FATAL_FAILURE(StartFromShell(tmux, &pid));
  ASSERT_EQ(kill(pid, GetParam()), 0);
  ASSERT_NO_FATAL_FAILURE(ExpectSaneTerminal(tmux));
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignalTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGUSR1,
                                                                 SIGALRM, SIGXCPU),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

TEST_F(TerminalRestoreTest, SuspendRestoresTheTerminalAndContinueRedraws) {
  TmuxSession tmux(dir_.path(), ShellEnv(), {"/bin/sh"});
  ASSERT_TRUE(tmux.started());
  pid_t pid = 0;
  ASSERT_NO_FATAL_FAILURE(StartFromShell(tmux, &pid));
  tmux.Send({"Down"});
  PaneScreen s;
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "row 4's help", [](const PaneScreen& p) {
    return p.Text(21, 3, 45) == "Header and Status foreground color, Normal.";
  }, &s));
  ASSERT_EQ(kill(pid, SIGTSTP), 0);
  ASSERT_NO_FATAL_FAILURE(ExpectSaneTerminal(tmux));

  tmux.Send({"fg"}, true);
  tmux.Send({"C-j"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form redrawn", [](const PaneScreen& p) {
    return ShowsForm(p) && p.Text(21, 3, 45) == "Header and Status foreground color, Normal.";
  }, &s));
  EXPECT_EQ(tmux.Format("#{alternate_on},#{cursor_x},#{cursor_y}"), "1,38,3");
  tmux.Send({"End"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the closing line", [](const PaneScreen& p) {
    return RowStartingWith(p, "Configuration not saved....") != 0;
  }, &s));
}

// A click as the terminal reports it in SGR form: press and release on a
// cell (1-based); the wheel as one report.
std::string SgrClick(int col, int row) {
  const std::string at = std::to_string(col) + ";" + std::to_string(row);
  return "\x1b[<0;" + at + "M\x1b[<0;" + at + "m";
}
std::string SgrWheel(bool down, int col, int row) {
  return std::string("\x1b[<") + (down ? "65;" : "64;") + std::to_string(col) + ";" + std::to_string(row) + "M";
}
bool MouseReported(TmuxSession& tmux) { return tmux.Format("#{mouse_sgr_flag}#{mouse_button_flag}") == "11"; }

// The form by the mouse alone: a click selects a row, a second opens its
// editor, the F1 label opens the help screen and any click puts it away, the
// wheel moves, the End label ends and a click on Y saves.
TEST_F(TerminalTest, ClicksAndTheWheelWorkTheFormAndItsPrompt) {
  std::ofstream(dir_ / "TLSET.CFG", std::ios::binary) << Record(kDefaultColors);
  TmuxSession tmux(dir_.path(), ProgramEnv(), {"/bin/sh"});
  ASSERT_TRUE(tmux.started());
  ASSERT_NO_FATAL_FAILURE(StartProgram(tmux));
  EXPECT_TRUE(MouseReported(tmux));
  PaneScreen s;
  tmux.SendBytes(SgrClick(10, 6));
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "row 6 selected", [](const PaneScreen& p) {
    return p.Text(21, 3, 37) == "Status line messages, Printing etc.";
  }, &s));
  EXPECT_EQ(tmux.Format("#{cursor_x},#{cursor_y}"), "38,5");
  tmux.SendBytes(SgrClick(10, 6));
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "its picker", [](const PaneScreen& p) { return p.Text(6, 39, 42) == "63▒▒"; }, &s));
  tmux.Send({"Escape"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form", [](const PaneScreen& p) { return p.Text(6, 39, 42) == " 63 "; }, &s));

  tmux.SendBytes(SgrClick(38, 23));  // "F1: Help"
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the help screen", [](const PaneScreen& p) { return p.Find(1, "Help Screen") != 0; }, &s));
  tmux.SendBytes(SgrClick(5, 5));
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form again", ShowsForm, &s));

  tmux.SendBytes(SgrWheel(true, 10, 10));
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "row 7 by the wheel", [](const PaneScreen& p) {
    return p.Text(21, 3, 41) == "Error Warning color, make it stand out!";
  }, &s));
  tmux.SendBytes(SgrClick(50, 7));  // the selected row: its picker
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "row 7's picker", [](const PaneScreen& p) { return p.Text(7, 39, 42) == "79▒▒"; }, &s));
  tmux.Send({"50"}, true);
  tmux.Send({"Enter"});
  tmux.SendBytes(SgrClick(65, 24));  // "End: Exit/Save"
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the save prompt", [](const PaneScreen& p) { return p.Find(8, "Save? (Y/n)") != 0; }, &s));
  tmux.SendBytes(SgrClick(s.Find(8, "(Y/n)") + 1, 8));
  int rc_row = 0;
  ASSERT_NO_FATAL_FAILURE(AwaitEnd(tmux, &s, &rc_row));
  EXPECT_EQ(s.Text(rc_row, 1, 5), "rc=0 ");
  std::array<uint16_t, 8> saved = kDefaultColors;
  saved[3] = 50;  // ErrorColor
  EXPECT_EQ(ReadFile(dir_ / "TLSET.CFG"), Record(saved));
}

// The mouse modes go on with the screen and off on the way out (End, Ctrl+Z,
// SIGTERM), as the bytes sent to the terminal show; back on after fg.
class TerminalMouseModesTest : public TerminalRestoreTest, public ::testing::WithParamInterface<std::string> {
 protected:
  const std::string on_ = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
  const std::string off_ = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  bool EndsOff(const std::string& raw) const {
    return raw.rfind(off_) != std::string::npos && raw.rfind(off_) > raw.rfind(on_);
  }
  // tmux copies the pane's output to the file as it gets to it.
  void AwaitRaw(TmuxSession& tmux, const std::string& what, const std::function<bool(const std::string&)>& holds) {
    PaneScreen s;
    ASSERT_NO_FATAL_FAILURE(Await(tmux, what, [&](const PaneScreen&) { return holds(ReadFile(dir_ / "raw.out")); }, &s))
        << ::testing::PrintToString(ReadFile(dir_ / "raw.out"));
  }
};

TEST_P(TerminalMouseModesTest, AreOnWithTheScreenOnly) {
  const std::string way = GetParam();
  TmuxSession tmux(dir_.path(), ShellEnv(), {"/bin/sh"});
  ASSERT_TRUE(tmux.started());
  PaneScreen s;
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the prompt", ShowsPrompt, &s));
  tmux.PipeOutput(dir_ / "raw.out");
  pid_t pid = 0;
  ASSERT_NO_FATAL_FAILURE(StartFromShell(tmux, &pid));
  EXPECT_TRUE(MouseReported(tmux));
  ASSERT_NO_FATAL_FAILURE(AwaitRaw(tmux, "the modes on", [&](const std::string& raw) { return Count(raw, on_) == 1; }));
  if (way == "End") {
    tmux.Send({"End"});
  } else {
    ASSERT_EQ(kill(pid, way == "SIGTERM" ? SIGTERM : SIGTSTP), 0);
  }
  ASSERT_NO_FATAL_FAILURE(ExpectSaneTerminal(tmux));
  ASSERT_NO_FATAL_FAILURE(AwaitRaw(tmux, "the modes off", [this](const std::string& raw) { return EndsOff(raw); }));
  if (way != "CtrlZ") return;
  tmux.Send({"fg"}, true);
  tmux.Send({"C-j"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form again", ShowsForm, &s));
  EXPECT_TRUE(MouseReported(tmux));
  ASSERT_NO_FATAL_FAILURE(
      AwaitRaw(tmux, "the modes on again after fg", [&](const std::string& raw) { return Count(raw, on_) == 2; }));
  tmux.Send({"End"});
  ASSERT_TRUE(tmux.WaitForFormat("#{alternate_on}", "0"));
  ASSERT_TRUE(tmux.WaitForFormat("#{mouse_sgr_flag}", "0"));
  ASSERT_NO_FATAL_FAILURE(AwaitRaw(tmux, "the modes off after End", [this](const std::string& raw) { return EndsOff(raw); }));
}

INSTANTIATE_TEST_SUITE_P(WaysOut, TerminalMouseModesTest, ::testing::Values("End", "CtrlZ", "SIGTERM"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// RORE_MOUSE=off: the terminal is never asked to report the mouse, and a
// report that comes all the same (typed, or from a terminal that sends them
// anyway) is no key: it neither opens the editor nor answers anything.
TEST_F(TerminalTest, WithRoreMouseOffNothingAsksForReportsAndAReportIsNoKey) {
  TmuxSession tmux(dir_.path(), ProgramEnv(), {"/bin/sh"});
  ASSERT_TRUE(tmux.started());
  PaneScreen s;
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the prompt", ShowsPrompt, &s));
  tmux.PipeOutput(dir_ / "raw.out");
  ASSERT_NO_FATAL_FAILURE(StartProgram(tmux, "RORE_MOUSE=off "));
  EXPECT_FALSE(MouseReported(tmux));
  tmux.SendBytes("\x1b[<0;10;12M\x1b[<0;10;12m\x1b[M !!");
  tmux.Send({"Down"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "row 4", [](const PaneScreen& p) {
    return p.Text(21, 3, 45) == "Header and Status foreground color, Normal.";
  }, &s));
  EXPECT_EQ(s.Text(3, 39, 42), " 48 ") << "no editor opened on row 3";
  EXPECT_EQ(tmux.Format("#{cursor_x},#{cursor_y}"), "38,3");
  tmux.Send({"End"});
  int rc_row = 0;
  ASSERT_NO_FATAL_FAILURE(AwaitEnd(tmux, &s, &rc_row));
  EXPECT_EQ(s.Text(rc_row, 1, 5), "rc=0 ");
  // The whole run is in the file once its closing line is.
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the closing line in the output", [this](const PaneScreen&) {
    return ReadFile(dir_ / "raw.out").find("Configuration not saved....") != std::string::npos;
  }, &s));
  EXPECT_EQ(ReadFile(dir_ / "raw.out").find("\x1b[?100"), std::string::npos);
}

// Ctrl+Z and fg in an interactive bash: the shell's earlier lines stay, the
// form comes back, and the closing line lands just above the next prompt.
TEST_F(TerminalTest, SuspendAndResumeInBashKeepTheShellsLines) {
  std::vector<std::string> env = ProgramEnv();
  env.push_back("PS1=$ ");
  TmuxSession tmux(dir_.path(), env, {"/bin/bash", "--norc", "--noprofile", "-i"});
  ASSERT_TRUE(tmux.started());
  PaneScreen s;
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the prompt", ShowsPrompt, &s));
  tmux.Send({"echo line-one; echo line-two"}, true);
  tmux.Send({"Enter"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the lines", [](const PaneScreen& p) { return RowStartingWith(p, "line-two") != 0; }, &s));
  tmux.Send({kLinked}, true);
  tmux.Send({"Enter"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form", ShowsForm, &s));
  tmux.Send({"C-z"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the job stopped", [](const PaneScreen& p) { return RowStartingWith(p, "[1]+  Stopped") != 0; }, &s));
  tmux.Send({"fg"}, true);
  tmux.Send({"Enter"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form again", ShowsForm, &s));
  tmux.Send({"Down"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "a key taken", [](const PaneScreen& p) {
    return p.Text(21, 3, 45) == "Header and Status foreground color, Normal.";
  }, &s));
  tmux.Send({"End"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the closing line", [](const PaneScreen& p) {
    const int row = RowStartingWith(p, "Configuration not saved....");
    return row != 0 && row < p.rows() && ShowsPromptAt(p, row + 1);
  }, &s));
  const int one = RowStartingWith(s, "line-one");
  const int two = RowStartingWith(s, "line-two");
  const int stopped = RowStartingWith(s, "[1]+  Stopped");
  const int fg = RowStartingWith(s, "$ fg");
  const int closing = RowStartingWith(s, "Configuration not saved....");
  EXPECT_TRUE(one != 0 && one < two && two < stopped && stopped < fg && fg < closing) << s.Dump();
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
}

// How process `pid` ended, polled for a few seconds: its wait status while
// it is a zombie its shell has not reaped (/proc's exit_code, the 52nd
// field), -1 once it is gone, nullopt while it has not ended.
std::optional<int> EndStatus(pid_t pid) {
  for (int i = 0; i < 500; ++i) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty()) return -1;
    const size_t paren = stat.rfind(')');
    if (paren != std::string::npos && stat.compare(paren, 4, ") Z ") == 0) {
      std::istringstream fields(stat.substr(paren + 2));  // from the 3rd field, the state
      std::string field;
      for (int n = 3; n <= 52 && fields >> field; ++n) {
      }
      return fields ? std::stoi(field) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // polling, bounded above
  }
  return std::nullopt;
}

// A job stopped with Ctrl+Z ends on the signals that end it (bash continues
// it for TERM and HUP; INT waits for a continue, as for any stopped job),
// without touching the terminal from the background, which would stop it
// again for "tty output".
struct StoppedJobCase {
  std::string name;
  std::string command;
  int signal;
  std::string report;
};
void PrintTo(const StoppedJobCase& c, std::ostream* os) { *os << c.name; }

class TerminalStoppedJobTest : public TerminalTest, public ::testing::WithParamInterface<StoppedJobCase> {};

TEST_P(TerminalStoppedJobTest, AStoppedJobEndsOnItsSignal) {
  std::ofstream(dir_ / "TLSET.CFG", std::ios::binary) << Record(kDefaultColors);
  TmuxSession tmux(dir_.path(), ProgramEnv(), {"/bin/bash", "--norc", "--noprofile", "-i"});
  ASSERT_TRUE(tmux.started());
  PaneScreen s;
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the prompt", ShowsPrompt, &s));
  tmux.Send({"sh -c 'echo $$ > pid; exec " + kLinked + "'"}, true);
  tmux.Send({"Enter"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form", ShowsForm, &s));
  const pid_t pid = std::stoi(ReadFile(dir_ / "pid"));
  tmux.Send({"C-z"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the job stopped", [](const PaneScreen& p) { return RowStartingWith(p, "[1]+  Stopped") != 0; }, &s));
  tmux.Send({GetParam().command}, true);
  tmux.Send({"Enter"});
  const std::optional<int> status = EndStatus(pid);
  ASSERT_TRUE(status) << "still there: " << ReadFile("/proc/" + std::to_string(pid) + "/status");
  if (*status >= 0) {
    // Not reaped yet (bash may even miss it, with any stopped job it kills).
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == GetParam().signal) << *status;
  } else {
    tmux.Send({"jobs; echo listed"}, true);
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(Await(tmux, "the jobs", [](const PaneScreen& p) { return RowStartingWith(p, "listed") != 0; }, &s));
    EXPECT_EQ(s.Find(RowStartingWith(s, "listed") - 1, "Stopped"), 0) << s.Dump();
    EXPECT_NE(RowStartingWith(s, "[1]+  " + GetParam().report), 0) << s.Dump();
  }
  EXPECT_EQ(tmux.Format("#{alternate_on},#{cursor_flag}"), "0,1");
  kill(pid, SIGKILL);  // should the test have failed
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalStoppedJobTest,
                         ::testing::Values(StoppedJobCase{"TERM", "kill %1", SIGTERM, "Terminated"},
                                           StoppedJobCase{"HUP", "kill -s HUP %1", SIGHUP, "Hangup"},
                                           StoppedJobCase{"INT", "kill -s INT %1; kill -s CONT %1", SIGINT,
                                                          "Interrupt"}),
                         [](const ::testing::TestParamInfo<StoppedJobCase>& info) { return info.param.name; });

// Started as the pane's own command, nothing could resume a stopped program:
// Ctrl+Z does nothing and the form goes on answering keys.
TEST_F(TerminalTest, CtrlZIsIgnoredWhereNoShellCouldResume) {
  std::ofstream(dir_ / "TLSET.CFG", std::ios::binary) << Record(kDefaultColors);
  TmuxSession tmux(dir_.path(), ProgramEnv(), {"/bin/sh", "-c", "cd " + dir_.path() + " && exec " + kBinary});
  ASSERT_TRUE(tmux.started());
  PaneScreen s;
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form", ShowsForm, &s));
  tmux.Send({"C-z"});
  tmux.Send({"Down"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "row 4's help", [](const PaneScreen& p) {
    return ShowsForm(p) && p.Text(21, 3, 45) == "Header and Status foreground color, Normal.";
  }, &s));
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "1");
}

// The closing line cannot be written to a full disk: the run fails, and says so.
TEST_F(TerminalTest, AClosingLineThatCannotBeWrittenIsAFailure) {
  TmuxSession tmux(dir_.path(), ProgramEnv(), {"/bin/sh"});
  ASSERT_TRUE(tmux.started());
  PaneScreen s;
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the prompt", ShowsPrompt, &s));
  tmux.Send({kLinked + " >/dev/full; echo rc=$?"}, true);
  tmux.Send({"Enter"});
  ASSERT_NO_FATAL_FAILURE(Await(tmux, "the form", ShowsForm, &s));
  tmux.Send({"End"});
  int rc_row = 0;
  ASSERT_NO_FATAL_FAILURE(AwaitEnd(tmux, &s, &rc_row));
  EXPECT_EQ(s.Text(rc_row, 1, 6), "rc=101");
  EXPECT_EQ(s.Text(rc_row - 1, 1, 46), "Runtime error 101: disk write error writing th");
  // The closing line itself, which may say why a save failed, on standard error.
  EXPECT_EQ(s.Text(rc_row - 2, 1, 27), "Configuration not saved....");
}

TEST(TerminalCommandLineTest, ArgumentsAndSettingsAreCheckedBeforeTheTerminal) {
  const Outcome help = RunProcess({kBinary, "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("RORE_ADAPTER"), std::string::npos);
  EXPECT_NE(help.out.find("F5"), std::string::npos);

  const Outcome version = RunProcess({kBinary, "--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out.rfind("rorerovi ", 0), 0u) << version.out;

  // Without a terminal these can only be told apart if they come first.
  const Outcome usage = RunProcess({kBinary, "TLSET.CFG"}, {}, true);
  EXPECT_EQ(usage.exit_code, 64);
  EXPECT_NE(usage.err.find("unexpected argument \"TLSET.CFG\""), std::string::npos) << usage.err;
  EXPECT_EQ(usage.err.find('\n'), usage.err.size() - 1) << "one line: " << usage.err;

  const Outcome adapter = RunProcess({kBinary}, {"RORE_ADAPTER=svga"}, true);
  EXPECT_EQ(adapter.exit_code, 64);
  EXPECT_NE(adapter.err.find("RORE_ADAPTER=\"svga\""), std::string::npos) << adapter.err;
  EXPECT_TRUE(adapter.out.empty());
}

TEST(TerminalCommandLineTest, WithoutATerminalOneLineAndExitCodeOne) {
  const Outcome outcome = RunProcess({kBinary}, {"RORE_ADAPTER=", "TERM=xterm"}, true);
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_TRUE(outcome.out.empty()) << outcome.out;
  ASSERT_FALSE(outcome.err.empty());
  EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
  EXPECT_NE(outcome.err.find("no terminal"), std::string::npos) << outcome.err;
}

}  // namespace
}  // namespace rore::host::test
