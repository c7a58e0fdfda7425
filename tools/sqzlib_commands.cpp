/*
 * Runs the sqzlib command line: RunSqzlib picks a handler by the command word, and each handler
 * checks its argument count, then writes its result to out or a file and its messages to err,
 * returning an exit code. Screens come from a library file read as it is, from .scr sources packed
 * on the fly, or from the built-in sources: ReadFile and LoadLibrary load the bytes,
 * ReadValidLibrary checks the directory and every screen, and FindScreen picks one by the
 * program's own key. Packing goes ParseFile, EncodeSourceScreen, PackLibrary and then
 * WriteFileAtomically. Any exception a handler lets out becomes a message and a failure exit.
 */
#include "tools/sqzlib_commands.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "hosts/printable.h"
#include "pc/charset.h"
#include "pc/cp437.h"
#include "screens/lib_format.h"
#include "screens/screen_library.h"
#include "tools/builtin_sources.h"
#include "tools/screen_source.h"
#include "tools/text_dump.h"

#ifndef RORE_VERSION
// The version --version prints when the build does not define one.
#define RORE_VERSION "unknown"
#endif

namespace rore::tools {
namespace {

using screens::SqzHeader;

// Printed after every command line that is not understood, and together with kHelp for -h or
// --help.
constexpr std::string_view kUsage =
    "usage: sqzlib list [FILE]                  the header and directory of a screen library\n"
    "       sqzlib show NAME [FILE]             draw one of its screens in the terminal\n"
    "       sqzlib build OUT.sl [SRC...]        build a library from screen sources\n"
    "       sqzlib extract NAME [FILE]          write a screen as screen source\n"
    "       sqzlib import DUMP.bin NAME [--rows A-B --columns C-D]\n"
    "                                           write a text-mode dump as screen source\n"
    "       sqzlib export NAME OUT.bin [FILE]   write a screen as a text-mode dump\n"
    "       sqzlib cpp OUT.cpp FUNCTION [SRC...]\n"
    "                                           build a library as a C++ source defining\n"
    "                                           std::span<const uint8_t> FUNCTION()\n"
    "       sqzlib -h | --help | --version\n"
    "FILE is a screen library, or a screen source when its name ends in .scr; without\n"
    "FILE or SRC, the library built into rorerovi is used.\n";

constexpr std::string_view kHelp =
    "\n"
    "NAME is looked up as rorerovi looks up its screens: its first eight characters\n"
    "in upper case (code page 437, accented letters too), so \"cfgmain\" finds\n"
    "CFGMAIN. show draws in the screen's colours when standard output is a\n"
    "terminal, and plain characters otherwise.\n"
    "\n"
    "Exit codes: 0 done; 1 a file that cannot be read, written or used, or a\n"
    "screen that is not there; 2 a command line that is not understood.\n";

// No library can be larger than its 6-digit size field; a source is text of
// at most a hundred screens.
constexpr size_t kMaxLibraryBytes = screens::lib::kMaxBcd;
// 16 << 20 is 16,777,216 bytes.
constexpr size_t kMaxSourceBytes = size_t{16} << 20;
constexpr std::string_view kSourceSuffix = ".scr";

// One file's contents, filled by ReadFile or by LoadLibrary.
struct Loaded {
  std::vector<uint8_t> bytes;
  std::string label;  // for messages: the file name, or "built-in library"
};

// Fails with a message for a directory, a file that will not open, a read error or more than
// `limit` bytes. On failure `file` may hold part of the data, and every caller then gives up. The
// error_code form of is_directory does not throw, so a path that does not exist goes on to the
// open, whose message gives errno.
bool ReadFile(const std::string& path, size_t limit, Loaded& file, std::ostream& err) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    err << "sqzlib: " << host::Printable(path) << " is a directory\n";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err << "sqzlib: cannot open " << host::Printable(path) << ": " << std::strerror(errno) << "\n";
    return false;
  }
  file.label = host::Printable(path);
  file.bytes.clear();
  char buf[4096];
  // read() is false on the last short chunk, but gcount() is still above zero, so that chunk is
  // kept; the loop ends once a read returns nothing.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    file.bytes.insert(file.bytes.end(), buf, buf + in.gcount());
    // The size is checked after each chunk, so a file of exactly `limit` bytes passes. With a
    // limit of 4096, a 4097-byte file fails on its second chunk.
    if (file.bytes.size() > limit) {
      err << "sqzlib: " << file.label << ": too large (over " << limit << " bytes)\n";
      return false;
    }
  }
  // End of file also sets failbit, so only badbit marks a real read error.
  if (in.bad()) {
    err << "sqzlib: cannot read " << file.label << "\n";
    return false;
  }
  return true;
}

