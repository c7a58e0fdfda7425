/*
 * Builds the PC's 256-glyph character sets from Linux console fonts. A file is read whole, through
 * zlib when RORE_FONT_GZIP is set and as plain bytes otherwise. ParsePsf checks its PSF1 or PSF2
 * header and collects its glyph bytes and Unicode table. PickCp437 then looks up, for each code
 * page 437 code, the character it shows in an ordered list of fonts of one height.
 * LoadConsoleFonts does this for the 8, 14 and 16 row lists and fails as a whole when any file is
 * missing or of the wrong height.
 */
#include "hosts/window/console_font.h"

// The web build has no zlib: its site ships the fonts unpacked.
#ifndef RORE_FONT_GZIP
#define RORE_FONT_GZIP 1
#endif
#if RORE_FONT_GZIP
#include <zlib.h>
#else
#include <fstream>
#include <iterator>
#endif

#include <unordered_map>

#include "pc/cp437.h"

namespace rore::host {
namespace {

constexpr uint8_t kPsf1Magic[] = {0x36, 0x04};
constexpr uint8_t kPsf1Mode512 = 0x01;    // 512 glyphs, else 256
constexpr uint8_t kPsf1ModeTable = 0x06;  // a Unicode table follows the glyphs
constexpr size_t kPsf1HeaderSize = 4;
constexpr uint16_t kPsf1Separator = 0xFFFF;  // ends one glyph's entries
constexpr uint16_t kPsf1Sequence = 0xFFFE;   // starts a combining sequence

constexpr uint8_t kPsf2Magic[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr size_t kPsf2HeaderSize = 32;
constexpr uint32_t kPsf2HasTable = 0x01;
constexpr uint8_t kPsf2Separator = 0xFF;
constexpr uint8_t kPsf2Sequence = 0xFE;

constexpr char32_t kReplacement = 0xFFFD;

// Many fonts name the code page's pointers by the triangles that replaced them.
char32_t NewerCodePoint(char32_t cp) {
  switch (cp) {
    case 0x25BA: return 0x25B6;
    case 0x25C4: return 0x25C0;
    default: return cp;
  }
}
constexpr int kGlyphWidth = 8;
// No console font comes near this; it bounds what a broken header can ask for.
constexpr uint32_t kMaxHeight = 64;
constexpr uint32_t kMaxGlyphs = 0x10000;
// Reading stops once more than this many bytes have come in, which bounds memory for a file of any
// size before its header is looked at.
constexpr size_t kMaxFileBytes = 8u << 20;

uint32_t Le32(std::span<const uint8_t> b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

// A font's glyphs and table as read, before they are copied into a PsfFont.
struct RawFont {
  uint32_t count = 0;
  uint32_t height = 0;
  std::span<const uint8_t> glyphs;
  std::unordered_map<char32_t, uint32_t> map;  // first glyph for a character wins
};

// One UTF-8 character of a PSF2 table at `at`; advances `at` (by one on a
// malformed byte, which is then skipped).
std::optional<char32_t> NextUtf8(std::span<const uint8_t> b, size_t& at) {
  const uint8_t lead = b[at++];
  if (lead < 0x80) return lead;
  // The lead byte gives the count of continuation bytes: for 0xC3 0xA9, more is 1, the lead keeps
  // its low five bits (3), and the loop makes (3 << 6) | 0x29, which is U+00E9.
  size_t more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  // A stray continuation byte (0x80 to 0xBF) or a lead of 0xF8 and above is malformed; only the
  // lead byte has been consumed.
  if (more == 0 || lead >= 0xF8) return std::nullopt;
  char32_t cp = lead & (0x3F >> more);
  for (; more > 0; --more) {
    if (at >= b.size() || (b[at] & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b[at++] & 0x3F);
  }
  return cp;
}

bool ParsePsf1(std::span<const uint8_t> b, RawFont& font, std::string& error) {
  const uint8_t mode = b[2];
  // PSF1 holds no glyph count or width: bit 0 of the mode picks 256 or 512 glyphs, and each glyph
  // is one byte per row, so 8 dots wide.
  font.count = (mode & kPsf1Mode512) ? 512 : 256;
  font.height = b[3];
  const size_t glyph_bytes = size_t{font.count} * font.height;
  if (font.height == 0 || b.size() < kPsf1HeaderSize + glyph_bytes) {
    error = "PSF1 font is cut short";
    return false;
  }
  font.glyphs = b.subspan(kPsf1HeaderSize, glyph_bytes);
  if ((mode & kPsf1ModeTable) == 0) return true;
  size_t at = kPsf1HeaderSize + glyph_bytes;
  bool in_sequence = false;
  // Glyph numbers follow the order of the separators; the walk ends after the last glyph's
  // separator or when fewer than two bytes remain, so a short table leaves later glyphs unmapped.
  for (uint32_t glyph = 0; glyph < font.count && at + 1 < b.size(); at += 2) {
    const uint16_t u = static_cast<uint16_t>(b[at] | b[at + 1] << 8);
    if (u == kPsf1Separator) {
      ++glyph;
      in_sequence = false;
    } else if (u == kPsf1Sequence) {
      in_sequence = true;
    } else if (!in_sequence) {
      // Values after a sequence marker belong to a combining sequence until the next separator and
      // are left unmapped; only a glyph's single characters enter the map.
      font.map.try_emplace(u, glyph);
    }
  }
  return true;
}

bool ParsePsf2(std::span<const uint8_t> b, RawFont& font, std::string& error) {
  if (b.size() < kPsf2HeaderSize) {
    error = "PSF2 header is cut short";
    return false;
  }
  // Header fields after the magic and version: header size at 8, flags at 12, glyph count at 16,
  // bytes per glyph at 20, height at 24, width at 28.
  const uint32_t header_size = Le32(b, 8);
  const uint32_t flags = Le32(b, 12);
  font.count = Le32(b, 16);
  const uint32_t bytes_per_glyph = Le32(b, 20);
  font.height = Le32(b, 24);
  const uint32_t width = Le32(b, 28);
  if (width != kGlyphWidth) {
    error = "PSF2 font is " + std::to_string(width) + " dots wide, not 8";
    return false;
  }
  // Only 8-dot glyphs of one byte a row are accepted, so bytes per glyph must equal the height; a
  // header size below 32 would put the glyphs over the header.
  if (font.height == 0 || font.height > kMaxHeight || bytes_per_glyph != font.height ||
      font.count == 0 || font.count > kMaxGlyphs || header_size < kPsf2HeaderSize) {
    error = "PSF2 header is malformed";
    return false;
  }
  const size_t glyph_bytes = size_t{font.count} * font.height;
  if (b.size() < header_size || b.size() - header_size < glyph_bytes) {
    error = "PSF2 font is cut short";
    return false;
  }
  font.glyphs = b.subspan(header_size, glyph_bytes);
  if ((flags & kPsf2HasTable) == 0) return true;
  size_t at = header_size + glyph_bytes;
  bool in_sequence = false;
  // Each pass consumes at least one byte, since NextUtf8 moves past the lead byte even when it
  // rejects it, so the walk always ends.
  for (uint32_t glyph = 0; glyph < font.count && at < b.size();) {
    if (b[at] == kPsf2Separator) {
      ++glyph;
      ++at;
      in_sequence = false;
    } else if (b[at] == kPsf2Sequence) {
      in_sequence = true;
      ++at;
    } else if (const std::optional<char32_t> cp = NextUtf8(b, at); cp && !in_sequence) {
      font.map.try_emplace(*cp, glyph);
    }
  }
  return true;
}

}  // namespace

std::optional<std::span<const uint8_t>> PsfFont::GlyphOf(char32_t cp) const {
  const auto it = table.find(cp);
  if (it == table.end()) return std::nullopt;
  // Glyph n starts n * height bytes in; the table only holds indexes below count, whose glyphs
  // ParsePsf copied in full.
  return std::span<const uint8_t>(glyphs).subspan(size_t{it->second} * static_cast<size_t>(height),
                                                  static_cast<size_t>(height));
}

std::optional<PsfFont> ParsePsf(std::span<const uint8_t> bytes, std::string& error) {
  RawFont raw;
  if (bytes.size() >= kPsf1HeaderSize && bytes[0] == kPsf1Magic[0] && bytes[1] == kPsf1Magic[1]) {
    if (!ParsePsf1(bytes, raw, error)) return std::nullopt;
  } else if (bytes.size() >= 4 && std::equal(std::begin(kPsf2Magic), std::end(kPsf2Magic), bytes.begin())) {
    if (!ParsePsf2(bytes, raw, error)) return std::nullopt;
  } else {
    error = "not a PSF font";
    return std::nullopt;
  }
  PsfFont font;
  font.height = static_cast<int>(raw.height);
  font.count = raw.count;
  font.glyphs.assign(raw.glyphs.begin(), raw.glyphs.end());
  font.table = std::move(raw.map);
  return font;
}

Cp437Font PickCp437(std::span<const PsfFont> fonts) {
  Cp437Font out;
  if (fonts.empty()) return out;
  // The first font sets the height; fonts of any other height are skipped by find, and an empty
  // list gives a font of height 0 with no rows.
  out.height = fonts.front().height;
  const size_t h = static_cast<size_t>(out.height);
  // Codes that no font covers keep these zero rows, which draw as blanks.
  out.rows.assign(256 * h, 0);
  const auto find = [&](char32_t cp) -> std::optional<std::span<const uint8_t>> {
    for (const PsfFont& font : fonts) {
      if (font.height != out.height) continue;
      if (auto glyph = font.GlyphOf(cp)) return glyph;
      // For each font in turn the character itself is tried before its newer triangle form, so an
      // earlier font's triangle wins over a later font's pointer.
      if (auto glyph = font.GlyphOf(NewerCodePoint(cp))) return glyph;
    }
    return std::nullopt;
  };
  for (size_t code = 0; code < 256; ++code) {
    std::optional<std::span<const uint8_t>> glyph;
    const PsfFont& first = fonts.front();
    // A first font without a table is taken in code page order alone: code n gets its glyph n, and
    // the other fonts are not consulted.
    if (first.table.empty()) {
      if (code < first.count) glyph = std::span<const uint8_t>(first.glyphs).subspan(code * h, h);
    } else {
      glyph = find(pc::kCp437[code]);
      if (!glyph) glyph = find(kReplacement);
    }
    if (glyph) std::copy(glyph->begin(), glyph->end(), out.rows.begin() + static_cast<ptrdiff_t>(code * h));
  }
  return out;
}

std::optional<PsfFont> LoadPsf(const std::string& path, std::string& error) {
  std::vector<uint8_t> bytes;
#if RORE_FONT_GZIP
  // gzopen reads plain files as they are, so one path serves .psf and .psf.gz.
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot open " + path;
    return std::nullopt;
  }
  std::array<uint8_t, 16384> chunk{};
  int got = 0;
  // The loop stops once the buffer passes the cap, so at most one chunk beyond it is read before
  // the size check below fails the load.
  while ((got = gzread(file, chunk.data(), chunk.size())) > 0 && bytes.size() <= kMaxFileBytes) {
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
  }
  // gzread's last return is negative on a decompression error and zero at the end of the data.
  const bool failed = got < 0;
  gzclose(file);
  if (failed) {
    error = "cannot read " + path + " (damaged gzip data)";
    return std::nullopt;
  }
#else
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot open " + path;
    return std::nullopt;
  }
  std::array<char, 16384> chunk{};
  while (bytes.size() <= kMaxFileBytes && file.read(chunk.data(), chunk.size()).gcount() > 0) {
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + file.gcount());
  }
#endif
  if (bytes.size() > kMaxFileBytes) {
    error = path + " is too large for a console font";
    return std::nullopt;
  }
  std::optional<PsfFont> font = ParsePsf(bytes, error);
  if (!font) error = path + ": " + error;
  return font;
}

const Cp437Font& FontSet::ForHeight(int height) const {
  // Heights 9 to 14 take the 14-row set and anything above 14 the 16-row one; 0 or less gets the
  // 8-row set.
  if (height <= 8) return font8;
  if (height <= 14) return font14;
  return font16;
}

std::optional<FontSet> LoadConsoleFonts(const std::string& dir, std::string& error) {
  // Fonts drawn after the VGA's character ROM, best first; a code the first
  // lacks comes from the next. The last of each height fills the few symbols
  // the VGA-style ones miss.
  struct Source {
    int height;
    std::vector<const char*> files;
  };
  const std::array<Source, 3> sources{{
      {8, {"Uni2-VGA8", "FullGreek-VGA8"}},
      {14, {"Uni2-VGA14", "FullGreek-VGA14", "FullGreek-Fixed14"}},
      {16, {"FullGreek-VGA16", "Uni2-VGA16", "FullGreek-Fixed16"}},
  }};
  FontSet set;
  for (const Source& source : sources) {
    std::vector<PsfFont> fonts;
    for (const char* name : source.files) {
      const std::string path = dir + "/" + name + (RORE_FONT_GZIP ? ".psf.gz" : ".psf");
      std::string why;
      std::optional<PsfFont> font = LoadPsf(path, why);
      if (!font) {
        error = "console font missing: " + why + " (install the " + kConsoleFontPackage + " package)";
        return std::nullopt;
      }
      if (font->height != source.height) {
        error = path + " has " + std::to_string(font->height) + "-row glyphs, not " +
                std::to_string(source.height);
        return std::nullopt;
      }
      fonts.push_back(std::move(*font));
    }
    Cp437Font picked = PickCp437(fonts);
    (source.height == 8 ? set.font8 : source.height == 14 ? set.font14 : set.font16) = std::move(picked);
  }
  return set;
}

}  // namespace rore::host
