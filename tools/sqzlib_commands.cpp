#include "tools/sqzlib_commands.h"

#include <cerrno>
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

#include "host/cp437.h"

#include "screens/lib_format.h"
#include "screens/library_screens.h"

namespace rore::tools {
namespace {

using screens::SqzHeader;

constexpr std::string_view kUsage =
    "usage: sqzlib list [FILE]        the header and directory of a screen library\n"
    "       sqzlib show NAME [FILE]   draw one of its screens in the terminal\n"
    "       sqzlib build FILE         write the built-in library to FILE\n"
    "       sqzlib cpp FILE           write the built-in library as a C++ source\n"
    "Without FILE, the library built into the program is used.\n";

// No library can be larger than its 6-digit size field.
constexpr std::streamsize kMaxFileBytes = screens::lib::kMaxBcd;

struct Source {
  std::vector<uint8_t> bytes;
  std::string label;  // for messages: the file name, or "built-in library"
};

bool ReadFile(const std::string& path, Source& src, std::ostream& err) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    err << "sqzlib: " << path << " is a directory, not a screen library\n";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err << "sqzlib: cannot open " << path << ": " << std::strerror(errno) << "\n";
    return false;
  }
  src.label = path;
  src.bytes.clear();
  char buf[4096];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    src.bytes.insert(src.bytes.end(), buf, buf + in.gcount());
    if (static_cast<std::streamsize>(src.bytes.size()) > kMaxFileBytes) {
      err << "sqzlib: " << path << ": too large to be a screen library (over "
          << kMaxFileBytes << " bytes)\n";
      return false;
    }
  }
  if (in.bad()) {
    err << "sqzlib: cannot read " << path << "\n";
    return false;
  }
  return true;
}

bool LoadSource(std::span<const std::string_view> args, size_t file_arg, Source& src,
                std::ostream& err) {
  if (args.size() > file_arg) return ReadFile(std::string(args[file_arg]), src, err);
  src.bytes = screens::BuildScreenLibrary();
  src.label = "built-in library";
  return true;
}

// Writes `bytes` to `path` through a temporary file renamed over it, so a
// failed write leaves an existing file whole.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::ostream& err) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      err << "sqzlib: cannot create " << tmp << ": " << std::strerror(errno) << "\n";
      return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      err << "sqzlib: cannot write " << tmp << "\n";
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    err << "sqzlib: cannot rename " << tmp << " to " << path << ": " << std::strerror(errno)
        << "\n";
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

