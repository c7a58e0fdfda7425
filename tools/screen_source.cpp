/*
 * Converts SQZ screens to a line-based UTF-8 text source and back. Reader walks the text one line
 * at a time in four modes (header keys, legend, text layer, attribute layer) and throws Failure
 * with a line and column at the first error; ParseScreenSource catches it and returns the error
 * with no screens. Header keys are only collected until the first "text:" line. There Header
 * checks them all at once and sizes the cell array that the two layers then fill: characters
 * first, then attributes through the legend. WriteScreenSource writes the same format, and
 * EncodeSourceScreen packs a parsed screen into a type-3 or type-4 body.
 */
#include "tools/screen_source.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>

#include "hosts/printable.h"
#include "pc/cp437.h"
#include "screens/sqz_encoder.h"

namespace rore::tools {
namespace {

using screens::Cell;
using screens::SqzHeader;

// 00h and FFh are written as these visible symbols rather than as their code page 437 entries, and
// GlyphTable reads them back.
constexpr char32_t kNulGlyph = U'\u2400';  // ␀ for 00h
constexpr char32_t kFfGlyph = U'\u2423';   // ␣ for FFh
constexpr char32_t kNoBreakSpace = U'\u00A0';  // also read as FFh, as code page tables map it
constexpr uint8_t kScreenCols = 80;
// Rows past 66 are refused whatever the row mode.
constexpr uint8_t kTallestRows = 66;
constexpr size_t kMaxNameSize = 8;

char32_t GlyphOf(uint8_t code) {
  return code == 0x00 ? kNulGlyph : code == 0xFF ? kFfGlyph : pc::kCp437[code];
}

std::string Utf8(char32_t cp) {
  std::string s;
  pc::AppendUtf8(s, cp);
  return s;
}

// The glyphs of all 256 codes as UTF-8, and the way back.
struct GlyphTable {
  std::array<std::string, 256> utf8;
  std::map<char32_t, uint8_t> codes;
  // emplace never replaces an entry, so the no-break space is added last and reads as FFh only if
  // no code's glyph is already U+00A0.
  GlyphTable() {
    for (int code = 0; code < 256; ++code) {
      const char32_t cp = GlyphOf(static_cast<uint8_t>(code));
      utf8[static_cast<size_t>(code)] = Utf8(cp);
      codes.emplace(cp, static_cast<uint8_t>(code));
    }
    codes.emplace(kNoBreakSpace, 0xFF);
  }
};

const GlyphTable& Glyphs() {
  static const GlyphTable table;
  return table;
}

// A line decoded from UTF-8; `bad` is the character index of the first
// invalid sequence, if any.
struct DecodedLine {
  std::u32string chars;
  std::optional<size_t> bad;
};

// Works out each sequence's length from its lead byte. It rejects truncated sequences, bad
// continuation bytes, overlong forms (C0 80 gives 0, below the 80h a two-byte form needs), values
// past 10FFFFh and surrogates. On any of these it stops and returns the characters decoded so far;
// their count is the bad character's zero-based column.
DecodedLine DecodeUtf8(std::string_view s) {
  DecodedLine d;
  for (size_t i = 0; i < s.size();) {
    const uint8_t b = static_cast<uint8_t>(s[i]);
    const size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3
                                  : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      d.bad = d.chars.size();
      return d;
    }
    char32_t cp = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
    for (size_t k = 1; k < len; ++k) {
      const uint8_t c = static_cast<uint8_t>(s[i + k]);
      if ((c & 0xC0) != 0x80) {
        d.bad = d.chars.size();
        return d;
      }
      cp = cp << 6 | (c & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      d.bad = d.chars.size();
      return d;
    }
    d.chars += cp;
    i += len;
  }
  return d;
}

// Uppercase hex padded to four digits, plus the glyph when printable: 41h gives U+0041 'A', and
// 0Ah gives U+000A.
std::string Describe(char32_t cp) {
  char hex[16];
  const auto end = std::to_chars(hex, hex + sizeof hex, static_cast<uint32_t>(cp), 16).ptr;
  std::string code(hex, end);
  for (char& c : code) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 32 : c);
  code.insert(0, code.size() < 4 ? 4 - code.size() : 0, '0');
  const std::string shown = cp >= 0x20 && cp != 0x7F ? " '" + Utf8(cp) + "'" : "";
  return "U+" + code + shown;
}

// Legend keys the writer hands out, in order: letters, digits, punctuation,
// then Latin letters beyond ASCII, enough for all 256 attributes.
const std::u32string& LegendKeys() {
  // 62 letters and digits plus 26 punctuation marks, then U+00C0 to U+017F less × and ÷, which
  // adds 190 more for 278 keys in all. Space, '#' and '|' are left out, as the legend parser
  // rejects them.
  static const std::u32string keys = [] {
    std::u32string k;
    for (char c : std::string_view("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                   "!$%&()*+,-./:;<=>?@[]^_{}~")) {
      k += static_cast<char32_t>(c);
    }
    for (char32_t cp = 0xC0; cp < 0x180; ++cp) {
      if (cp != 0xD7 && cp != 0xF7) k += cp;
    }
    return k;
  }();
  return keys;
}

constexpr std::array<const char*, 16> kColourNames = {
    "black",     "blue",       "green",       "cyan",       "red",       "magenta",
    "brown",     "light grey", "dark grey",   "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",   "white"};

// The low nibble is the foreground and bits 4 to 6 the background; bit 7 either brightens the
// background or blinks. CEh gives "yellow on light red" with bright backgrounds, and "yellow on
// red, blinking" otherwise.
std::string AttrWords(uint8_t attr, bool bright_backgrounds) {
  const int bg = (attr >> 4) & 0x07;
  const bool bit7 = (attr & 0x80) != 0;
  std::string s = std::string(kColourNames[attr & 0x0F]) + " on " +
                  kColourNames[static_cast<size_t>(bit7 && bright_backgrounds ? bg | 8 : bg)];
  if (bit7 && !bright_backgrounds) s += ", blinking";
  return s;
}

std::string Hex2(uint8_t v) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[v >> 4], kDigits[v & 0x0F]};
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The whole string must parse as a decimal int within lo..hi, so trailing text or blanks fail.
std::optional<int> Number(std::string_view s, int lo, int hi) {
  int v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return std::nullopt;
  return v;
}

// Exactly two hex digits in either case; a single digit or a 0x prefix fails.
std::optional<uint8_t> HexByte(std::string_view s) {
  unsigned v = 0;
  if (s.size() != 2) return std::nullopt;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + 2, v, 16);
  if (ec != std::errc() || end != s.data() + 2) return std::nullopt;
  return static_cast<uint8_t>(v);
}