// A case-sensitive suffix test: "menu.scr" and even ".scr" are sources, while "MENU.SCR" is read
// as a library.
bool IsSourceName(std::string_view path) {
  return path.size() >= kSourceSuffix.size() &&
         path.substr(path.size() - kSourceSuffix.size()) == kSourceSuffix;
}

// The view borrows the vector's storage and is good only while the vector lives unchanged.
std::string_view AsChars(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The screens of one source text, or the first fault as FILE:LINE:COLUMN.
std::optional<SourceParse> ParseFile(std::string_view label, std::string_view text, std::ostream& err) {
  SourceParse p = ParseScreenSource(text);
  if (p.error) {
    // Reported in the usual FILE:LINE:COLUMN form, with the column counted in characters rather
    // than bytes.
    err << label << ":" << p.error->line << ":" << p.error->column << ": " << p.error->message << "\n";
    return std::nullopt;
  }
  return p;
}

// Copies each embedded source into a (label, text) pair, so built-in and file sources go through
// the same PackSources.
std::vector<std::pair<std::string, std::string>> BuiltInTexts() {
  std::vector<std::pair<std::string, std::string>> texts;
  for (const EmbeddedSource& e : BuiltInSources()) texts.emplace_back(e.file, e.text);
  return texts;
}

// The four-iterator std::equal is false when the counts differ, so the two must match screen by
// screen, in the same order, by name and encoded body.
bool SameBodies(const std::vector<screens::LibBody>& a, const std::vector<screens::LibBody>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const auto& x, const auto& y) { return x.name == y.name && x.body == y.body; });
}

// The screens of the built-in library, as packed.
const std::vector<screens::LibBody>& BuiltInBodies() {
  // Built once, on the first call. A text whose parse fails adds no screens, since its screens
  // vector is empty on error.
  static const std::vector<screens::LibBody> bodies = [] {
    std::vector<screens::LibBody> all;
    for (const auto& [label, text] : BuiltInTexts()) {
      for (const SourceScreen& s : ParseScreenSource(text).screens) all.push_back({s.name, EncodeSourceScreen(s)});
    }
    return all;
  }();
  return bodies;
}

// The date a library built now is stamped with, as "MM/DD/YY HH:MM:SS":
// SOURCE_DATE_EPOCH (seconds since 1970, in UTC) when it is set, so that a
// build can be repeated byte for byte; else the local time.
std::optional<std::string> BuildDate(std::ostream& err) {
  std::tm when{};
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  // A set but empty variable counts as unset, and local time is used.
  if (epoch != nullptr && *epoch != '\0') {
    const std::string_view text = epoch;
    long long seconds = 0;
    // from_chars reads plain decimal digits with an optional '-'. A leading '+' or a blank stops
    // it at once, and the end check below then rejects the text.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    const auto t = static_cast<std::time_t>(seconds);
    // Rejects text with anything after the number (for example "12abc"), a value from_chars cannot
    // hold, negative seconds, and a time gmtime_r cannot convert.
    if (ec != std::errc() || end != text.data() + text.size() || seconds < 0 || gmtime_r(&t, &when) == nullptr) {
      err << "sqzlib: SOURCE_DATE_EPOCH is not a number of seconds since 1970: \"" << host::Printable(text) << "\"\n";
      return std::nullopt;
    }
  } else {
    const std::time_t now = std::time(nullptr);
    // Local time is in the process's time zone.
    localtime_r(&now, &when);
  }
  char date[32];
  // The stamp is 17 characters with a two-digit year, so it fits the 32-byte buffer.
  std::strftime(date, sizeof date, "%m/%d/%y %H:%M:%S", &when);
  return std::string(date);
}

