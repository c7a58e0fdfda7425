/*
 * Runs the menu demo end to end with scripted keys and checks the two outcome lines it prints, one
 * for a list menu and one for a bar menu. It also checks the screen library the demo draws from.
 * The wait hook copies the outcome rows at each timed delay, so the test sees what stood on screen
 * before the run ended. Those rows are then compared with the DemoResult and with the final
 * screen.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "examples/demo_library.h"
#include "examples/menu_demo.h"
#include "hosts/scripted/scripted_host.h"
#include "pc/key_codes.h"
#include "pc/machine.h"
#include "screens/lib_format.h"
#include "screens/sqz_format.h"

namespace rore::examples {
namespace {

namespace key = pc::key;

struct DemoCase {
  const char* name;
  std::vector<uint16_t> keys;
  std::string list;
  std::string bar;
};

class Demo : public ::testing::TestWithParam<DemoCase> {};

TEST_P(Demo, PrintsBothOutcomes) {
  const DemoCase& c = GetParam();
  host::ScriptedHost host;
  for (uint16_t k : c.keys) host.Type(k);
  pc::Machine pc(pc::Profile{}, host);
  std::string list_on_screen;
  std::string bar_on_screen;
  // Only delay waits are recorded; key-read waits are ignored, so the rows from the last delay
  // remain.
  host.on_wait = [&](pc::Machine& m, pc::WaitKind kind) {
    if (kind != pc::WaitKind::kDelay) return;
    list_on_screen = host::RowText(m, kListOutcomeRow);
    bar_on_screen = host::RowText(m, kBarOutcomeRow);
  };
  MenuDemo demo(pc);
  const DemoResult result = demo.Run();
  EXPECT_EQ(result.list, c.list);
  EXPECT_EQ(result.bar, c.bar);
  // Every scripted key must be used up by the two menus.
  EXPECT_EQ(host.StepsLeft(), 0u);
  // Both outcomes stood on the screen before the end...
  EXPECT_NE(list_on_screen.find(c.list), std::string::npos) << list_on_screen;
  EXPECT_NE(bar_on_screen.find(c.bar), std::string::npos) << bar_on_screen;
  // ...and are what the screen shows at the end, one line each.
  EXPECT_EQ(host::RowText(pc, 1, 1, static_cast<int>(c.list.size())), c.list);
  EXPECT_EQ(host::RowText(pc, 2, 1, static_cast<int>(c.bar.size())), c.bar);
}

const uint16_t kP = host::ScriptedHost::KeyForChar('p');
const uint16_t kX = host::ScriptedHost::KeyForChar('x');
const uint16_t kQ = host::ScriptedHost::KeyForChar('Q');

// The key field shows the code the read gave: 80 for P, 13 for Enter, 81 for Q, 88 for X, 24 for
// the bar's Down exit and 27 for Esc, where number is 0.
INSTANTIATE_TEST_SUITE_P(
    MenuDemo, Demo,
    ::testing::Values(
        DemoCase{"HotLetterThenEnter", {kP, key::kEnter},
                 "list: key=80 choice=3 number=3 hot=P text=PRINT",
                 "bar: key=13 choice=1 number=1 hot=F text=FILE"},
        DemoCase{"EnterThenHotLetter", {key::kDown, key::kDown, key::kEnter, kQ},
                 "list: key=13 choice=3 number=3 hot=P text=PRINT",
                 "bar: key=81 choice=5 number=5 hot=Q text=QUIT"},
        // The separator row is skipped; eXit's marked X is its hot letter.
        DemoCase{"MarkedLetterThenBarExit", {key::kUp, key::kUp, kX, key::kLeft, key::kDown},
                 "list: key=88 choice=6 number=6 hot=X text=EXIT",
                 "bar: key=24 choice=1 number=5 hot=Q text=QUIT"},
        DemoCase{"EscBoth", {key::kEsc, key::kRight, key::kEsc},
                 "list: key=27 choice=1 number=0 hot=  text=",
                 "bar: key=27 choice=1 number=0 hot=  text="}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DemoLibrary, HoldsBothScreensWithTheirMenus) {
  const screens::LibraryRead read = screens::ReadLibrary(DemoLibrary());
  // ReadLibrary either fills info or explains the failure in error.
  ASSERT_TRUE(read.info) << read.error;
  ASSERT_EQ(read.info->entries.size(), 2u);
  for (const screens::LibEntryInfo& e : read.info->entries) {
    SCOPED_TRACE(e.name);
    const std::optional<screens::SqzHeader> h =
        screens::ReadSqzHeader(DemoLibrary().subspan(e.offset, e.size));
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->menu_flag);
  }
}

}  // namespace
}  // namespace rore::examples