struct Range {
  int first = 0, last = 0;
};

// Splits at the first dash, so "3-12" gives 3 and 12, each within 0 to 255; the order and the
// bounds against the screen are left to the callers.
std::optional<Range> ParseRange(std::string_view s) {
  const size_t dash = s.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto a = Number(s.substr(0, dash), 0, 255);
  const auto b = Number(s.substr(dash + 1), 0, 255);
  if (!a || !b) return std::nullopt;
  return Range{*a, *b};
}

struct KindName {
  std::string_view name;
  uint8_t kind;
};
constexpr KindName kKinds[] = {
    {"window", screens::kind::kWindow},   {"full-24", screens::kind::kFull24},
    {"full-25", screens::kind::kFull25},  {"full-43", screens::kind::kFull43},
    {"full-50", screens::kind::kFull50},  {"full-66", screens::kind::kFull66},
};

// The keys of a screen's header, in the order the writer puts them.
constexpr std::string_view kHeaderKeys[] = {
    "type", "kind", "rows", "columns", "row-mode", "border", "backgrounds",
    "menu", "menu-attribute", "menu-rows", "menu-columns"};

struct Failure {
  SourceError error;
};

// Every parse error goes through here, and the throw unwinds the Reader up to ParseScreenSource.
[[noreturn]] void Fail(size_t line, size_t column, std::string message) {
  throw Failure{{line, column, std::move(message)}};
}