// A list menu's rows drawn only in ASCII rule characters ("-----") are
// choices to the menu engine, which takes them for letters: say so, and how
// to draw a separator it leaves out.
void WarnOfAsciiSeparators(std::string_view label, size_t line, const SourceScreen& s, std::ostream& err) {
  // Only a menu with its flag set and a bottom row below its top row is checked.
  const SqzHeader& h = s.header;
  if (!h.menu_flag || h.menu_y2 <= h.menu_y1) return;
  // The screen row and column of the first stored cell. For a window that is its top-left corner;
  // a full screen starts at column 1 and at row 2 for the 24-row kind, otherwise row 1. For
  // example, a window at y1=5, x1=10 and 20 cells wide stores row 7, column 12 at (7-5)*20+(12-10)
  // = 42.
  const int top = h.IsWindow() ? h.y1 : h.kind == screens::kind::kFull24 ? 2 : 1;
  const int left = h.IsWindow() ? h.x1 : 1;
  for (int row = h.menu_y1; row <= h.menu_y2; ++row) {
    bool rule = false, other = false;
    for (int col = h.menu_x1; col <= h.menu_x2; ++col) {
      const size_t at = static_cast<size_t>((row - top) * s.width + (col - left));
      // Menu cells above or left of the stored layers, or past their end, are skipped.
      if (row < top || col < left || at >= s.cells.size()) continue;
      const uint8_t c = screens::CellChar(s.cells[at]);
      // These five ASCII characters count as rule drawing.
      if (c == '-' || c == '=' || c == '_' || c == '*' || c == '~') {
        rule = true;
      } else if (c != ' ' && c != 0 && c != 0xFF) {
        other = true;
      }
    }
    // Only a row holding rule characters and blanks alone is reported. The warning does not stop
    // the build.
    if (rule && !other) {
      err << label << ":" << line << ":1: warning: screen " << s.name << ": menu row " << row
          << " is drawn in ASCII, so it is a choice; draw a separator with \u2500 (C4h) to leave it out\n";
    }
  }
}

// A library packed from sources given as (label, text), in their order. A
// library of exactly the built-in screens keeps the built-in library's date;
// any other is stamped with the build's (BuildDate).
std::optional<std::vector<uint8_t>> PackSources(
    std::span<const std::pair<std::string, std::string>> sources, std::ostream& err) {
  // Where each packed screen came from, kept parallel to `bodies` so a duplicate name can point
  // back to its first use.
  struct Origin {
    std::string_view label;
    size_t line;
  };
  std::vector<screens::LibBody> bodies;
  std::vector<Origin> origins;
  for (const auto& [label, text] : sources) {
    const std::optional<SourceParse> parsed = ParseFile(label, text, err);
    if (!parsed) return std::nullopt;
    for (size_t i = 0; i < parsed->screens.size(); ++i) {
      const SourceScreen& s = parsed->screens[i];
      const Origin here{label, parsed->lines[i]};
      // Checked before the screen is added, so kSlots screens pass and the next one fails.
      if (bodies.size() == screens::lib::kSlots) {
        err << here.label << ":" << here.line << ":1: more than " << screens::lib::kSlots
            << " screens (a library holds " << screens::lib::kSlots << ")\n";
        return std::nullopt;
      }
      // Names are compared byte for byte as the parser gave them. The first repeat ends the
      // packing.
      for (size_t k = 0; k < bodies.size(); ++k) {
        if (bodies[k].name != s.name) continue;
        err << here.label << ":" << here.line << ":1: screen name \"" << s.name << "\" appears twice (first at "
            << origins[k].label << ":" << origins[k].line << ")\n";
        return std::nullopt;
      }
      WarnOfAsciiSeparators(here.label, here.line, s, err);
      bodies.push_back({s.name, EncodeSourceScreen(s)});
      origins.push_back(here);
    }
  }
  // When the packed screens match the built-in ones exactly, the built-in date is kept, so
  // rebuilding the built-in library gives the same bytes. Only other libraries read
  // SOURCE_DATE_EPOCH, so a bad value fails only those builds.
  std::string date = screens::lib::kDate1993;
  if (!SameBodies(bodies, BuiltInBodies())) {
    const std::optional<std::string> now = BuildDate(err);
    if (!now) return std::nullopt;
    date = *now;
  }
  // Problems PackLibrary throws for become a message and nullopt, like every other failure here.
  try {
    return screens::PackLibrary(bodies, date);
  } catch (const std::exception& e) {
    err << "sqzlib: " << e.what() << "\n";
    return std::nullopt;
  }
}

// The sources named in args[from...], or the built-in ones without any.
std::optional<std::vector<uint8_t>> PackSourceArgs(std::span<const std::string_view> args,
                                                   size_t from, std::ostream& err) {
  std::vector<std::pair<std::string, std::string>> texts;
  // No paths after `from`: the built-in sources are packed.
  if (args.size() <= from) {
    texts = BuiltInTexts();
  } else {
    for (const std::string_view path : args.subspan(from)) {
      Loaded file;
      // The first source that cannot be read ends the packing. Each file may be up to
      // kMaxSourceBytes.
      if (!ReadFile(std::string(path), kMaxSourceBytes, file, err)) return std::nullopt;
      // The printable path becomes the label that parse messages start with.
      texts.emplace_back(file.label, std::string(AsChars(file.bytes)));
    }
  }
  return PackSources(texts, err);
}