std::string_view AsChars(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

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

std::string Rectangle(const SqzHeader& h) {
  return "rows " + std::to_string(h.y1) + "-" + std::to_string(h.y2) + ", columns " +
         std::to_string(h.x1) + "-" + std::to_string(h.x2);
}

// The validated library, or a message on err.
std::optional<screens::LibraryInfo> ReadValidLibrary(const Source& src, std::ostream& err) {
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

int List(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  if (args.size() > 2) {
    err << kUsage;
    return kExitUsage;
  }
  Source src;
  if (!LoadSource(args, 1, src, err)) return kExitFailed;
  const std::optional<screens::LibraryInfo> info = ReadValidLibrary(src, err);
  if (!info) return kExitFailed;

  out << "Screen library: " << src.label << ", " << src.bytes.size() << " bytes\n"
      << "  signature       \"" << info->signature << "\"\n"
      << "  byte 3          " << int{info->byte3} << "\n"
      << "  built           " << info->date << "\n"
      << "  entries         " << info->count << "\n"
      << "  total size      " << info->total_size << "\n"
      << "  directory       offset " << int{info->dir_offset} << ", " << info->dir_size
      << " bytes\n\n";
  out << std::left << std::setw(10) << "Name" << std::right << std::setw(8) << "Offset"
      << std::setw(7) << "Size" << std::setw(8) << "Stream" << std::setw(7) << "Cells"
      << "  Kind     Rectangle\n";
  size_t streams = 0;
  for (const screens::LibEntryInfo& e : info->entries) {
    const CheckedScreen c =
        CheckScreen(std::span<const uint8_t>(src.bytes).subspan(e.offset, e.size));
    streams += c.decoded.consumed;
    out << std::left << std::setw(10) << e.name << std::right << std::setw(8) << e.offset
        << std::setw(7) << e.size << std::setw(8) << c.decoded.consumed << std::setw(7)
        << c.decoded.cells.size() << "  " << std::left << std::setw(9) << KindName(*c.header)
        << Rectangle(*c.header) << std::right << "\n";
  }
  out << "\nStreams: " << streams << " bytes in all\n";
  return kExitOk;
}

// PC colour order (bit 0 blue, bit 2 red) to ANSI order (bit 0 red).
constexpr int AnsiColor(int pc_color) {
  return (pc_color & 1) << 2 | (pc_color & 2) | (pc_color & 4) >> 2 | (pc_color & 8);
}

// SGR parameters for a TextAttr: PC colours in ANSI order, bright
// foregrounds as colours 90-97; bit 7 blinks or brightens the background.
std::string Sgr(uint8_t attr, bool blink_mode) {
  const int fg = AnsiColor(attr & 0x0F);
  const int bg = AnsiColor((attr >> 4) & 0x07);
  const bool bit7 = (attr & 0x80) != 0;
  std::string s = "\x1b[0;";
  s += std::to_string(fg < 8 ? 30 + fg : 90 + fg - 8);
  s += ';';
  s += std::to_string(bit7 && !blink_mode ? 100 + bg : 40 + bg);
  if (bit7 && blink_mode) s += ";5";
  s += 'm';
  return s;
}

int Show(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  if (args.size() < 2 || args.size() > 3) {
    err << kUsage;
    return kExitUsage;
  }
  Source src;
  if (!LoadSource(args, 2, src, err)) return kExitFailed;
  if (!ReadValidLibrary(src, err)) return kExitFailed;

  // The key as the toolkit forms it: 8 characters, upper case, blank-padded.
  screens::LibKey key;
  key.fill(' ');
  const std::string_view name = args[1];
  for (size_t i = 0; i < key.size() && i < name.size(); ++i) {
    const char ch = name[i];
    key[i] = static_cast<uint8_t>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
  }
  const screens::LibSearch found = screens::FindLibScreen(src.bytes, key);
  if (!found.found) {
    err << "sqzlib: " << src.label << ": no screen named " << name << "\n";
    return kExitFailed;
  }
  const CheckedScreen c = CheckScreen(found.screen);
  const SqzHeader& h = *c.header;
  const bool blink_mode = h.IsWindow() || h.blink_mode != screens::kModeBrightBackgrounds;
  // A window keeps its place across the columns; a full screen starts at the left.
  const size_t indent = h.IsWindow() ? h.x1 - 1u : 0;
  const size_t width = h.IsWindow() ? c.width : 80;

  out << name << ": " << KindName(h) << ", " << Rectangle(h) << ", " << c.decoded.cells.size()
      << " cells, stream " << c.decoded.consumed << " bytes\n";
  std::string line;
  for (size_t at = 0; at < c.decoded.cells.size(); at += width) {
    line.assign(indent, ' ');
    int last_attr = -1;
    for (size_t i = at; i < at + width && i < c.decoded.cells.size(); ++i) {
      const uint8_t attr = screens::CellAttr(c.decoded.cells[i]);
      if (attr != last_attr) line += Sgr(attr, blink_mode);
      last_attr = attr;
      line += host::Cp437Utf8(screens::CellChar(c.decoded.cells[i])).view();
    }
    line += "\x1b[0m\n";
    out << line;
  }
  return kExitOk;
}

int Build(std::span<const std::string_view> args, std::ostream& err) {
  if (args.size() != 2) {
    err << kUsage;
    return kExitUsage;
  }
  const std::vector<uint8_t> library = screens::BuildScreenLibrary();
  return WriteFileAtomically(std::string(args[1]), AsChars(library), err) ? kExitOk : kExitFailed;
}

int Cpp(std::span<const std::string_view> args, std::ostream& err) {
  if (args.size() != 2) {
    err << kUsage;
    return kExitUsage;
  }
  const std::vector<uint8_t> library = screens::BuildScreenLibrary();
  std::ostringstream src;
  src << "// Generated by sqzlib from the screen descriptions: the program's screen\n"
         "// library, composed, encoded and packed at build time.\n"
         "#include \"screens/linked_library.h\"\n\n"
         "namespace rore::screens {\nnamespace {\n\n"
      << "constexpr uint8_t kLibrary[" << library.size() << "] = {";
  for (size_t i = 0; i < library.size(); ++i) {
    src << (i % 16 == 0 ? "\n    " : " ") << "0x" << std::hex << std::setw(2)
        << std::setfill('0') << int{library[i]} << ",";
  }
  src << std::dec << "\n};\n\n}  // namespace\n\n"
      << "std::span<const uint8_t> LinkedLibrary() { return kLibrary; }\n\n"
      << "}  // namespace rore::screens\n";
  return WriteFileAtomically(std::string(args[1]), src.str(), err) ? kExitOk : kExitFailed;
}

}  // namespace

CheckedScreen CheckScreen(std::span<const uint8_t> body) {
  CheckedScreen c;
  c.header = screens::ReadSqzHeader(body);
  if (!c.header) {
    c.error = "not an SQZ screen of type 3 or 4 (or shorter than its header)";
    return c;
  }
  const SqzHeader& h = *c.header;
  if (h.stream_offset > body.size()) {
    c.error = "its cell stream would start at byte " + std::to_string(h.stream_offset) +
              ", past the end of its " + std::to_string(body.size()) + " bytes";
    return c;
  }
  if (h.IsWindow()) {
    if (h.x1 < 1 || h.y1 < 1 || h.x2 < h.x1 || h.y2 < h.y1 || h.x2 > 80) {
      c.error = "its rectangle (" + Rectangle(h) + ") is not on the screen";
      return c;
    }
    c.width = static_cast<uint16_t>(h.x2 - h.x1 + 1);
    c.rows = static_cast<uint16_t>(h.y2 - h.y1 + 1);
  } else {
    const std::optional<uint16_t> count = screens::KindCellCount(h.kind);
    if (!count) {
      c.error = "unknown screen kind " + std::to_string(h.kind);
      return c;
    }
    c.width = *count;
    c.rows = 1;
  }
  const std::span<const uint8_t> stream = body.subspan(h.stream_offset);
  c.decoded = screens::DecodeSqzCells(stream, c.width, c.rows);
  if (c.decoded.overrun) {
    c.error = "a code of its cell stream runs past the end of a row";
  } else if (!c.decoded.complete) {
    c.error = "its cell stream ends before its " + std::to_string(size_t{c.width} * c.rows) +
              " cells are decoded";
  } else if (h.stream_length && *h.stream_length != c.decoded.consumed) {
    c.error = "its header gives a stream of " + std::to_string(*h.stream_length) +
              " bytes, its cells take " + std::to_string(c.decoded.consumed);
  } else if (h.type == screens::kSqzType3 && h.menu_flag &&
             stream.size() - c.decoded.consumed < 4) {
    c.error = "its menu rectangle is missing after the cell stream";
  }
  return c;
}

int RunSqzlib(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << kUsage;
    return kExitUsage;
  }
  const std::string_view command = args[0];
  try {
    if (command == "list") return List(args, out, err);
    if (command == "show") return Show(args, out, err);
    if (command == "build") return Build(args, err);
    if (command == "cpp") return Cpp(args, err);
  } catch (const std::exception& e) {
    err << "sqzlib: " << e.what() << "\n";
    return kExitFailed;
  }
  err << "sqzlib: unknown command \"" << command << "\"\n" << kUsage;
  return kExitUsage;
}

}  // namespace rore::tools