// Reads a source line by line: header keys, the legend, then the two layers.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // After Run: the line each screen starts on.
  const std::vector<size_t>& Starts() const { return starts_; }

  std::vector<SourceScreen> Run() {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);  // a byte order mark
    size_t line_no = 0;
    while (!text_.empty() || line_no == 0) {
      const size_t nl = text_.find('\n');
      std::string_view line = text_.substr(0, nl);
      text_.remove_prefix(nl == std::string_view::npos ? text_.size() : nl + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++line_no;
      Line(line_no, line);
      if (text_.empty()) break;
    }
    Finish(line_no + 1);
    if (screens_.empty()) Fail(1, 1, "no screen in the file (a screen starts with \"screen: NAME\")");
    return std::move(screens_);
  }

 private:
  enum class Mode { kHeader, kLegend, kText, kAttributes };
  struct Where {
    size_t line = 0, column = 0;
    std::string_view value;
  };

  void Line(size_t no, std::string_view line) {
    line_ = no;
    // Inside a layer every line goes untrimmed to LayerRow, so a blank line or a comment there is
    // an error. Elsewhere, a legend line that does not look like an entry falls through to key
    // parsing, which is how "text:" ends the legend.
    if (mode_ == Mode::kText || mode_ == Mode::kAttributes) {
      LayerRow(no, line);
      return;
    }
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() == '#') return;
    if (mode_ == Mode::kLegend && LegendEntry(no, line)) return;
    if (t.front() == '|') Fail(no, 1, "a layer row outside \"text:\" and \"attributes:\"");
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      Fail(no, 1, "expected \"key: value\"");
    }
    const std::string_view key = Trim(line.substr(0, colon));
    const std::string_view value = Trim(line.substr(colon + 1));
    // The value's column counts characters, not bytes; an empty value points just past the end of
    // the line.
    const size_t value_col = ColumnOf(line, value.empty() ? line.size() : value.data() - line.data());
    Key(no, key, value, value_col);
  }

  static size_t ColumnOf(std::string_view line, size_t byte) {
    const DecodedLine d = DecodeUtf8(line.substr(0, byte));
    return d.chars.size() + 1;
  }

  // "screen" closes the open screen before opening the next. Header keys must come after a screen
  // line and before the legend and the layers, and each may appear once.
  void Key(size_t no, std::string_view key, std::string_view value, size_t col) {
    if (key == "screen") {
      Finish(no);
      Start(no, value, col);
      return;
    }
    if (!open_) Fail(no, 1, "\"" + host::Printable(key) + "\" before the first \"screen: NAME\"");
    if (key == "legend" || key == "text" || key == "attributes") {
      if (!value.empty()) Fail(no, col, "\"" + host::Printable(key) + ":\" takes no value");
      Section(no, key);
      return;
    }
    if (mode_ == Mode::kLegend) {
      Fail(no, 1, "a legend entry is a character and an attribute in two hex digits");
    }
    if (mode_ != Mode::kHeader || layers_started_) {
      Fail(no, 1, "header values come before the legend and the layers");
    }
    bool known = false;
    for (std::string_view k : kHeaderKeys) known |= k == key;
    if (!known) Fail(no, 1, "unknown key \"" + host::Printable(key) + "\"");
    if (keys_.count(std::string(key))) Fail(no, 1, "\"" + host::Printable(key) + "\" given twice");
    keys_[std::string(key)] = Where{no, col, value};
  }

  // Names are upper-cased before the duplicate check, so "main" and "MAIN" clash; all per-screen
  // state is reset here.
  void Start(size_t no, std::string_view value, size_t col) {
    if (value.empty() || value.size() > kMaxNameSize) {
      Fail(no, col, "a screen name has 1 to 8 characters");
    }
    std::string name;
    for (char c : value) {
      if (c <= ' ' || c > '~') Fail(no, col, "a screen name is printable ASCII without blanks");
      name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    for (const SourceScreen& s : screens_) {
      if (s.name == name) Fail(no, col, "screen " + name + " appears twice");
    }
    screen_ = SourceScreen{};
    screen_.name = name;
    start_line_ = no;
    keys_.clear();
    legend_.clear();
    open_ = true;
    layers_started_ = false;
    mode_ = Mode::kHeader;
    have_text_ = have_attrs_ = false;
  }

  // Reports how many rows the current layer got against the screen's height.
  [[noreturn]] void MissingRows(size_t no) const {
    Fail(no, 1, std::string("the ") + (mode_ == Mode::kText ? "text" : "attribute") + " layer has " +
                    std::to_string(row_) + " rows, the screen " + std::to_string(screen_.height));
  }

  // Does nothing when no screen is open; otherwise a layer still in progress or a missing layer
  // fails the screen.
  void Finish(size_t no) {
    if (!open_) return;
    if (mode_ == Mode::kText || mode_ == Mode::kAttributes) MissingRows(no);
    if (!have_text_ || !have_attrs_) {
      Fail(no, 1, "screen " + screen_.name + " ends without its " +
                      (have_text_ ? "\"attributes:\"" : "\"text:\"") + " layer");
    }
    screens_.push_back(std::move(screen_));
    starts_.push_back(start_line_);
    open_ = false;
  }

  // The first "text:" runs Header, which checks the header keys and sizes the cells the layers
  // fill. "attributes:" needs a finished text layer and a non-empty legend.
  void Section(size_t no, std::string_view key) {
    if (key == "legend") {
      if (have_attrs_ || mode_ == Mode::kLegend || !legend_.empty()) {
        Fail(no, 1, "one \"legend:\" a screen, before its attribute layer");
      }
      mode_ = Mode::kLegend;
      return;
    }
    if (key == "text") {
      if (have_text_) Fail(no, 1, "\"text:\" given twice");
      if (!layers_started_) Header();
      layers_started_ = true;
      mode_ = Mode::kText;
      row_ = 0;
      return;
    }
    if (have_attrs_) Fail(no, 1, "\"attributes:\" given twice");
    if (!have_text_) Fail(no, 1, "\"attributes:\" before \"text:\"");
    if (legend_.empty()) Fail(no, 1, "\"attributes:\" without a \"legend:\" of attributes");
    mode_ = Mode::kAttributes;
    row_ = 0;
  }

  // A legend line: one character, blanks, two hex digits, and optionally a
  // description. False when the line is not of that shape.
  bool LegendEntry(size_t no, std::string_view line) {
    const DecodedLine d = DecodeUtf8(line);
    if (d.bad) Fail(no, *d.bad + 1, "not UTF-8");
    size_t i = 0;
    while (i < d.chars.size() && (d.chars[i] == ' ' || d.chars[i] == '\t')) ++i;
    const size_t key_at = i;
    if (key_at + 1 >= d.chars.size() || (d.chars[key_at + 1] != ' ' && d.chars[key_at + 1] != '\t')) {
      return false;
    }
    const char32_t key = d.chars[key_at];
    i = key_at + 1;
    while (i < d.chars.size() && (d.chars[i] == ' ' || d.chars[i] == '\t')) ++i;
    std::string hex;
    // Non-ASCII characters in the digit positions become '?', so HexByte rejects them; for
    // example, "a 1F  white on blue" gives the letter a and 1Fh.
    for (size_t k = i; k < d.chars.size() && k < i + 2; ++k) {
      hex += d.chars[k] < 0x80 ? static_cast<char>(d.chars[k]) : '?';
    }
    const bool ends = i + 2 == d.chars.size() || (i + 2 < d.chars.size() &&
                                                  (d.chars[i + 2] == ' ' || d.chars[i + 2] == '\t'));
    const std::optional<uint8_t> attr = HexByte(hex);
    if (!attr || !ends) Fail(no, i + 1, "a legend entry is a character and an attribute in two hex digits");
    // '#' cannot be a legend letter because a line starting with it is skipped as a comment before
    // it gets here; space, control characters and DEL are refused too.
    if (key < 0x21 || key == 0x7F || key == '|' || key == '#' || (key >= 0x80 && key < 0xA0)) {
      Fail(no, key_at + 1, "legend letter " + Describe(key) + " cannot stand in a layer");
    }
    if (legend_.count(key)) Fail(no, key_at + 1, "legend letter " + Describe(key) + " given twice");
    legend_[key] = *attr;
    return true;
  }

  // One row of the text or attribute layer: |cells|.
  void LayerRow(size_t no, std::string_view line) {
    const bool text = mode_ == Mode::kText;
    const DecodedLine d = DecodeUtf8(line);
    if (d.bad) Fail(no, *d.bad + 1, "not UTF-8");
    const std::u32string& c = d.chars;
    // A line without a leading '|' means the layer ended short.
    if (c.empty() || c.front() != '|') {
      MissingRows(no);
    }
    const size_t width = screen_.width;
    if (c.size() < 2 || c.back() != '|') Fail(no, c.size() + 1, "the row has no closing '|'");
    const size_t cells = c.size() - 2;
    // Cells sit between the bars, with cell k at column k + 2, so a short row's error points at
    // its closing bar.
    if (cells < width) {
      Fail(no, cells + 2, "short row: " + std::to_string(cells) + " cells, the screen is " +
                              std::to_string(width) + " wide");
    }
    if (cells > width) {
      Fail(no, width + 2, "long row: " + std::to_string(cells) + " cells, the screen is " +
                              std::to_string(width) + " wide");
    }
    for (size_t k = 0; k < width; ++k) {
      const char32_t cp = c[k + 1];
      Cell& cell = screen_.cells[row_ * width + k];
      // The text layer sets a cell's character and keeps its attribute; the attribute layer does
      // the reverse, through the legend.
      if (text) {
        const auto found = Glyphs().codes.find(cp);
        if (found == Glyphs().codes.end()) {
          Fail(no, k + 2, Describe(cp) + " is not a code page 437 character");
        }
        cell = screens::MakeCell(found->second, screens::CellAttr(cell));
      } else {
        const auto found = legend_.find(cp);
        if (found == legend_.end()) Fail(no, k + 2, "unknown legend letter " + Describe(cp));
        cell = screens::MakeCell(screens::CellChar(cell), found->second);
      }
    }
    // After the screen's last row the layer is marked done and the reader returns to key parsing.
    if (++row_ == screen_.height) {
      (text ? have_text_ : have_attrs_) = true;
      mode_ = Mode::kHeader;
    }
  }

  const Where* Find(std::string_view key) const {
    const auto it = keys_.find(std::string(key));
    return it == keys_.end() ? nullptr : &it->second;
  }

  // A missing key has no line of its own, so the error names the current line.
  const Where& Need(std::string_view key) const {
    const Where* w = Find(key);
    if (!w) Fail(line_, 1, "screen " + screen_.name + " gives no \"" + std::string(key) + ":\"");
    return *w;
  }

  // The header values, checked, once the text layer starts.
  void Header() {
    SqzHeader& h = screen_.header;
    const Where& type = Need("type");
    const std::optional<int> t = Number(type.value, 3, 4);
    if (!t) Fail(type.line, type.column, "the type is 3 or 4");
    h.type = static_cast<uint8_t>(*t);

    if (const Where* w = Find("row-mode")) {
      const std::optional<int> v = Number(w->value, 0, 255);
      if (!v) Fail(w->line, w->column, "the row mode is a number of rows: 25, 43, 50, 60 or 66");
      h.row_code = static_cast<uint8_t>(*v);
    }
    if (h.type == screens::kSqzType3 && h.row_code != screens::kRowCode25) {
      Fail(Find("row-mode")->line, Find("row-mode")->column, "a type-3 screen is made for 25 rows");
    }
    const Where& rows = Need("rows");
    const Where& cols = Need("columns");
    const std::optional<Range> r = ParseRange(rows.value);
    const std::optional<Range> c = ParseRange(cols.value);
    if (!r) Fail(rows.line, rows.column, "rows are FIRST-LAST");
    if (!c) Fail(cols.line, cols.column, "columns are FIRST-LAST");
    h.y1 = static_cast<uint8_t>(r->first);
    h.y2 = static_cast<uint8_t>(r->last);
    h.x1 = static_cast<uint8_t>(c->first);
    h.x2 = static_cast<uint8_t>(c->last);

    const Where* kind = Find("kind");
    if (h.type == screens::kSqzType4) {
      if (!kind) Need("kind");
      bool known = false;
      for (const KindName& k : kKinds) {
        if (k.name == kind->value) {
          h.kind = k.kind;
          known = true;
        }
      }
      if (!known) Fail(kind->line, kind->column, "the kind is window, full-24, full-25, full-43, full-50 or full-66");
    } else {
      if (kind) Fail(kind->line, 1, "a type-3 screen takes its kind from its rectangle; give no \"kind:\"");
      // Type 3 takes its kind from its cell count: 80 × 24 = 1920 cells is full-24, 2000 is
      // full-25, and any other count is a window.
      const uint16_t cells = h.CellCount16();
      h.kind = cells == 80 * 24 ? screens::kind::kFull24
               : cells == 80 * 25 ? screens::kind::kFull25
                                  : screens::kind::kWindow;
    }
    // The rows a screen may reach: its row mode's, or the rows its kind fills.
    const std::optional<uint16_t> kind_cells = screens::KindCellCount(h.kind);
    // The highest row is the row mode's, raised to the rows the kind fills. Full-24 gets one more
    // because its rows start at row 2, the top MenuRectangle uses for it.
    int last_row = screens::NormalRowCode(h.row_code);
    if (kind_cells) last_row = std::max(last_row, *kind_cells / kScreenCols + (h.kind == screens::kind::kFull24 ? 1 : 0));
    if (r->first < 1 || r->first > r->last || r->last > std::min<int>(last_row, kTallestRows)) {
      Fail(rows.line, rows.column, "rows " + host::Printable(rows.value) + " are off the screen (rows 1 to " +
                                       std::to_string(last_row) + " in row mode " +
                                       std::to_string(h.row_code) + ")");
    }
    if (c->first < 1 || c->first > c->last || c->last > kScreenCols) {
      Fail(cols.line, cols.column, "columns " + host::Printable(cols.value) + " are off the screen (columns 1 to 80)");
    }
    const LayerSize size = *LayersOf(h);

    if (const Where* w = Find("border")) {
      const std::optional<int> v = Number(w->value, 0, 15);
      if (!v) Fail(w->line, w->column, "the border colour is 0 to 15");
      h.border = static_cast<uint8_t>(*v);
    }
    if (const Where* w = Find("backgrounds")) {
      if (w->value == "blink") {
        h.blink_mode = screens::kModeBlink;
      } else if (w->value == "bright") {
        h.blink_mode = screens::kModeBrightBackgrounds;
      } else if (const std::optional<int> v = Number(w->value, 0, 255); v && h.type == screens::kSqzType3) {
        h.blink_mode = static_cast<uint8_t>(*v);
      } else {
        Fail(w->line, w->column, h.type == screens::kSqzType3
                                     ? "backgrounds are blink, bright or a mode value 0 to 255"
                                     : "backgrounds are blink or bright");
      }
    }
    if (const Where* w = Find("menu")) {
      if (w->value != "on" && w->value != "off") Fail(w->line, w->column, "the menu is on or off");
      h.menu_flag = w->value == "on";
    }
    if (const Where* w = Find("menu-attribute")) {
      const std::optional<uint8_t> v = HexByte(w->value);
      if (!v) Fail(w->line, w->column, "the menu attribute is two hex digits");
      h.menu_attr = *v;
    }
    // Runs after "menu" is read, because the rectangle's rules depend on the menu flag.
    MenuRectangle(size);

    screen_.width = size.width;
    screen_.height = size.height;
    // Every cell starts as a space on attribute 07h until the layers overwrite it.
    screen_.cells.assign(size_t{size.width} * size.height, screens::MakeCell(' ', 0x07));
  }

  // Menu rows and menu columns come together or not at all; "menu: on" requires them, and type 3
  // keeps them only with the menu on. They must lie within the screen's own cells: a full-24
  // screen's rows run from 2 to 2 + height − 1.
  void MenuRectangle(const LayerSize& size) {
    SqzHeader& h = screen_.header;
    const Where* mr = Find("menu-rows");
    const Where* mc = Find("menu-columns");
    if (!mr && !mc) {
      if (h.menu_flag) Need("menu-rows");
      return;
    }
    if (!mr || !mc) Need(mr ? "menu-columns" : "menu-rows");
    if (h.type == screens::kSqzType3 && !h.menu_flag) {
      Fail(mr->line, 1, "a type-3 screen keeps a menu rectangle only with \"menu: on\"");
    }
    const std::optional<Range> r = ParseRange(mr->value);
    const std::optional<Range> c = ParseRange(mc->value);
    if (!r) Fail(mr->line, mr->column, "menu rows are FIRST-LAST");
    if (!c) Fail(mc->line, mc->column, "menu columns are FIRST-LAST");
    // The screen's own cells: its rectangle, or the rows its kind fills.
    const int top = h.IsWindow() ? h.y1 : h.kind == screens::kind::kFull24 ? 2 : 1;
    const int bottom = h.IsWindow() ? h.y2 : top + size.height - 1;
    const int left = h.IsWindow() ? h.x1 : 1;
    const int right = h.IsWindow() ? h.x2 : kScreenCols;
    if (r->first > r->last || r->first < top || r->last > bottom) {
      Fail(mr->line, mr->column, "menu rows " + host::Printable(mr->value) + " lie outside the screen's rows " +
                                     std::to_string(top) + "-" + std::to_string(bottom));
    }
    if (c->first > c->last || c->first < left || c->last > right) {
      Fail(mc->line, mc->column, "menu columns " + host::Printable(mc->value) +
                                     " lie outside the screen's columns " + std::to_string(left) + "-" +
                                     std::to_string(right));
    }
    h.menu_y1 = static_cast<uint8_t>(r->first);
    h.menu_y2 = static_cast<uint8_t>(r->last);
    h.menu_x1 = static_cast<uint8_t>(c->first);
    h.menu_x2 = static_cast<uint8_t>(c->last);
  }

  std::string_view text_;
  std::vector<SourceScreen> screens_;
  std::vector<size_t> starts_;  // the line of each screen's "screen:"
  size_t start_line_ = 0;
  SourceScreen screen_;
  std::map<std::string, Where> keys_;
  std::map<char32_t, uint8_t> legend_;
  Mode mode_ = Mode::kHeader;
  bool open_ = false, layers_started_ = false, have_text_ = false, have_attrs_ = false;
  size_t row_ = 0;
  size_t line_ = 0;
};

}  // namespace