// FILE as a library: a library file as it is, a source file (.scr) packed,
// or without FILE the built-in library.
bool LoadLibrary(std::span<const std::string_view> args, size_t file_arg, Loaded& lib,
                 std::ostream& err) {
  // A FILE not ending in .scr is taken as a finished library and read raw, up to the size its BCD
  // field allows.
  if (args.size() > file_arg && !IsSourceName(args[file_arg])) {
    return ReadFile(std::string(args[file_arg]), kMaxLibraryBytes, lib, err);
  }
  // Only args[0..file_arg] is passed on, so at most the one FILE is packed. "list x.scr" (size 2,
  // file_arg 1) packs x.scr; a plain "list" (size 1) leaves nothing after index 1, so the built-in
  // sources are packed.
  const auto packed = PackSourceArgs(args.subspan(0, std::min(args.size(), file_arg + 1)), file_arg, err);
  if (!packed) return false;
  lib.bytes = *packed;
  lib.label = args.size() > file_arg ? host::Printable(args[file_arg]) : "built-in library";
  return true;
}

// Writes `bytes` to `path` through a temporary file renamed over it, so a
// failed write leaves an existing file whole.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::ostream& err) {
  // The temporary name is the target's name plus ".tmp" in the same directory. An existing file of
  // that name is truncated and reused.
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      err << "sqzlib: cannot create " << tmp << ": " << std::strerror(errno) << "\n";
      return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing first makes a failed buffered write show in the stream state before it is checked.
    out.flush();
    if (!out) {
      err << "sqzlib: cannot write " << tmp << "\n";
      std::remove(tmp.c_str());
      return false;
    }
  }
  // The inner block has already closed the stream, so the temporary file is complete before it
  // takes the target's name. The temporary file is removed again if the rename fails.
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    err << "sqzlib: cannot rename " << tmp << " to " << path << ": " << std::strerror(errno)
        << "\n";
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

// Names the screen kinds the table knows; any other kind shows its number.
std::string KindName(const SqzHeader& h) {
  switch (h.kind) {
    case screens::kind::kWindow: return "window";
    case screens::kind::kFull24: return "24 rows";
    case screens::kind::kFull25: return "25 rows";
    case screens::kind::kFull43: return "43 rows";
    case screens::kind::kFull50: return "50 rows";
    case screens::kind::kFull66: return "66 rows";
    default: return "kind " + std::to_string(h.kind);
  }
}

// The header's rectangle as stored, both ends included.
std::string Rectangle(const SqzHeader& h) {
  return "rows " + std::to_string(h.y1) + "-" + std::to_string(h.y2) + ", columns " +
         std::to_string(h.x1) + "-" + std::to_string(h.x2);
}

// The validated library, or a message on err.
std::optional<screens::LibraryInfo> ReadValidLibrary(const Loaded& src, std::ostream& err) {
  // The directory is checked first, then every screen body with CheckScreen; the first bad screen
  // ends the check. List and Show run CheckScreen again on the same bodies and use its header
  // unchecked, relying on this pass.
  screens::LibraryRead read = screens::ReadLibrary(src.bytes);
  if (!read.info) {
    err << "sqzlib: " << src.label << ": not a valid screen library: " << read.error << "\n";
    return std::nullopt;
  }
  for (const screens::LibEntryInfo& e : read.info->entries) {
    const CheckedScreen c =
        CheckScreen(std::span<const uint8_t>(src.bytes).subspan(e.offset, e.size));
    if (!c.error.empty()) {
      err << "sqzlib: " << src.label << ": screen " << e.name << ": " << c.error << "\n";
      return std::nullopt;
    }
  }
  return read.info;
}

// A screen name given on the command line as code page 437 codes: converted
// from the locale's charset, or, where it is not text of the locale (a raw
// code page 437 byte in a UTF-8 locale), its bytes as they stand.
std::string NameCodes(std::string_view name, const pc::Charset& charset) {
  // In a UTF-8 locale "é" converts to 82h. A lone byte 82h is not UTF-8, so it is passed on
  // unchanged.
  if (std::optional<std::string> codes = charset.ToCp437(name)) return *std::move(codes);
  return std::string(name);
}

