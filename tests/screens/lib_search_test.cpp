/*
 * Tests the lookup of named screens in a packed screen library. FormLibKey turns a name into an
 * eight-byte key, and FindLibScreen searches the library's directory for that key, reporting the
 * slots it probed, the slot it ended at and whether it found the name. ReadLibrary checks a whole
 * library and says what is wrong with it. PackLibrary builds small libraries, and single-byte
 * edits at fixed offsets make malformed ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/lib_format.h"
#include "screens/linked_library.h"
#include "screens/screen_library.h"

namespace rore::screens {
namespace {

std::string KeyText(const LibKey& key) { return std::string(key.begin(), key.end()); }

// Names are capitalised, cut to eight bytes and blank padded, so "displayed" keeps DISPLAYE and an
// empty name becomes eight blanks. 82h becomes 90h, while 85h stays as it is.
TEST(FormLibKey, UpperCaseEightCharactersBlankPadded) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"HlpScrn", "HLPSCRN "},  {"savcfg  ", "SAVCFG  "}, {"displayed", "DISPLAYE"},
      {"", "        "},         {"a\x82\x85", "A\x90\x85     "},
  };
  for (auto [name, key] : cases) EXPECT_EQ(KeyText(FormLibKey(name)), key) << name;
}

TEST(FindLibScreen, ProbeSequencesOfTheLinkedLibrary) {
  struct Case {
    const char* name;
    std::vector<uint16_t> probes;
    uint16_t slot;
    bool found;
  };
  // The probe lists pin the exact slots visited, in order. A missing name still reports a slot:
  // HELP ends at slot 3, like display.
  const Case cases[] = {
      {"atrcht", {4, 3, 2, 2}, 1, true},   {"cfgmain", {4, 3, 2, 3, 3}, 2, true},
      {"display", {4, 3, 4, 4}, 3, true},  {"HlpScrn", {4, 5, 5}, 4, true},
      {"savcfg", {4, 5, 6, 6}, 5, true},   {"HELP", {4, 3, 4, 4}, 3, false},
      {"ZZZ", {4, 5, 6, 6}, 5, false},
  };
  for (const Case& c : cases) {
    const LibSearch s = FindLibScreen(LinkedLibrary(), FormLibKey(c.name));
    EXPECT_EQ(s.probes, c.probes) << c.name;
    EXPECT_EQ(s.slot, c.slot) << c.name;
    EXPECT_EQ(s.found, c.found) << c.name;
  }
}

TEST(FindLibScreen, NamesInAnyCaseAndTheMissingOnes) {
  const std::span<const uint8_t> lib = LinkedLibrary();
  const LibSearch hlp = FindLibScreen(lib, FormLibKey("HLPSCRN"));
  ASSERT_TRUE(hlp.found);
  for (const char* name : {"HlpScrn", "hlpscrn", "HLPSCRN"}) {
    const LibSearch s = FindLibScreen(lib, FormLibKey(name));
    EXPECT_TRUE(s.found && s.screen.data() == hlp.screen.data()) << name;
  }
  EXPECT_TRUE(FindLibScreen(lib, FormLibKey("savcfg  ")).found);
  // "displayed" forms DISPLAYE, which differs from display's key (DISPLAY and a blank). A leading
  // blank is kept as part of the key, so " savcfg" is missing, while the trailing blanks above are
  // not.
  for (const char* name : {"displayed", "", "ZZZ", "HELP", " savcfg"}) {
    EXPECT_FALSE(FindLibScreen(lib, FormLibKey(name)).found) << '"' << name << '"';
    EXPECT_FALSE(HasLibScreen(lib, name)) << '"' << name << '"';
  }
  EXPECT_TRUE(HasLibScreen(lib, "HlpScrn"));
}

// A library of the given names, each body one byte holding its slot's index.
std::vector<uint8_t> LibraryOf(std::initializer_list<const char*> names) {
  std::vector<LibBody> bodies;
  // bodies.size() before the push is the new slot's index, so a found screen's one byte tells
  // which name matched.
  for (const char* n : names) bodies.push_back({n, {static_cast<uint8_t>(bodies.size())}});
  return PackLibrary(bodies);
}

TEST(FindLibScreen, AccentedLettersCompareByTheirCapitals) {
  const std::vector<uint8_t> lib = LibraryOf({"CAF\x90", "CAF\x85"});
  const LibSearch e_acute = FindLibScreen(lib, FormLibKey("caf\x82"));  // 82h becomes 90h
  ASSERT_TRUE(e_acute.found);
  EXPECT_EQ(e_acute.screen[0], 0);
  const LibSearch a_grave = FindLibScreen(lib, FormLibKey("caf\x85"));  // 85h stays
  ASSERT_TRUE(a_grave.found);
  EXPECT_EQ(a_grave.screen[0], 1);
}

TEST(FindLibScreen, EmptyDirectoryFindsNothing) {
  // An empty directory still packs into a library. The search ends at slot 0 after probing {1, 1}.
  const std::vector<uint8_t> lib = PackLibrary({});
  const LibSearch s = FindLibScreen(lib, FormLibKey("CFGMAIN"));
  EXPECT_FALSE(s.found);
  EXPECT_EQ(s.slot, 0);
  EXPECT_EQ(s.probes, (std::vector<uint16_t>{1, 1}));
}

TEST(FindLibScreen, MalformedLibrariesFindNothingAndReadNothingOutside) {
  const std::vector<uint8_t> good = LibraryOf({"ONE", "TWO"});
  ASSERT_TRUE(FindLibScreen(good, FormLibKey("two")).found);

  // Three 99h bytes write 999999 in packed BCD into the second slot's offset. Slots start at byte
  // 46 and are 15 bytes long, with the offset 8 bytes in.
  std::vector<uint8_t> offset_past_end = good;  // TWO's offset: 999999
  offset_past_end[46 + 15 + 8] = 0x99;
  offset_past_end[46 + 15 + 9] = 0x99;
  offset_past_end[46 + 15 + 10] = 0x99;
  EXPECT_FALSE(FindLibScreen(offset_past_end, FormLibKey("two")).found);

  // An offset equal to the library's size points just past its last byte, leaving no body to read.
  std::vector<uint8_t> offset_at_end = good;  // exactly the library's size
  const auto size_bcd = MakeBcd(static_cast<uint32_t>(good.size()));
  std::copy(size_bcd.begin(), size_bcd.end(), offset_at_end.begin() + 46 + 15 + 8);
  EXPECT_FALSE(FindLibScreen(offset_at_end, FormLibKey("two")).found);

  std::vector<uint8_t> not_bcd = good;
  not_bcd[46 + 15 + 10] = 0x4A;
  EXPECT_FALSE(FindLibScreen(not_bcd, FormLibKey("two")).found);

  // N claims more slots than the data holds: only whole slots inside count.
  std::vector<uint8_t> short_dir(good.begin(), good.begin() + 46 + 15 + 7);
  // FFFFh claims far more slots than the 68 bytes kept can hold: they contain the first slot whole
  // and only seven bytes of the second.
  short_dir[22] = 0xFF;
  short_dir[23] = 0xFF;
  EXPECT_FALSE(FindLibScreen(short_dir, FormLibKey("two")).found);
  EXPECT_FALSE(FindLibScreen(short_dir, FormLibKey("one")).found);  // its body is cut off

  const std::vector<uint8_t> tiny = {2, 'S', 'L'};
  EXPECT_FALSE(FindLibScreen(tiny, FormLibKey("one")).found);
  EXPECT_FALSE(FindLibScreen({}, FormLibKey("one")).found);
}

TEST(ReadLibrary, ReportsWhatIsWrong) {
  // ReadLibrary accepts the linked library unchanged, so each case below fails only because of the
  // one byte that with changes.
  const std::vector<uint8_t> good(LinkedLibrary().begin(), LinkedLibrary().end());
  ASSERT_TRUE(ReadLibrary(good).info);
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    const char* says;
  };
  auto with = [&](size_t at, uint8_t v) {
    std::vector<uint8_t> d = good;
    d[at] = v;
    return d;
  };
  // Dropping the last byte gives truncated, and setting byte 23 to 1 lifts the entry count past
  // 100. Writing Z as the second slot's first key byte puts it after the key that follows, which
  // breaks the sorted order.
  const Case cases[] = {
      {"empty", {}, "too short"},
      {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1), "truncated"},
      {"no signature", with(1, 'X'), "signature"},
      {"too many entries", with(23, 1), "at most 100"},
      {"total size not BCD", with(26, 0xAB), "not packed BCD"},
      {"offset past the end", with(46 + 8, 0x99), "outside"},
      {"unsorted", with(46 + 15, 'Z'), "out of order"},
  };
  for (const Case& c : cases) {
    const LibraryRead r = ReadLibrary(c.data);
    EXPECT_FALSE(r.info) << c.what;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << c.what << ": " << r.error;
  }
}

}  // namespace
}  // namespace rore::screens