// A window's layers match its rectangle, so columns 3 to 50 and rows 4 to 20 give 48 × 17. A full
// screen is 80 wide and its cell count / 80 tall. Returns nothing for an inverted rectangle or an
// unknown kind.
std::optional<LayerSize> LayersOf(const SqzHeader& h) {
  if (h.IsWindow()) {
    if (h.x2 < h.x1 || h.y2 < h.y1) return std::nullopt;
    return LayerSize{static_cast<uint16_t>(h.x2 - h.x1 + 1), static_cast<uint16_t>(h.y2 - h.y1 + 1)};
  }
  const std::optional<uint16_t> cells = screens::KindCellCount(h.kind);
  if (!cells) return std::nullopt;
  return LayerSize{kScreenCols, static_cast<uint16_t>(*cells / kScreenCols)};
}

SourceParse ParseScreenSource(std::string_view text) {
  SourceParse p;
  try {
    Reader reader(text);
    p.screens = reader.Run();
    p.lines = reader.Starts();
  } catch (const Failure& f) {
    // On failure the partial screens are dropped and lines is not set, so callers get either every
    // screen or an error.
    p.screens.clear();
    p.error = f.error;
  }
  return p;
}

std::string_view TextGlyph(uint8_t code) { return Glyphs().utf8[code]; }