// A directory name (code page 437) in the locale's charset, a code the
// charset cannot show as \xNN; and how many columns that takes.
std::string ShownName(std::string_view name, const pc::Charset& charset) {
  // A code the locale cannot show, such as 1Bh, is written as the four characters \x1B.
  return charset.FromCp437(name, [](uint8_t code) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("\\x") + kHex[code >> 4] + kHex[code & 15];
  });
}
// Counts one column for each code the charset can show and four for each \xNN escape, matching
// ShownName.
size_t ShownWidth(std::string_view name, const pc::Charset& charset) {
  size_t width = 0;
  for (char c : name) width += charset.Show(static_cast<uint8_t>(c)) ? 1 : 4;
  return width;
}

// "list [FILE]": the command word and at most one file.
int List(std::span<const std::string_view> args, const pc::Charset& charset, std::ostream& out, std::ostream& err) {
  if (args.size() > 2) {
    err << kUsage;
    return kExitUsage;
  }
  Loaded src;
  if (!LoadLibrary(args, 1, src, err)) return kExitFailed;
  const std::optional<screens::LibraryInfo> info = ReadValidLibrary(src, err);
  if (!info) return kExitFailed;

  // int{} makes the one-byte fields print as numbers rather than characters.
  out << "Screen library: " << src.label << ", " << src.bytes.size() << " bytes\n"
      << "  signature       \"" << info->signature << "\"\n"
      << "  byte 3          " << int{info->byte3} << "\n"
      << "  built           " << info->date << "\n"
      << "  entries         " << info->count << "\n"
      << "  total size      " << info->total_size << "\n"
      << "  directory       offset " << int{info->dir_offset} << ", " << info->dir_size
      << " bytes\n\n";
  // Column widths: name 10, offset 8, size 7, stream 8, cells 7.
  out << std::left << std::setw(10) << "Name" << std::right << std::setw(8) << "Offset"
      << std::setw(7) << "Size" << std::setw(8) << "Stream" << std::setw(7) << "Cells"
      << "  Kind     Rectangle\n";
  size_t streams = 0;
  for (const screens::LibEntryInfo& e : info->entries) {
    const CheckedScreen c =
        CheckScreen(std::span<const uint8_t>(src.bytes).subspan(e.offset, e.size));
    // The sum of each screen's encoded cell-stream bytes, without headers or directory.
    streams += c.decoded.consumed;
    const std::string name = ShownName(e.name, charset);
    // Padding to 10 columns, but never less than one blank: "CFGMAIN" (7) gets 3 blanks, and a
    // name shown 14 columns wide gets 1.
    out << name << std::string(10 - std::min<size_t>(ShownWidth(e.name, charset), 9), ' ') << std::setw(8) << e.offset
        << std::setw(7) << e.size << std::setw(8) << c.decoded.consumed << std::setw(7)
        << c.decoded.cells.size() << "  " << std::left << std::setw(9) << KindName(*c.header)
        << Rectangle(*c.header) << std::right << "\n";
  }
  out << "\nStreams: " << streams << " bytes in all\n";
  return kExitOk;
}

// PC colour order (bit 0 blue, bit 2 red) to ANSI order (bit 0 red).
constexpr int AnsiColor(int pc_color) {
  // Swaps bits 0 and 2 and keeps bits 1 and 3: PC 1 (blue) becomes 4, PC 4 (red) becomes 1, and PC
  // 14 becomes 11.
  return (pc_color & 1) << 2 | (pc_color & 2) | (pc_color & 4) >> 2 | (pc_color & 8);
}

// SGR parameters for a TextAttr: PC colours in ANSI order, bright
// foregrounds as colours 90-97; bit 7 blinks or brightens the background.
std::string Sgr(uint8_t attr, bool blink_mode) {
  const int fg = AnsiColor(attr & 0x0F);
  const int bg = AnsiColor((attr >> 4) & 0x07);
  const bool bit7 = (attr & 0x80) != 0;
  // "0;" resets first, so nothing from the previous cell's colours carries over.
  std::string s = "\x1b[0;";
  // Foregrounds 0-7 map to 30-37 and 8-15 to 90-97. Attribute 1Eh gives foreground 14, which is
  // ANSI 11, so 93 is written; its background 1 becomes ANSI 4, so 44. The result is ESC[0;93;44m.
  s += std::to_string(fg < 8 ? 30 + fg : 90 + fg - 8);
  s += ';';
  // With bit 7 set outside blink mode, the background uses the bright range 100-107.
  s += std::to_string(bit7 && !blink_mode ? 100 + bg : 40 + bg);
  // In blink mode bit 7 adds SGR 5 (blink) and leaves the background normal.
  if (bit7 && blink_mode) s += ";5";
  s += 'm';
  return s;
}

