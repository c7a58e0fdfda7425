#include <gtest/gtest.h>

#include "host/scripted_host.h"
#include "host/terminal_text.h"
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

}  // namespace
}  // namespace rore::host
