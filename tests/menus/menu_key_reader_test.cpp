/*
 * Checks ReadMenuKey, which turns one keystroke into a menu code for a list-style or bar-style
 * menu, along with the cursor helpers. The exit and escape variables in the rig's vars decide
 * whether a key leaves the menu or means nothing, and the run's EnterPressed and EscPressed record
 * how the read ended. Movement gives 'u', 'd', 'l' or 'r'; exits give the code of the matching
 * control letter; typed characters come back upper case; 'x' means the key does nothing. Later
 * tests cover what happens while the read waits: timeout, idle hook and NumLock.
 */
#include <gtest/gtest.h>

#include "menus/menu_engine.h"
#include "pc/key_codes.h"
#include "tests/menus/menu_rig.h"

namespace rore::menus::test {
namespace {

namespace key = pc::key;

struct KeyCase {
  const char* name;
  uint16_t key;
  char style;
  bool side_exit;
  bool bar_exit;
  uint8_t expected;
};

class MapsKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MapsKey, ToItsMenuCode) {
  const KeyCase& c = GetParam();
  MenuRig rig;
  rig.vars.MenuSideExit = c.side_exit;
  rig.vars.MenuBarExit = c.bar_exit;
  rig.host.Type(c.key);
  // The first argument is the current position and the second is the style letter.
  EXPECT_EQ(rig.engine.ReadMenuKey(1, c.style), c.expected);
  // A plain mapped key must set none of the three flags.
  EXPECT_FALSE(rig.vars.MenuHotKeyHit);
  EXPECT_FALSE(rig.engine.run().EnterPressed);
  EXPECT_FALSE(rig.engine.run().EscPressed);
}

constexpr char V = kListStyle;
constexpr char H = kBarStyle;

// List Left and Right give 19 and 4 only with MenuSideExit set. Bar Up, Down, PgUp, PgDn, Home and
// End give 5, 24, 18, 3, 1 and 26 only with MenuBarExit set. Bar Left and Right move whatever the
// side exit says. A style letter other than the two, here 'Q', is read as a bar.
INSTANTIATE_TEST_SUITE_P(
    Arrows, MapsKey,
    ::testing::Values(
        KeyCase{"ListUp", key::kUp, V, true, true, 'u'},
        KeyCase{"ListDown", key::kDown, V, true, true, 'd'},
        KeyCase{"ListGreyDown", key::kGreyDown, V, true, true, 'd'},
        KeyCase{"ListLeftExits", key::kLeft, V, true, true, 19},
        KeyCase{"ListRightExits", key::kRight, V, true, true, 4},
        KeyCase{"ListLeftNoSideExit", key::kLeft, V, false, true, 'x'},
        KeyCase{"ListRightNoSideExit", key::kRight, V, false, true, 'x'},
        KeyCase{"ListShiftTab", key::kShiftTab, V, true, true, 'u'},
        KeyCase{"ListPgUp", key::kPgUp, V, true, true, 'x'},
        KeyCase{"ListPgDn", key::kPgDn, V, true, true, 'x'},
        KeyCase{"ListHome", key::kHome, V, true, true, 'x'},
        KeyCase{"ListEnd", key::kEnd, V, true, true, 'x'},
        KeyCase{"ListF1", keys::kF1, V, true, true, 'x'},
        KeyCase{"BarLeft", key::kLeft, H, true, true, 'l'},
        KeyCase{"BarRight", key::kRight, H, true, true, 'r'},
        KeyCase{"BarLeftNoSideExit", key::kLeft, H, false, false, 'l'},
        KeyCase{"BarShiftTab", key::kShiftTab, H, true, true, 'l'},
        KeyCase{"BarUpExits", key::kUp, H, true, true, 5},
        KeyCase{"BarDownExits", key::kDown, H, true, true, 24},
        KeyCase{"BarPgUpExits", key::kPgUp, H, true, true, 18},
        KeyCase{"BarPgDnExits", key::kPgDn, H, true, true, 3},
        KeyCase{"BarHomeExits", key::kHome, H, true, true, 1},
        KeyCase{"BarEndExits", key::kEnd, H, true, true, 26},
        KeyCase{"BarUpNoBarExit", key::kUp, H, true, false, 'x'},
        KeyCase{"BarDownNoBarExit", key::kDown, H, true, false, 'x'},
        KeyCase{"BarPgUpNoBarExit", key::kPgUp, H, true, false, 'x'},
        KeyCase{"BarPgDnNoBarExit", key::kPgDn, H, true, false, 'x'},
        KeyCase{"BarHomeNoBarExit", key::kHome, H, true, false, 'x'},
        KeyCase{"BarEndNoBarExit", key::kEnd, H, true, false, 'x'},
        KeyCase{"BarOtherStyleLetter", key::kRight, 'Q', true, true, 'r'}),
    [](const auto& info) { return std::string(info.param.name); });

// Letters, lower-case accented ones included (84h gives 8Eh), come back upper case, so a typed x
// is X, not the 'x' that means nothing. Space and Tab move down in a list and right in a bar.
INSTANTIATE_TEST_SUITE_P(
    Typed, MapsKey,
    ::testing::Values(
        KeyCase{"ListSpace", key::kSpace, V, true, true, 'd'},
        KeyCase{"ListTab", key::kTab, V, true, true, 'd'},
        KeyCase{"BarSpace", key::kSpace, H, true, true, 'r'},
        KeyCase{"BarTab", key::kTab, H, true, true, 'r'},
        KeyCase{"LowerCase", 0x1E61 /* a */, V, true, true, 'A'},
        KeyCase{"UpperCase", 0x1E41 /* A */, V, true, true, 'A'},
        KeyCase{"LowerX", 0x2D78 /* x */, V, true, true, 'X'},
        KeyCase{"Digit", 0x0231 /* 1 */, H, true, true, '1'},
        KeyCase{"AUmlaut", keys::Alt(0x84), V, true, true, 0x8E},
        KeyCase{"EAcute", keys::Alt(0x82), H, true, true, 0x90},
        // The control characters act whatever the exit variables say.
        KeyCase{"CtrlSNoSideExit", keys::kCtrlS, V, false, false, 19},
        KeyCase{"CtrlDNoSideExit", keys::kCtrlD, V, false, false, 4},
        KeyCase{"CtrlENoBarExit", keys::kCtrlE, H, false, false, 5},
        KeyCase{"CtrlXNoBarExit", keys::kCtrlX, H, false, false, 24},
        KeyCase{"CtrlRNoBarExit", keys::kCtrlR, H, false, false, 18},
        KeyCase{"CtrlCNoBarExit", keys::kCtrlC, H, false, false, 3},
        KeyCase{"CtrlANoBarExit", keys::kCtrlA, H, false, false, 1},
        KeyCase{"CtrlZNoBarExit", keys::kCtrlZ, H, false, false, 26},
        // No pointer exists: these two mean nothing.
        KeyCase{"Char254", keys::Alt(254), V, true, true, 'x'},
        KeyCase{"Char255", keys::Alt(255), H, true, true, 'x'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadMenuKey, EnterGivesTheHotLetterOfTheCurrentPosition) {
  MenuRig rig;
  // ChoiceKeys is indexed by position, so Enter at position 3 returns the entry there, 'P'.
  rig.engine.run().ChoiceKeys = {kNoChoice, kNoChoice, 'S', 'P'};
  rig.host.Type(key::kEnter);
  EXPECT_EQ(rig.engine.ReadMenuKey(3, V), 'P');
  EXPECT_TRUE(rig.engine.run().EnterPressed);
  EXPECT_FALSE(rig.engine.run().EscPressed);
}

TEST(ReadMenuKey, EscEndsOnlyWhenAllowed) {
  MenuRig rig;
  rig.host.Type(key::kEsc);
  rig.host.Type(key::kEsc);
  EXPECT_EQ(rig.engine.ReadMenuKey(1, V), 27);
  EXPECT_TRUE(rig.engine.run().EscPressed);
  rig.vars.MenuEscAllowed = false;
  // With MenuEscAllowed false, the second Esc maps to 'x' and EscPressed is cleared.
  EXPECT_EQ(rig.engine.ReadMenuKey(1, V), 'x');
  EXPECT_FALSE(rig.engine.run().EscPressed);
}

TEST(ReadMenuKey, ListedExtendedKeyIsAHotKeyEvenWhenAnArrow) {
  MenuRig rig;
  // MenuHotKeys holds scan codes. An extended key whose scan code is listed returns that code and
  // sets MenuHotKeyHit, ahead of its arrow meaning. F2 is not listed, so it gives 'x' and clears
  // the flag.
  rig.vars.MenuHotKeys = std::string{char(0x3B), char(0x50)};  // F1, Down
  rig.host.Type(keys::kF1);
  rig.host.Type(key::kDown);
  rig.host.Type(keys::kF2);
  EXPECT_EQ(rig.engine.ReadMenuKey(1, V), 0x3B);
  EXPECT_TRUE(rig.vars.MenuHotKeyHit);
  EXPECT_EQ(rig.engine.ReadMenuKey(1, V), 0x50);
  EXPECT_TRUE(rig.vars.MenuHotKeyHit);
  EXPECT_EQ(rig.engine.ReadMenuKey(1, V), 'x');
  EXPECT_FALSE(rig.vars.MenuHotKeyHit);
}

TEST(ReadMenuKey, TypedCharacterIsNeverAHotKey) {
  MenuRig rig;
  // The string's 'P' is the byte 50h, so it matches Down's scan code, not the typed letter.
  rig.vars.MenuHotKeys = "P";  // the scan code 50h, not the letter
  rig.host.TypeText("P");
  EXPECT_EQ(rig.engine.ReadMenuKey(1, V), 'P');
  EXPECT_FALSE(rig.vars.MenuHotKeyHit);
}

struct TimeoutCase {
  const char* name;
  uint32_t start_ticks;
};

class Timeout : public ::testing::TestWithParam<TimeoutCase> {};

// Five seconds are 90 ticks; the read gives Esc once more than 90 have passed,
// also when the count passes midnight on the way.
TEST_P(Timeout, ExpiresAfterMoreThanNinetyTicks) {
  pc::Profile profile;
  profile.start_ticks = GetParam().start_ticks;
  MenuRig rig(profile);
  rig.vars.MenuTimeout = 5;
  const uint32_t before = rig.Ticks();
  EXPECT_EQ(rig.engine.ReadMenuKey(1, V), 27);
  EXPECT_TRUE(rig.engine.run().EscPressed);
  const uint32_t after = rig.Ticks();
  // Adding kTicksPerDay before the modulo keeps the difference right across midnight. With a start
  // of D − 40 and 91 ticks elapsed, after is 51, and (51 + D − (D − 40)) % D = 91.
  const uint32_t elapsed = (after + pc::bda::kTicksPerDay - before) % pc::bda::kTicksPerDay;
  EXPECT_GT(elapsed, 90u);
  // The read may run up to three ticks past the 90.
  EXPECT_LE(elapsed, 93u);
}

INSTANTIATE_TEST_SUITE_P(ReadMenuKey, Timeout,
                         ::testing::Values(TimeoutCase{"Morning", 100000},
                                           TimeoutCase{"AcrossMidnight", pc::bda::kTicksPerDay - 40},
                                           TimeoutCase{"JustBeforeMidnight", pc::bda::kTicksPerDay - 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadMenuKey, TimeoutWithoutEscAllowedMapsToNothingAndLeavesTheKey) {
  MenuRig rig;
  rig.vars.MenuTimeout = 5;
  rig.vars.MenuEscAllowed = false;
  // The 6000 ms pause lets the 5 s timeout expire before Q arrives.
  rig.host.Pause(6000);
  rig.host.TypeText("Q");
  EXPECT_EQ(rig.engine.ReadMenuKey(1, V), 'x');
  EXPECT_FALSE(rig.engine.run().EscPressed);
  // The next read starts a fresh period and gets the key.
  EXPECT_EQ(rig.engine.ReadMenuKey(1, V), 'Q');
}

TEST(ReadMenuKey, KeyBeforeTheTimeoutIsRead) {
  MenuRig rig;
  rig.vars.MenuTimeout = 5;
  // Q arrives after 4000 ms, inside the 5 s period.
  rig.host.Pause(4000);
  rig.host.TypeText("q");
  EXPECT_EQ(rig.engine.ReadMenuKey(1, V), 'Q');
}

TEST(ReadMenuKey, IdleHookRunsWhileWaitingWithMenuAttrKept) {
  MenuRig rig;
  int calls = 0;
  rig.vars.MenuIdleProc = [&] {
    ++calls;
    rig.vars.MenuAttr = 0x4E;
  };
  rig.host.Pause(500);
  rig.host.TypeText("a");
  EXPECT_EQ(rig.engine.ReadMenuKey(1, V), 'A');
  // Over a 500 ms wait the hook must run more than once.
  EXPECT_GT(calls, 1);
  // The hook sets MenuAttr to 4Eh, yet it reads 70h once the read returns.
  EXPECT_EQ(rig.vars.MenuAttr, 0x70);
}

struct NumLockCase {
  const char* name;
  pc::KeyboardKind keyboard;
  bool num_lock_while_waiting;
};

class NumLockWhileWaiting : public ::testing::TestWithParam<NumLockCase> {};

TEST_P(NumLockWhileWaiting, IsClearedOnlyWithoutEnhancedKeyboard) {
  pc::Profile profile;
  profile.keyboard = GetParam().keyboard;
  MenuRig rig(profile);
  rig.pc.keyboard().SetNumLock(true);
  bool seen = true;
  // seen captures NumLock as it stands inside the hook during the wait.
  rig.vars.MenuIdleProc = [&] { seen = rig.pc.keyboard().NumLock(); };
  rig.host.Pause(200);
  rig.host.TypeText("a");
  rig.engine.ReadMenuKey(1, V);
  EXPECT_EQ(rig.pc.keyboard().NumLock(), GetParam().num_lock_while_waiting);
  EXPECT_EQ(seen, GetParam().num_lock_while_waiting);
}

INSTANTIATE_TEST_SUITE_P(
    ReadMenuKey, NumLockWhileWaiting,
    ::testing::Values(NumLockCase{"Enhanced", pc::KeyboardKind::kEnhanced101, true},
                      NumLockCase{"Standard", pc::KeyboardKind::kStandard84, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads the cursor shape word from the BIOS data area.
uint16_t CursorShape(MenuRig& rig) { return rig.pc.PeekWord(pc::bda::At(pc::bda::kCursorShape)); }

TEST(Cursor, HideTwiceKeepsTheFirstSavedShapeAndRestorePutsItBack) {
  MenuRig rig;
  const uint16_t shape = CursorShape(rig);
  ASSERT_NE(shape, kHiddenCursor);
  rig.engine.HideCursor();
  EXPECT_EQ(CursorShape(rig), kHiddenCursor);
  rig.engine.HideCursor();
  // A second hide must not save the hidden shape over the shape saved the first time.
  EXPECT_EQ(rig.video.settings.StartCursor, shape);
  rig.engine.RestoreCursor();
  EXPECT_EQ(CursorShape(rig), shape);
}

struct RestoreCase {
  const char* name;
  pc::Adapter adapter;
  uint16_t saved;
  uint16_t restored;
};

class RestoreCursorShape : public ::testing::TestWithParam<RestoreCase> {};

// On the monochrome adapter a saved 0607h is restored as 0C0Dh and other shapes are unchanged; on
// colour, 0607h stays as it is.
TEST_P(RestoreCursorShape, UsesTheMonochromeUnderlineInMode7) {
  pc::Profile profile;
  profile.adapter = GetParam().adapter;
  MenuRig rig(profile);
  rig.video.settings.StartCursor = GetParam().saved;
  rig.engine.RestoreCursor();
  EXPECT_EQ(CursorShape(rig), GetParam().restored);
}

INSTANTIATE_TEST_SUITE_P(
    Cursor, RestoreCursorShape,
    ::testing::Values(RestoreCase{"MonoColourUnderline", pc::Adapter::kMda, 0x0607, 0x0C0D},
                      RestoreCase{"MonoOtherShape", pc::Adapter::kMda, 0x0B0C, 0x0B0C},
                      RestoreCase{"ColourUnderline", pc::Adapter::kVgaColor, 0x0607, 0x0607}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rore::menus::test
