/*
 * Checks the screen library linked into the program against the screen sources and against fixed
 * facts about each screen. The sources are parsed, encoded and packed, and the result must equal
 * the linked library byte for byte. Each body is then looked up by name, its header checked, and
 * its stream decoded back to the cells the sources hold. A further test reads the library's header
 * and directory, and a last one compares single cells of each decoded screen with the texts the
 * screens show.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "screens/lib_format.h"
#include "screens/linked_library.h"
#include "screens/screen_library.h"
#include "screens/sqz_stream.h"
#include "tests/screens/screens_fixture.h"
#include "tools/screen_source.h"

namespace rore::screens {
namespace {

// The entry's body in the linked library.
std::span<const uint8_t> Body(std::string_view name) {
  // A failed search is recorded as a test failure naming the screen, but the span the search holds
  // is still returned, so the caller goes on with it.
  const LibSearch s = FindLibScreen(LinkedLibrary(), FormLibKey(name));
  EXPECT_TRUE(s.found) << name;
  return s.screen;
}

// What every screen must be: its cell count, its rectangle, and the stream
// lengths of the reference encoding, which ours may not exceed.
struct Expect {
  const char* name;
  // The kind and rectangle must match the body's header exactly; menu_attr is the header's menu
  // attribute.
  uint8_t kind, y1, x1, y2, x2, menu_attr;
  // Number of cells the stream must decode to: rows times columns for a window, for example SAVCFG
  // gives 23 columns times 4 rows = 92.
  size_t cells;
  // Upper bound on the bytes the stream may consume.
  size_t max_stream;
};
// Listed by name; the decoding test matches each entry to its source screen by name, so this order
// need not follow the library's.
constexpr Expect kScreens[] = {
    {"ATRCHT", kind::kWindow, 3, 8, 12, 72, 0x00, 650, 1202},
    {"CFGMAIN", kind::kFull25, 1, 1, 25, 80, 0x70, 2000, 1760},
    {"DISPLAY", kind::kWindow, 1, 1, 13, 80, 0x70, 1040, 242},
    {"HLPSCRN", kind::kFull25, 1, 1, 25, 80, 0x70, 2000, 2656},
    {"SAVCFG", kind::kWindow, 6, 26, 9, 48, 0x70, 92, 106},
};

// The five screen sources of the source tree, in library order.
std::vector<tools::SourceScreen> SourceScreens() {
  std::vector<tools::SourceScreen> screens;
  // This order is the order of the bodies in the library, which the byte comparison in
  // IsBuiltFromTheScreenSources depends on.
  for (const char* file : {"atrcht", "display", "hlpscrn", "savcfg", "cfgmain"}) {
    // Opened in binary so the parser sees the file's bytes unchanged; a missing file yields empty
    // text.
    std::ifstream in(std::string(RORE_SCREEN_SOURCE_DIR) + "/" + file + ".scr", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    tools::SourceParse p = tools::ParseScreenSource(text);
    // The streamed message is evaluated only when the expectation fails, so p.error is
    // dereferenced only when it holds an error.
    EXPECT_FALSE(p.error) << file << ":" << p.error->line << ":" << p.error->column << ": "
                          << p.error->message;
    // A file may yield any number of screens; the callers check that the total is five.
    for (tools::SourceScreen& s : p.screens) screens.push_back(std::move(s));
  }
  return screens;
}

// The library linked into the program is the one the sources make, and the
// one made before they were sources (5,194 bytes of streams).
TEST(LinkedLibrary, IsBuiltFromTheScreenSources) {
  std::vector<LibBody> bodies;
  for (const tools::SourceScreen& s : SourceScreens()) {
    bodies.push_back({s.name, tools::EncodeSourceScreen(s)});
  }
  // Without exactly five bodies the packed library cannot match, so the test stops here.
  ASSERT_EQ(bodies.size(), 5u);
  const std::vector<uint8_t> built = PackLibrary(bodies);
  // The four-iterator form also fails when the two lengths differ.
  EXPECT_TRUE(std::equal(built.begin(), built.end(), LinkedLibrary().begin(),
                         LinkedLibrary().end()));
}

TEST(LinkedLibrary, EachScreenDecodesToItsCellsAndConsumesItsStream) {
  const std::vector<tools::SourceScreen> composed = SourceScreens();
  // Every table entry needs its source screen for the final cell comparison.
  ASSERT_EQ(composed.size(), std::size(kScreens));
  for (const Expect& e : kScreens) {
    SCOPED_TRACE(e.name);
    const std::span<const uint8_t> body = Body(e.name);
    const std::optional<SqzHeader> h = ReadSqzHeader(body);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->type, kSqzType4);
    EXPECT_EQ(h->kind, e.kind);
    EXPECT_EQ((std::array{h->y1, h->x1, h->y2, h->x2}), (std::array{e.y1, e.x1, e.y2, e.x2}));
    EXPECT_EQ(h->menu_attr, e.menu_attr);
    EXPECT_FALSE(h->menu_flag);
    EXPECT_EQ(h->row_code, 25);
    EXPECT_EQ(h->border, 0);
    EXPECT_EQ(h->blink_mode, kModeBlink);
    EXPECT_EQ(h->stream_offset, 36);
    // The byte just before the stream, at offset 35, must be FFh.
    EXPECT_EQ(body[35], 0xFF);

    const bool window = e.kind == kind::kWindow;
    // A window is decoded row by row, so a code crossing a row's end shows up as an overrun. For
    // ATRCHT the width is 72 - 8 + 1 = 65 and the rows 12 - 3 + 1 = 10, giving 650 cells. A full
    // screen is decoded as one row of 2000.
    const uint16_t width = window ? static_cast<uint16_t>(e.x2 - e.x1 + 1) : 2000;
    const uint16_t rows = window ? static_cast<uint16_t>(e.y2 - e.y1 + 1) : 1;
    const DecodedCells d = DecodeSqzCells(body.subspan(36), width, rows);
    EXPECT_EQ(d.cells.size(), e.cells);
    EXPECT_TRUE(d.complete);
    EXPECT_FALSE(d.overrun) << "a code crosses the end of a row";
    // The decoder must stop exactly at the stream length the header records.
    EXPECT_EQ(d.consumed, *h->stream_length);
    EXPECT_LE(d.consumed, e.max_stream);

    const auto it = std::find_if(composed.begin(), composed.end(),
                                 [&](const tools::SourceScreen& s) { return s.name == e.name; });
    ASSERT_NE(it, composed.end());
    // The decoded cells must equal those the source screen holds.
    EXPECT_EQ(d.cells, it->cells);
  }
}

TEST(LinkedLibrary, HeaderAndDirectory) {
  const std::span<const uint8_t> lib = LinkedLibrary();
  const LibraryRead read = ReadLibrary(lib);
  // On failure ReadLibrary gives no info, and its error text is printed.
  ASSERT_TRUE(read.info) << read.error;
  const LibraryInfo& info = *read.info;
  EXPECT_EQ(info.signature, "SL");
  EXPECT_EQ(info.byte3, 2);
  EXPECT_EQ(info.date, "04/05/93 12:30:31");
  EXPECT_EQ(info.count, 5);
  EXPECT_EQ(info.total_size, lib.size());
  // A directory of 1500 bytes at offset 46 puts the first body at 46 + 1500 = 1546.
  EXPECT_EQ(info.dir_offset, 46);
  EXPECT_EQ(info.dir_size, 1500);
  ASSERT_EQ(info.entries.size(), 5u);
  // Directory sorted by name; the bodies back to back from 1546 in the order
  // ATRCHT, DISPLAY, HLPSCRN, SAVCFG, CFGMAIN, the last ending the library.
  const char* sorted[] = {"ATRCHT", "CFGMAIN", "DISPLAY", "HLPSCRN", "SAVCFG"};
  // The directory is in name order, which differs from the body order.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(info.entries[i].name, sorted[i]);
  const LibEntryInfo& atr = info.entries[0];
  const LibEntryInfo& cfg = info.entries[1];
  const LibEntryInfo& dsp = info.entries[2];
  const LibEntryInfo& hlp = info.entries[3];
  const LibEntryInfo& sav = info.entries[4];
  // Each body must begin where the previous one in body order ends, with no gap.
  EXPECT_EQ(atr.offset, 1546u);
  EXPECT_EQ(dsp.offset, atr.offset + atr.size);
  EXPECT_EQ(hlp.offset, dsp.offset + dsp.size);
  EXPECT_EQ(sav.offset, hlp.offset + hlp.size);
  EXPECT_EQ(cfg.offset, sav.offset + sav.size);
  EXPECT_EQ(cfg.offset + cfg.size, lib.size());
  // Slot bytes: blank-padded name, BCD offset; unused slots all zero.
  EXPECT_EQ(std::string(lib.begin() + 46, lib.begin() + 54), "ATRCHT  ");
  // The offset 1546 stored as the BCD digit pairs 00 15 46.
  EXPECT_EQ((std::array{lib[54], lib[55], lib[56]}), (std::array<uint8_t, 3>{0x00, 0x15, 0x46}));
  // Every byte from the end of the fifth slot up to the first body must be zero.
  EXPECT_TRUE(std::all_of(lib.begin() + 46 + 5 * 15, lib.begin() + 1546,
                          [](uint8_t b) { return b == 0; }));
}

// A few cells of each screen against the texts the screens show.
TEST(LibraryScreens, CellsAgainstWhatTheScreensShow) {
  using test::LibraryImage;
  // Each image holds the decoded cells at the screen positions where they are drawn.
  const ScreenImage cfg = LibraryImage("cfgmain");
  const ScreenImage atr = LibraryImage("atrcht");
  const ScreenImage hlp = LibraryImage("hlpscrn");
  const ScreenImage dsp = LibraryImage("display");
  const ScreenImage sav = LibraryImage("savcfg");
  struct Case {
    const char* what;
    // A reference into the images above, which outlive the table.
    const ScreenImage& img;
    // One-based screen column and row.
    int col, row;
    Cell cell;
  };
  const Case cases[] = {
      {"form: frame corner", cfg, 1, 1, 0x0BDA},
      {"form: title starts in column 12", cfg, 12, 1, 0x0B52},
      {"form: title ends in column 68", cfg, 68, 1, 0x0B6D},
      {"form: first label", cfg, 3, 3, 0x0242},
      {"form: a label's colon in column 36", cfg, 36, 17, 0x023A},
      {"form: Reserved", cfg, 39, 17, 0x0A2A},
      {"form: help line", cfg, 79, 21, 0x7020},
      {"form: arrows", cfg, 8, 23, 0x0A18},
      {"form: tee on row 22", cfg, 80, 22, 0x0BB4},
      {"form: empty row 18 between side lines", cfg, 40, 18, 0x0720},
      {"chart: title", atr, 25, 3, 0x0B52},
      {"chart: number 0 has no digit", atr, 11, 4, 0x0020},
      {"chart: blanks before 8 in 88h", atr, 40, 4, 0x8820},
      {"chart: digit 8 in 08h", atr, 43, 4, 0x0838},
      {"chart: 97's first blank in 66h", atr, 12, 10, 0x6620},
      {"chart: 97's digits in 61h", atr, 15, 10, 0x6137},
      {"chart: 127 in the last cells", atr, 71, 11, 0x7F37},
      {"chart: 112 in columns 9 to 11", atr, 9, 11, 0x7031},
      {"chart: bottom right", atr, 72, 12, 0x0BBE},
      {"help: title", hlp, 31, 1, 0x3B52},
      {"help: blank before the prompt", hlp, 28, 24, 0x3B20},
      {"help: blank after the prompt", hlp, 52, 24, 0x3020},
      {"help: heading", hlp, 2, 8, 0x3F45},
      {"help: text after the heading", hlp, 14, 8, 0x3020},
      {"help: row 20 reaches column 79", hlp, 79, 20, 0x3044},
      {"help: quoted word", hlp, 40, 13, 0x3022},
      {"help: row 25 grey", hlp, 40, 25, 0x0720},
      {"preview: E on the right", dsp, 80, 10, 0x0F45},
      {"preview: title", dsp, 30, 1, 0x0F53},
      {"preview: inside", dsp, 40, 6, 0x0720},
      {"save: text", sav, 31, 8, 0x4F53},
      {"save: corner", sav, 48, 9, 0x4FD9},
  };
  for (const Case& c : cases) {
    // The expected value is a whole cell, character and attribute together.
    EXPECT_EQ(c.img.At(static_cast<uint8_t>(c.col), static_cast<uint8_t>(c.row)), c.cell)
        << c.what;
  }
}

}  // namespace
}  // namespace rore::screens