// A screen of FILE (a library, a source or the built-in library) by the
// name the toolkit would look up: its first 8 characters in upper case.
struct FoundScreen {
  std::string name;  // as the directory has it
  std::vector<uint8_t> body;
};

// The name is args[name_arg] and the optional FILE is args[file_arg].
std::optional<FoundScreen> FindScreen(std::span<const std::string_view> args, size_t name_arg,
                                      size_t file_arg, const pc::Charset& charset, std::ostream& err) {
  Loaded src;
  if (!LoadLibrary(args, file_arg, src, err)) return std::nullopt;
  const std::optional<screens::LibraryInfo> info = ReadValidLibrary(src, err);
  if (!info) return std::nullopt;

  // The key exactly as the program's own lookup forms it.
  const std::string_view name = args[name_arg];
  const screens::LibSearch found = screens::FindLibScreen(src.bytes, screens::FormLibKey(NameCodes(name, charset)));
  if (!found.found) {
    err << "sqzlib: " << src.label << ": no screen named " << host::Printable(name) << "\n";
    return std::nullopt;
  }
  // The search returns a span into src.bytes; its offset finds the directory entry, which gives
  // the stored name and the body's exact size.
  const size_t offset = static_cast<size_t>(found.screen.data() - src.bytes.data());
  for (const screens::LibEntryInfo& e : info->entries) {
    if (e.offset != offset) continue;
    const auto at = src.bytes.begin() + static_cast<std::ptrdiff_t>(e.offset);
    return FoundScreen{e.name, std::vector<uint8_t>(at, at + e.size)};
  }
  return std::nullopt;  // the search and the directory agree on a valid library
}

// The screen of FILE as a source screen, or a message on err.
std::optional<SourceScreen> FindSourceScreen(std::span<const std::string_view> args, size_t name_arg,
                                             size_t file_arg, const pc::Charset& charset, std::ostream& err) {
  const std::optional<FoundScreen> found = FindScreen(args, name_arg, file_arg, charset, err);
  if (!found) return std::nullopt;
  // Turns the packed body back into header values and cell layers; a body it cannot convert is
  // reported with its shown name.
  BodySource b = SourceFromBody(found->name, found->body);
  if (!b.screen) {
    err << "sqzlib: screen " << ShownName(found->name, charset) << ": " << b.error << "\n";
    return std::nullopt;
  }
  return std::move(b.screen);
}

// "show NAME [FILE]".
int Show(std::span<const std::string_view> args, bool color, const pc::Charset& charset, std::ostream& out,
         std::ostream& err) {
  if (args.size() < 2 || args.size() > 3) {
    err << kUsage;
    return kExitUsage;
  }
  const std::optional<FoundScreen> found = FindScreen(args, 1, 2, charset, err);
  if (!found) return kExitFailed;
  // ReadValidLibrary already checked this body, so the header is present.
  const CheckedScreen c = CheckScreen(found->body);
  const SqzHeader& h = *c.header;
  // A window always shows bit 7 as blink. A full screen shows bright backgrounds only when its
  // header asks for them.
  const bool blink_mode = h.IsWindow() || h.blink_mode != screens::kModeBrightBackgrounds;
  // A window keeps its place across the columns; a full screen starts at the left.
  const size_t indent = h.IsWindow() ? h.x1 - 1u : 0;
  // Each printed line is one row of the layers: the window's width, or 80 columns.
  const size_t width = h.IsWindow() ? c.width : 80;

  out << args[1] << ": " << KindName(h) << ", " << Rectangle(h) << ", " << c.decoded.cells.size()
      << " cells, stream " << c.decoded.consumed << " bytes\n";
  std::string line;
  for (size_t at = 0; at < c.decoded.cells.size(); at += width) {
    line.assign(indent, ' ');
    // -1 matches no attribute, so the first cell of every line writes its colours.
    int last_attr = -1;
    for (size_t i = at; i < at + width && i < c.decoded.cells.size(); ++i) {
      const uint8_t attr = screens::CellAttr(c.decoded.cells[i]);
      if (color && attr != last_attr) line += Sgr(attr, blink_mode);
      last_attr = attr;
      line += pc::Cp437Utf8(screens::CellChar(c.decoded.cells[i])).view();
    }
    // Resetting at the end of each line keeps the colours out of the next line's indent and out of
    // the terminal after the screen.
    if (color) line += "\x1b[0m";
    line += '\n';
    out << line;
  }
  return kExitOk;
}

