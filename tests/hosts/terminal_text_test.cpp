#include <gtest/gtest.h>

#include <string>

#include "hosts/scripted/scripted_host.h"
#include "hosts/terminal/terminal_text.h"
#include "pc/console.h"
#include "pc/machine.h"

namespace rore::host {
namespace {

TEST(TerminalTextTest, ClosingTextIsTheScreenDownToItsLastLine) {
  ScriptedHost host;
  pc::Machine pc(pc::Profile{}, host);
  pc::Console console(pc);
  console.ClrScr();
  EXPECT_EQ(ClosingText(pc), "");

  console.WriteLn("Configuration not saved....");
  EXPECT_EQ(ClosingText(pc), "Configuration not saved....\n");

  // Blank rows above a text stay; blanks at a row's end and the rows below go;
  // 00h and FFh count as blanks; other codes show their glyphs.
  console.ClrScr();
  console.GotoXY(1, 3);
  console.Write(std::string("\xDA\xC4\xBF \x01 \x00\xFF  ", 11));
  EXPECT_EQ(ClosingText(pc), "\n\n┌─┐ ☺\n");
}

// A line longer than the screen is one line for the shell, wherever the
// PC's screen wrapped it; a line that just fills a row, and a frame, are not
// joined to the next.
TEST(TerminalTextTest, ClosingTextJoinsALineTheScreenWrapped) {
  ScriptedHost host;
  pc::Machine pc(pc::Profile{}, host);
  pc::Console console(pc);
  const std::string saved =
      "Configuration saved to /home/user/tl/TLSET.CFG, over another program's change to HelpColor, EditorName";
  ASSERT_GT(saved.size(), 80u);
  console.ClrScr();
  console.WriteLn(saved);
  EXPECT_EQ(ClosingText(pc), saved + "\n");

  const std::string full(80, 'x');
  console.ClrScr();
  console.WriteLn(full);
  console.WriteLn("next");
  EXPECT_EQ(ClosingText(pc), full + "\n\nnext\n");

  console.ClrScr();
  console.Write("\xB3" + std::string(78, ' ') + "\xB3\xB3 x");
  EXPECT_EQ(ClosingText(pc), "│" + std::string(78, ' ') + "│\n│ x\n");
}

// The size notice fits the terminal it is shown on: at 40 columns every
// line is whole words within the width, nothing lost.
TEST(TerminalTextTest, TheSizeNoticeWrapsByWordsToTheWidth) {
  const std::vector<std::string> wide = SizeNotice("rorerovi", 80, 24, 79, 24);
  ASSERT_EQ(wide.size(), 4u);
  EXPECT_EQ(wide[0], "rorerovi needs a terminal of at least 80x24;");

  const std::vector<std::string> narrow = SizeNotice("rorerovi", 80, 24, 40, 12);
  const std::vector<std::string> expected{
      "rorerovi needs a terminal of at least", "80x24;", "this one is 40x12. Make it larger to go", "on.",
      "Keys typed meanwhile are ignored.",     "Ctrl+C leaves without saving."};
  EXPECT_EQ(narrow, expected);
}

TEST(TerminalTextTest, WrapWordsBreaksBetweenWordsAndCutsOnlyLongOnes) {
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"one two three", 7, {"one two", "three"}},
      {"one two three", 13, {"one two three"}},
      {"abcdefghij xy", 4, {"abcd", "efgh", "ij", "xy"}},
      {"  a   b  ", 3, {"a b"}},
      {"", 10, {""}},
      {"ab", 0, {"a", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapWords(c.text, c.width), c.lines) << c.text << " at " << c.width;
}

TEST(TerminalTextTest, ClosingTextFollowsTheActiveScreen) {
  ScriptedHost host;
  pc::Profile mda;
  mda.adapter = pc::Adapter::kMda;
  pc::Machine pc(mda, host);
  pc::Console console(pc);
  console.ClrScr();
  console.Write("mono");
  EXPECT_EQ(ClosingText(pc), "mono\n");
}

// Outside a UTF-8 locale no byte above 7Fh reaches the terminal: every glyph
// has a printable ASCII stand-in, and the line drawing its ACS letter.
TEST(TerminalTextTest, EveryGlyphHasAnAsciiStandIn) {
  for (int code = 0; code < 256; ++code) {
    const AsciiGlyph glyph = AsciiGlyphFor(static_cast<uint8_t>(code));
    EXPECT_TRUE(glyph.ascii >= 0x20 && glyph.ascii < 0x7F) << code;
    EXPECT_TRUE(glyph.acs == 0 || (glyph.acs > 0x20 && glyph.acs < 0x7F)) << code;
    if (code >= 0x20 && code < 0x7F) {
      EXPECT_EQ(glyph.ascii, code);
    }
  }
  struct Case {
    uint8_t code;
    char acs, ascii;
  };
  const Case cases[] = {
      {0xDA, 'l', '+'}, {0xBF, 'k', '+'}, {0xC0, 'm', '+'}, {0xD9, 'j', '+'}, {0xC4, 'q', '-'},
      {0xB3, 'x', '|'}, {0xC3, 't', '+'}, {0xB4, 'u', '+'}, {0xC5, 'n', '+'}, {0xCD, 'q', '='},
      {0xBA, 'x', '|'}, {0xC9, 'l', '+'}, {0xB1, 'a', '#'}, {0xDB, '0', '#'}, {0x18, 0, '^'},
      {0x19, 0, 'v'}, {0xF0, 0, '='}, {0x82, 0, 'e'}, {0x01, 0, 'o'}, {0x00, 0, ' '}, {0xFF, 0, ' '},
  };
  for (const Case& c : cases) {
    const AsciiGlyph glyph = AsciiGlyphFor(c.code);
    EXPECT_EQ(glyph.acs, c.acs) << std::hex << int{c.code};
    EXPECT_EQ(glyph.ascii, c.ascii) << std::hex << int{c.code};
  }
}

// In a single-byte locale the closing text has the letters the locale has.
TEST(TerminalTextTest, ClosingTextInTheLocalesCharset) {
  ScriptedHost host;
  pc::Machine pc(pc::Profile{}, host);
  pc::Console console(pc);
  console.ClrScr();
  console.Write("\xC4 Caf\x82 \xE1 \xF8");
  EXPECT_EQ(ClosingText(pc, pc::Charset::Named("ISO-8859-15")), "- Caf\xE9 \xDF \xB0\n");
  EXPECT_EQ(ClosingText(pc, pc::Charset::Named("KOI8-R")), "- Cafe B o\n");
}

TEST(TerminalTextTest, ClosingTextInAsciiOutsideUtf8) {
  ScriptedHost host;
  pc::Machine pc(pc::Profile{}, host);
  pc::Console console(pc);
  console.ClrScr();
  console.Write("\xDA\xC4\xBF Caf\x82 \xF0");
  EXPECT_EQ(ClosingText(pc, false), "+-+ Cafe =\n");
}

TEST(TerminalTextTest, PaddingNeverReachesTheTerminal) {
  struct Case {
    std::string capability, sent;
  };
  const Case cases[] = {
      {"\x1b[m\x0f$<2>", "\x1b[m\x0f"},            // vt100's sgr0
      {"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"},       // vt100's clear
      {"$<5*/>x$<1.5>", "x"},
      {"\x1b[?1049h", "\x1b[?1049h"},
      {"a$<b>$<", "a$<b>$<"},                       // not a delay: kept
  };
  for (const Case& c : cases) EXPECT_EQ(StripPadding(c.capability), c.sent) << c.capability;
}

}  // namespace
}  // namespace rore::host