std::string WriteScreenSource(const SourceScreen& s) {
  const SqzHeader& h = s.header;
  std::string out = "screen: " + s.name + "\n";
  // Keys come out in kHeaderKeys order. Kind and row mode are written only for type 4, since the
  // reader derives a type-3 kind and holds type 3 to 25 rows. The menu rectangle is written only
  // when any of its values is non-zero.
  out += "type: " + std::to_string(h.type) + "\n";
  if (h.type == screens::kSqzType4) {
    for (const KindName& k : kKinds) {
      if (k.kind == h.kind) out += "kind: " + std::string(k.name) + "\n";
    }
  }
  out += "rows: " + std::to_string(h.y1) + "-" + std::to_string(h.y2) + "\n";
  out += "columns: " + std::to_string(h.x1) + "-" + std::to_string(h.x2) + "\n";
  if (h.type == screens::kSqzType4) out += "row-mode: " + std::to_string(h.row_code) + "\n";
  out += "border: " + std::to_string(h.border) + "\n";
  // Known blink modes are written by name, any other by number.
  out += "backgrounds: " + (h.blink_mode == screens::kModeBlink              ? std::string("blink")
                            : h.blink_mode == screens::kModeBrightBackgrounds ? std::string("bright")
                                                                              : std::to_string(h.blink_mode)) +
         "\n";
  out += std::string("menu: ") + (h.menu_flag ? "on" : "off") + "\n";
  out += "menu-attribute: " + Hex2(h.menu_attr) + "\n";
  if (h.menu_y1 || h.menu_x1 || h.menu_y2 || h.menu_x2) {
    out += "menu-rows: " + std::to_string(h.menu_y1) + "-" + std::to_string(h.menu_y2) + "\n";
    out += "menu-columns: " + std::to_string(h.menu_x1) + "-" + std::to_string(h.menu_x2) + "\n";
  }

  // Legend letters in the order the attributes first appear.
  std::array<int, 256> key_of;
  // Maps each attribute to an index into LegendKeys, −1 until the attribute first appears. Cells
  // with 1Fh, 1Fh, 70h give 1Fh the key a and 70h the key b. There are at most 256 attributes,
  // within the 278 keys.
  key_of.fill(-1);
  std::string legend;
  int next = 0;
  // Bright backgrounds change only the words after each legend entry.
  const bool bright = h.blink_mode == screens::kModeBrightBackgrounds;
  for (Cell c : s.cells) {
    const uint8_t attr = screens::CellAttr(c);
    if (key_of[attr] >= 0) continue;
    key_of[attr] = next;
    legend += "  " + Utf8(LegendKeys()[static_cast<size_t>(next)]) + " " + Hex2(attr) + "  " +
              AttrWords(attr, bright) + "\n";
    ++next;
  }
  out += "legend:\n" + legend + "text:\n";
  for (size_t row = 0; row < s.height; ++row) {
    out += '|';
    for (size_t col = 0; col < s.width; ++col) out += TextGlyph(screens::CellChar(s.cells[row * s.width + col]));
    out += "|\n";
  }
  out += "attributes:\n";
  for (size_t row = 0; row < s.height; ++row) {
    out += '|';
    for (size_t col = 0; col < s.width; ++col) {
      // Every attribute here was given a key in the legend loop, so the index is never −1.
      out += Utf8(LegendKeys()[static_cast<size_t>(key_of[screens::CellAttr(s.cells[row * s.width + col])])]);
    }
    out += "|\n";
  }
  return out;
}

std::vector<uint8_t> EncodeSourceScreen(const SourceScreen& s) {
  // Windows are encoded with their row width so that no code crosses a row's end. Full screens
  // pass 0, and CheckScreen decodes those as one row of all their cells.
  const size_t row_width = s.header.IsWindow() ? s.width : 0;
  const std::vector<uint8_t> stream = screens::EncodeSqz(s.cells, row_width);
  return s.header.type == screens::kSqzType3 ? screens::MakeType3Screen(s.header, stream)
                                             : screens::MakeType4Screen(s.header, stream);
}

}  // namespace rore::tools