// "build OUT [SRC...]". The whole library is packed before anything is written, so a failed pack
// leaves OUT untouched.
int Build(std::span<const std::string_view> args, std::ostream& err) {
  if (args.size() < 2) {
    err << kUsage;
    return kExitUsage;
  }
  const std::optional<std::vector<uint8_t>> library = PackSourceArgs(args, 2, err);
  if (!library) return kExitFailed;
  return WriteFileAtomically(std::string(args[1]), AsChars(*library), err) ? kExitOk : kExitFailed;
}

int Extract(std::span<const std::string_view> args, const pc::Charset& charset, std::ostream& out,
            std::ostream& err) {
  if (args.size() < 2 || args.size() > 3) {
    err << kUsage;
    return kExitUsage;
  }
  const std::optional<SourceScreen> screen = FindSourceScreen(args, 1, 2, charset, err);
  if (!screen) return kExitFailed;
  out << WriteScreenSource(*screen);
  return kExitOk;
}

// "export NAME OUT [FILE]": FILE sits at index 3, after the output path.
int Export(std::span<const std::string_view> args, const pc::Charset& charset, std::ostream& err) {
  if (args.size() < 3 || args.size() > 4) {
    err << kUsage;
    return kExitUsage;
  }
  const std::optional<SourceScreen> screen = FindSourceScreen(args, 1, 3, charset, err);
  if (!screen) return kExitFailed;
  const std::vector<uint8_t> dump = DumpScreen(*screen);
  return WriteFileAtomically(std::string(args[2]), AsChars(dump), err) ? kExitOk : kExitFailed;
}

// "A-B" as two numbers of 1 to 255.
std::optional<std::pair<uint8_t, uint8_t>> OptionRange(std::string_view s) {
  // Splits at the first dash. "3-", "-3", "0-5" and "5-300" all fail. A first value above the
  // second is passed on as given.
  const size_t dash = s.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  auto number = [](std::string_view t) -> std::optional<uint8_t> {
    int v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size() || v < 1 || v > 255) return std::nullopt;
    return static_cast<uint8_t>(v);
  };
  const auto a = number(s.substr(0, dash)), b = number(s.substr(dash + 1));
  if (!a || !b) return std::nullopt;
  return std::pair{*a, *b};
}

// --rows and --columns may appear anywhere; everything else is positional.
int Import(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  std::pair<uint8_t, uint8_t> rows{}, columns{};
  bool have_rows = false, have_columns = false;
  std::vector<std::string_view> plain;
  for (size_t i = 1; i < args.size(); ++i) {
    const bool is_rows = args[i] == "--rows", is_columns = args[i] == "--columns";
    if (!is_rows && !is_columns) {
      plain.push_back(args[i]);
      continue;
    }
    // Each option needs a valid range as the next argument, which is then skipped.
    if (i + 1 == args.size() || !OptionRange(args[i + 1])) {
      err << "sqzlib: " << args[i] << " takes FIRST-LAST\n" << kUsage;
      return kExitUsage;
    }
    (is_rows ? rows : columns) = *OptionRange(args[++i]);
    (is_rows ? have_rows : have_columns) = true;
  }
  // Exactly DUMP and NAME must remain, and the two options must come together or not at all.
  if (plain.size() != 2 || have_rows != have_columns) {
    err << kUsage;
    return kExitUsage;
  }
  const std::string_view name = plain[1];
  if (name.empty() || name.size() > screens::lib::kNameSize) {
    err << "sqzlib: a screen name has 1 to 8 characters\n";
    return kExitUsage;
  }
  Loaded dump;
  // A dump may be as large as a library.
  if (!ReadFile(std::string(plain[0]), kMaxLibraryBytes, dump, err)) return kExitFailed;
  std::optional<DumpRect> rect;
  // Field order is top row, left column, bottom row, right column: --rows 5-10 --columns 20-60
  // gives {5, 20, 10, 60}.
  if (have_rows) rect = DumpRect{rows.first, columns.first, rows.second, columns.second};
  std::string upper(name);
  // Only ASCII a-z are raised; every other byte stays as given.
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  const DumpImport imported = ScreenFromDump(dump.bytes, upper, rect);
  if (!imported.screen) {
    err << "sqzlib: " << dump.label << ": " << imported.error << "\n";
    return kExitFailed;
  }
  const std::string text = WriteScreenSource(*imported.screen);
  // The name must read back: a source refuses blanks and control characters.
  if (ParseScreenSource(text).error) {
    err << "sqzlib: \"" << host::Printable(name) << "\" cannot name a screen (printable ASCII without blanks)\n";
    // A name the source format cannot hold counts as a command-line error.
    return kExitUsage;
  }
  out << text;
  return kExitOk;
}

