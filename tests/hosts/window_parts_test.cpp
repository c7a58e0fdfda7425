/*
 * Tests the window host's parts that need no window: PSF console fonts and their mapping to code
 * page 437, SDL scancodes turned into BIOS key codes and shift flags, and the PNG writer. The
 * fonts are built in memory, and each glyph's first row holds its own index, so the first byte of
 * a looked-up glyph tells which glyph was picked. The PNG test reads its file back, checks each
 * chunk's CRC with zlib and inflates IDAT to compare the raw scan lines.
 */
#include <SDL_keyboard.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "hosts/window/console_font.h"
#include "hosts/window/png_writer.h"
#include "pc/key_places.h"
#include "pc/bios_data_area.h"

namespace rore::host {
namespace {

// ---- PSF fonts ----

// A PSF2 font of `glyphs` 8x2 glyphs (glyph n: rows n, n + 0x10) with `table`
// appended as given.
std::vector<uint8_t> Psf2(uint32_t glyphs, uint32_t width, const std::vector<uint8_t>& table, bool has_table) {
  // PSF2 magic, then seven 32-bit header words: version 0, header size 32, flags (1 when a Unicode
  // table follows), glyph count, 2 bytes per glyph, height 2, width.
  std::vector<uint8_t> b{0x72, 0xB5, 0x4A, 0x86};
  for (uint32_t v : {0u, 32u, has_table ? 1u : 0u, glyphs, 2u, 2u, width}) {
    // Each word goes out low byte first, so header size 32 becomes 20h 00h 00h 00h.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  // Glyph g's rows are g and g + 10h, so glyph 2's second row is 12h, which the test expects for
  // code CDh.
  for (uint32_t g = 0; g < glyphs; ++g) {
    b.push_back(static_cast<uint8_t>(g));
    b.push_back(static_cast<uint8_t>(g + 0x10));
  }
  // The table bytes go in unchecked, so tests can hand in truncated or odd tables.
  b.insert(b.end(), table.begin(), table.end());
  return b;
}

// A PSF1 font of 256 8x1 glyphs (glyph n: row n) with a 16-bit table.
std::vector<uint8_t> Psf1(const std::vector<uint16_t>& table) {
  // PSF1 magic, mode 02h (a Unicode table follows) and one byte per glyph, which is also the
  // height.
  std::vector<uint8_t> b{0x36, 0x04, 0x02, 0x01};
  for (int g = 0; g < 256; ++g) b.push_back(static_cast<uint8_t>(g));
  // Entries are 16-bit little-endian; FFFFh ends one glyph's list.
  for (uint16_t u : table) {
    b.push_back(static_cast<uint8_t>(u));
    b.push_back(static_cast<uint8_t>(u >> 8));
  }
  return b;
}

TEST(ConsoleFontTest, EachCodeGetsTheGlyphOfItsCharacterThroughTheUnicodeTable) {
  // PSF2: glyph 1 is "A"; glyph 2 is U+2550 (code CDh), then a combining
  // sequence that must not count; glyph 3 is U+FFFD for what is missing.
  const std::vector<uint8_t> table{0xFF, 'A', 0xFF, 0xE2, 0x95, 0x90, 0xFE, 'x', 0xCC, 0x81, 0xFF, 0xEF, 0xBF, 0xBD, 0xFF};
  std::string error;
  std::optional<PsfFont> font = ParsePsf(Psf2(4, 8, table, true), error);
  ASSERT_TRUE(font) << error;
  const std::vector<PsfFont> fonts{*font};
  const Cp437Font picked = PickCp437(fonts);
  // The height comes from the PSF2 header's height word, 2.
  ASSERT_EQ(picked.height, 2);
  EXPECT_EQ(picked.Glyph('A')[0], 1);
  // Glyph 2 carries U+2550, so code CDh gets glyph 2 and its second row 2 + 10h.
  EXPECT_EQ(picked.Glyph(0xCD)[1], 0x12);
  EXPECT_EQ(picked.Glyph('x')[0], 3) << "a character only in a sequence is missing";
  EXPECT_EQ(picked.Glyph('B')[0], 3) << "missing: the replacement glyph";

  // PSF1 with a 16-bit table: glyph 7 shows U+25BA's newer form U+25B6 and
  // glyph 9 shows "a"; a second font fills what the first lacks.
  std::vector<uint16_t> t1;
  // At most one character goes before each glyph's FFFFh, so only glyphs 7 and 9 list anything.
  for (int g = 0; g < 256; ++g) {
    if (g == 7) t1.push_back(0x25B6);
    if (g == 9) t1.push_back('a');
    t1.push_back(0xFFFF);
  }
  std::optional<PsfFont> first = ParsePsf(Psf1(t1), error);
  ASSERT_TRUE(first) << error;
  std::vector<uint16_t> t2(256, 0xFFFF);
  // The first five entries are glyph 0 to 4's terminators, so 'b' at index 5 lands in glyph 5's
  // list.
  t2.insert(t2.begin() + 5, 'b');
  std::optional<PsfFont> second = ParsePsf(Psf1(t2), error);
  ASSERT_TRUE(second) << error;
  const std::vector<PsfFont> both{*first, *second};
  const Cp437Font merged = PickCp437(both);
  EXPECT_EQ(merged.Glyph(0x10)[0], 7) << "code 10h, the right-pointing pointer";
  EXPECT_EQ(merged.Glyph('a')[0], 9);
  EXPECT_EQ(merged.Glyph('b')[0], 5) << "from the second font";
  EXPECT_EQ(merged.Glyph('c')[0], 0) << "in neither: blank";
}

TEST(ConsoleFontTest, AFontWithoutATableKeepsCodePageOrder) {
  std::string error;
  // With no table glyph n serves code n, so code DBh's first row reads DBh.
  std::optional<PsfFont> font = ParsePsf(Psf2(256, 8, {}, false), error);
  ASSERT_TRUE(font) << error;
  const std::vector<PsfFont> fonts{*font};
  EXPECT_EQ(PickCp437(fonts).Glyph(0xDB)[0], 0xDB);
}

TEST(ConsoleFontTest, MalformedFontsAreRefusedWithAReason) {
  std::vector<uint8_t> cut = Psf2(4, 8, {}, false);
  cut.resize(cut.size() - 1);
  std::vector<uint8_t> huge = Psf2(4, 8, {}, false);
  // Bytes 16 to 19 are the fifth header word; 7FFFFFFFh glyphs of 2 bytes each is expected to be
  // refused as malformed rather than as cut short.
  huge[16] = 0xFF, huge[17] = 0xFF, huge[18] = 0xFF, huge[19] = 0x7F;  // glyph count
  std::vector<uint8_t> psf1_cut = Psf1({});
  // 100 bytes are the 4-byte header and 96 of the 256 glyph bytes.
  psf1_cut.resize(100);
  const std::vector<std::pair<std::vector<uint8_t>, std::string>> cases{
      {{}, "not a PSF font"},
      {{'h', 'e', 'l', 'l', 'o'}, "not a PSF font"},
      {Psf2(4, 9, {}, false), "9 dots wide"},
      {cut, "cut short"},
      {huge, "malformed"},
      {psf1_cut, "cut short"},
      {std::vector<uint8_t>{0x72, 0xB5, 0x4A, 0x86, 0, 0}, "cut short"},
  };
  // Each case must fail, and its error must contain the case's words; the last case has the PSF2
  // magic and only two more bytes.
  for (const auto& [bytes, reason] : cases) {
    std::string error;
    EXPECT_FALSE(ParsePsf(bytes, error));
    EXPECT_NE(error.find(reason), std::string::npos) << error;
  }
  // A table that runs off the end stops where the bytes do.
  std::string error;
  // The table ends on E2h, the first byte of a three-byte UTF-8 character, and the parse still
  // succeeds.
  EXPECT_TRUE(ParsePsf(Psf2(4, 8, {0xFF, 'A', 0xE2}, true), error));
}

TEST(ConsoleFontTest, MissingFontsNameThePackageToInstall) {
  std::string error;
  EXPECT_FALSE(LoadConsoleFonts("/nonexistent-font-dir", error));
  EXPECT_NE(error.find("console-setup-linux"), std::string::npos) << error;
  // The error names the directory with a trailing slash, as the path the fonts were looked for
  // under.
  EXPECT_NE(error.find("/nonexistent-font-dir/"), std::string::npos) << error;
}

TEST(ConsoleFontTest, GzippedFontsLoadLikePlainOnes) {
  // The process id keeps runs that share the temporary directory apart.
  const std::string path = ::testing::TempDir() + "rore-font-" + std::to_string(getpid()) + ".psf.gz";
  const std::vector<uint8_t> bytes = Psf2(4, 8, {0xFF, 'A', 0xFF, 0xFF, 0xFF}, true);
  gzFile out = gzopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size()));
  gzclose(out);
  std::string error;
  std::optional<PsfFont> font = LoadPsf(path, error);
  std::remove(path.c_str());
  ASSERT_TRUE(font) << error;
  // The table maps 'A' to glyph 1, whose first row is 1.
  EXPECT_EQ((*font->GlyphOf('A'))[0], 1);
  // The file was removed above, so the same path now fails to open.
  EXPECT_FALSE(LoadPsf(path, error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// ---- keys ----

// SDL's scancodes are the HID usages the one key table is keyed by.
TEST(WindowKeysTest, KeysArriveAsA101KeyBiosGivesThem) {
  using pc::key::KeyState;
  struct Case {
    SDL_Scancode scancode;
    KeyState state;
    std::optional<pc::key::KeyCode> key;
  };
  // KeyState's fields go in the order shift, ctrl, alt, caps, num, so num_shift holds both Shift
  // and Num Lock.
  const KeyState plain{}, shift{true}, ctrl{false, true}, alt{false, false, true}, caps{false, false, false, true},
      num{false, false, false, false, true}, num_shift{true, false, false, false, true};
  // Each code has the scan code in the high byte and the character in the low byte: 1E61h is A's
  // scan code 1Eh with 'a'. Caps with Shift gives lowercase again, and nullopt means the key
  // yields no BIOS key.
  const Case cases[] = {
      {SDL_SCANCODE_A, plain, 0x1E61},       {SDL_SCANCODE_A, shift, 0x1E41},
      {SDL_SCANCODE_A, caps, 0x1E41},        {SDL_SCANCODE_A, KeyState{true, false, false, true}, 0x1E61},
      {SDL_SCANCODE_A, ctrl, 0x1E01},        {SDL_SCANCODE_A, alt, 0x1E00},
      {SDL_SCANCODE_1, alt, 0x7800},         {SDL_SCANCODE_1, ctrl, std::nullopt},
      {SDL_SCANCODE_2, ctrl, 0x0300},        {SDL_SCANCODE_1, caps, 0x0231},
      {SDL_SCANCODE_F1, plain, 0x3B00},      {SDL_SCANCODE_F10, alt, 0x7100},
      {SDL_SCANCODE_F11, plain, 0x8500},     {SDL_SCANCODE_F12, shift, 0x8800},
      {SDL_SCANCODE_F12, ctrl, 0x8A00},      {SDL_SCANCODE_F11, alt, 0x8B00},
      {SDL_SCANCODE_END, plain, 0x4FE0},     {SDL_SCANCODE_UP, ctrl, 0x8DE0},
      {SDL_SCANCODE_UP, alt, 0x9800},        {SDL_SCANCODE_INSERT, shift, 0x52E0},
      {SDL_SCANCODE_KP_1, plain, 0x4F00},    {SDL_SCANCODE_KP_1, num, 0x4F31},
      {SDL_SCANCODE_KP_1, num_shift, 0x4F00}, {SDL_SCANCODE_KP_8, ctrl, 0x8D00},
      {SDL_SCANCODE_KP_ENTER, plain, 0xE00D}, {SDL_SCANCODE_KP_DIVIDE, plain, 0xE02F},
      {SDL_SCANCODE_KP_MULTIPLY, alt, 0x3700}, {SDL_SCANCODE_RETURN, ctrl, 0x1C0A},
      {SDL_SCANCODE_RETURN, alt, 0x1C00},    {SDL_SCANCODE_TAB, shift, 0x0F00},
      {SDL_SCANCODE_TAB, alt, 0xA500},       {SDL_SCANCODE_ESCAPE, alt, 0x0100},
      {SDL_SCANCODE_BACKSPACE, ctrl, 0x0E7F}, {SDL_SCANCODE_SPACE, alt, 0x3920},
      {SDL_SCANCODE_GRAVE, shift, 0x297E},   {SDL_SCANCODE_LSHIFT, plain, std::nullopt},
      {SDL_SCANCODE_PRINTSCREEN, plain, std::nullopt},
  };
  for (const Case& c : cases) {
    // The scancode's number is passed as the HID usage.
    EXPECT_EQ(pc::key::KeyCodeAtUsage(static_cast<uint16_t>(c.scancode), c.state), c.key) << SDL_GetScancodeName(c.scancode) << " shift " << c.state.shift
                                                    << " ctrl " << c.state.ctrl << " alt " << c.state.alt;
  }
}

TEST(WindowKeysTest, ShiftFlagsKeepTheBitsTheyDoNotOwn) {
  using pc::key::KeyState;
  using pc::key::ShiftFlags;
  const uint8_t insert_bit = 0x80;
  // With no key held the low four shift bits (0Fh) clear, while the insert bit 80h stays.
  EXPECT_EQ(ShiftFlags(insert_bit | 0x0F, KeyState{}), insert_bit);
  // Shift sets only 02h, Ctrl 04h, Alt 08h, Caps Lock 40h, plus the Num Lock bit.
  EXPECT_EQ(ShiftFlags(0, KeyState{true, true, true, true, true}), 0x02 | 0x04 | 0x08 | 0x40 | pc::bda::kNumLockBit);
}

// ---- PNG ----

uint32_t Be32(const std::string& s, size_t at) {
  // PNG stores chunk lengths, sizes and CRCs big-endian.
  return uint32_t{static_cast<uint8_t>(s[at])} << 24 | uint32_t{static_cast<uint8_t>(s[at + 1])} << 16 |
         uint32_t{static_cast<uint8_t>(s[at + 2])} << 8 | static_cast<uint8_t>(s[at + 3]);
}

TEST(PngWriterTest, ThePictureReadsBackPixelForPixel) {
  Frame f;
  f.width = 3;
  f.height = 2;
  f.pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0x000000, 0xFFFFFF};
  const std::string path = ::testing::TempDir() + "rore-shot-" + std::to_string(getpid()) + ".png";
  std::string error;
  ASSERT_TRUE(WritePng(path, f, error)) << error;
  std::ifstream in(path, std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());

  ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
  // Walk the chunks: each CRC must match; IHDR gives the size, IDAT the pixels.
  std::string idat;
  size_t at = 8;
  std::vector<std::string> types;
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence 12 + length; the
  // walk stops once fewer than 12 bytes remain.
  while (at + 12 <= png.size()) {
    const uint32_t length = Be32(png, at);
    const std::string type = png.substr(at + 4, 4);
    types.push_back(type);
    // The CRC covers the type and the data but not the length.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), 4 + length);
    EXPECT_EQ(Be32(png, at + 8 + length), crc) << type;
    if (type == "IHDR") {
      EXPECT_EQ(Be32(png, at + 8), 3u);
      EXPECT_EQ(Be32(png, at + 12), 2u);
      EXPECT_EQ(png[at + 16], 8);  // bit depth
      EXPECT_EQ(png[at + 17], 2);  // RGB
    }
    if (type == "IDAT") idat += png.substr(at + 8, length);
    at += 12 + length;
  }
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  // Each scan line is one filter byte plus 3 bytes per pixel: 2 × (1 + 3 × 3) = 20 bytes.
  std::vector<uint8_t> raw(2 * (1 + 3 * 3));
  uLongf raw_size = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &raw_size, reinterpret_cast<const Bytef*>(idat.data()), idat.size()), Z_OK);
  // Both rows start with filter type 0, then each 0xRRGGBB pixel as R, G, B.
  const std::vector<uint8_t> want{0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0x12, 0x34, 0x56, 0, 0, 0, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(raw, want);

  // A file in a directory that does not exist cannot be written, and the error says so.
  EXPECT_FALSE(WritePng("/nonexistent-dir/shot.png", f, error));
  EXPECT_NE(error.find("cannot write"), std::string::npos);
}

}  // namespace
}  // namespace rore::host