// A qualified C++ name: identifiers joined by "::".
bool IsFunctionName(std::string_view name) {
  // Each part between "::" must be a nonempty identifier of ASCII letters, digits and '_' that
  // does not start with a digit. "a::b" passes; "::a", "a::", "2x" and "a:::b" fail (the last
  // leaves ":b" as a part).
  if (name.empty()) return false;
  size_t at = 0;
  while (true) {
    const size_t end = std::min(name.find("::", at), name.size());
    const std::string_view id = name.substr(at, end - at);
    if (id.empty() || (id[0] >= '0' && id[0] <= '9')) return false;
    for (char c : id) {
      if (!(c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
        return false;
      }
    }
    if (end == name.size()) return true;
    at = end + 2;
  }
}

// "cpp OUT FUNCTION [SRC...]".
int Cpp(std::span<const std::string_view> args, std::ostream& err) {
  if (args.size() < 3) {
    err << kUsage;
    return kExitUsage;
  }
  const std::string_view function = args[2];
  if (!IsFunctionName(function)) {
    err << "sqzlib: \"" << host::Printable(function) << "\" is not a C++ function name\n";
    return kExitUsage;
  }
  const std::optional<std::vector<uint8_t>> library = PackSourceArgs(args, 3, err);
  if (!library) return kExitFailed;
  // Splits at the last "::": "rore::data::Lib" gives the nested namespace "rore::data" and the
  // function "Lib".
  const size_t last = function.rfind("::");
  const std::string_view space = last == std::string_view::npos ? "" : function.substr(0, last);
  const std::string_view leaf = last == std::string_view::npos ? function : function.substr(last + 2);
  std::ostringstream src;
  src << "// Generated by sqzlib: a screen library, encoded and packed at build time.\n"
         "#include <cstdint>\n#include <span>\n\n";
  if (!space.empty()) src << "namespace " << space << " {\n";
  // The array sits in an unnamed namespace, and the function returns a span over it.
  src << "namespace {\n\nconstexpr uint8_t kLibrary[" << library->size() << "] = {";
  for (size_t i = 0; i < library->size(); ++i) {
    // Sixteen bytes per line, each as "0xNN,". setfill stays set on the stream, but setw must be
    // given for every byte.
    src << (i % 16 == 0 ? "\n    " : " ") << "0x" << std::hex << std::setw(2) << std::setfill('0')
        << int{(*library)[i]} << ",";
  }
  // std::dec undoes the hex mode before any further numbers are written.
  src << std::dec << "\n};\n\n}  // namespace\n\n"
      << "std::span<const uint8_t> " << leaf << "();\n"
      << "std::span<const uint8_t> " << leaf << "() { return kLibrary; }\n";
  if (!space.empty()) src << "\n}  // namespace " << space << "\n";
  return WriteFileAtomically(std::string(args[1]), src.str(), err) ? kExitOk : kExitFailed;
}

}  // namespace

// args[0] is the command word; the handlers count it among their arguments.
int RunSqzlib(std::span<const std::string_view> args, std::ostream& out, std::ostream& err, bool color,
              const pc::Charset& charset) {
  if (args.empty()) {
    err << kUsage;
    return kExitUsage;
  }
  const std::string_view command = args[0];
  // Help and version are recognised only when given alone.
  if (args.size() == 1 && (command == "--help" || command == "-h")) {
    out << kUsage << kHelp;
    return kExitOk;
  }
  if (args.size() == 1 && command == "--version") {
    out << "sqzlib " << RORE_VERSION << "\n";
    return kExitOk;
  }
  // Exceptions from any handler, such as a failed allocation, become a message and a failure exit.
  try {
    if (command == "list") return List(args, charset, out, err);
    if (command == "show") return Show(args, color, charset, out, err);
    if (command == "build") return Build(args, err);
    if (command == "extract") return Extract(args, charset, out, err);
    if (command == "import") return Import(args, out, err);
    if (command == "export") return Export(args, charset, err);
    if (command == "cpp") return Cpp(args, err);
  } catch (const std::exception& e) {
    err << "sqzlib: " << e.what() << "\n";
    return kExitFailed;
  }
  err << "sqzlib: unknown command \"" << host::Printable(command) << "\"\n" << kUsage;
  return kExitUsage;
}

}  // namespace rore::tools
