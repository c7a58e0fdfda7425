// Writes the seed corpora of the fuzz targets: the program's five library
// screens, its library, the default settings record and typical key scripts,
// each in the input layout its target reads (see the comment at the top of
// each *_fuzzer.cpp).
//
//   make_seeds DIR    writes DIR/<target>/<seed> (DIR is fuzz/corpus)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "program/config_record.h"
#include "program/settings_fields.h"
#include "fuzz/key_script.h"
#include "screens/lib_format.h"
#include "screens/linked_library.h"
#include "screens/sqz_format.h"
#include "tools/builtin_sources.h"

using namespace rore;
namespace fs = std::filesystem;
namespace s = fuzz::script;

namespace {

using Bytes = std::vector<uint8_t>;

// Profile bytes (rig.h): adapter index, 84-key keyboard bit 4, multitasker bit 5.
constexpr uint8_t kMda = 0, kHercules = 1, kCga = 3, kEga = 4, kVga = 6, kVgaMono = 7, kMcga = 8;
constexpr uint8_t k84Keys = 0x10, kMultitasker = 0x20;

void Put(Bytes& b, std::initializer_list<uint8_t> bytes) { b.insert(b.end(), bytes); }
void Put(Bytes& b, std::string_view text) { b.insert(b.end(), text.begin(), text.end()); }
void Put(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
// Writes the low byte first, the order in which FuzzInput::Word reads it.
void PutWord(Bytes& b, uint16_t w) { Put(b, {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)}); }
// Writes one length byte and then the text, as FuzzInput::Counted reads it; the count is the size
// cast to 8 bits.
void PutCounted(Bytes& b, std::string_view text) {
  b.push_back(static_cast<uint8_t>(text.size()));
  Put(b, text);
}
void PutCounted(Bytes& b, const Bytes& bytes) {
  b.push_back(static_cast<uint8_t>(bytes.size()));
  Put(b, bytes);
}

// Writes one seed file under the corpus root.
struct Seeds {
  // The corpus root; each target gets its own subdirectory beneath it.
  fs::path root;
  void Write(const std::string& target, const std::string& name, const Bytes& bytes) const;
};

// Creates the target's directory when needed and truncates any seed of the same name, so running
// the tool again replaces seeds rather than appending to them.
void Seeds::Write(const std::string& target, const std::string& name, const Bytes& bytes) const {
  const fs::path dir = root / target;
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Changes only ASCII A to Z and passes every other byte through, so "SAVCFG" becomes "savcfg".
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return s;
}

// A type-3 screen with the same rectangle and cells as a type-4 one.
Bytes AsType3(const Bytes& type4) {
  // The body must carry a readable type-4 header, because the result is dereferenced without a
  // check. The new 12-byte header keeps the rectangle, border, menu attribute and blink mode and
  // ends in three zeros; the type-4 cell stream from stream_offset onward follows it unchanged.
  const auto h = *screens::ReadSqzHeader(type4);
  Bytes b = {'S', 3, h.y1, h.x1, h.y2, h.x2, h.border, h.menu_attr, h.blink_mode, 0, 0, 0};
  b.insert(b.end(), type4.begin() + h.stream_offset, type4.end());
  return b;
}

// The body of each screen of the program's library, by name.
std::vector<std::pair<std::string, Bytes>> LibraryBodies() {
  // Each entry's offset and size slice its body out of the linked library, and the names are kept
  // as the library stores them.
  const auto lib = screens::LinkedLibrary();
  std::vector<std::pair<std::string, Bytes>> bodies;
  const screens::LibraryRead read = screens::ReadLibrary(lib);
  for (const auto& e : read.info->entries) {
    const auto body = lib.subspan(e.offset, e.size);
    bodies.emplace_back(e.name, Bytes(body.begin(), body.end()));
  }
  return bodies;
}

// Each seed is a profile byte, a second byte, a zero for an empty key string and then a screen
// body; the with_menu seed below fills that key string. Every library screen gets three variants:
// VGA, CGA, and Hercules with the multitasker bit.
void SqzScreenSeeds(const Seeds& out) {
  Bytes savcfg;
  for (const auto& [screen_name, body] : LibraryBodies()) {
    // Kept for the two SAVCFG variants written after the loop.
    if (screen_name == "SAVCFG") savcfg = body;
    const std::string name = Lower(screen_name);
    Bytes vga = {kVga, 0x03, 0};
    Put(vga, body);
    out.Write("sqz_screen", name + "-vga", vga);
    Bytes cga = {kCga, 0x00, 0};
    Put(cga, body);
    out.Write("sqz_screen", name + "-cga-no-shadow", cga);
    Bytes mono = {static_cast<uint8_t>(kHercules | kMultitasker), 0x05, 0};
    Put(mono, body);
    out.Write("sqz_screen", name + "-hercules-multitasker-50-rows", mono);
  }
  // The save prompt as a type-3 window, and as a window with a menu on its
  // question line (its keys: Right, Enter).
  Bytes t3 = {kEga, 0x01, 0};
  Put(t3, AsType3(savcfg));
  out.Write("sqz_screen", "savcfg-type3-ega", t3);
  Bytes menu = savcfg;
  // Turns the menu on and places it on row 8, from column 27 to column 47, with attribute 70h.
  menu[screens::type4::kMenuFlag] = 1;
  menu[screens::type4::kMenuY1] = 8;
  menu[screens::type4::kMenuX1] = 27;
  menu[screens::type4::kMenuY2] = 8;
  menu[screens::type4::kMenuX2] = 47;
  menu[screens::type4::kMenuAttr] = 0x70;
  Bytes with_menu = {kVga, 0x03};
  // Right and Enter as a counted key string, which comes before the screen body.
  PutCounted(with_menu, Bytes{s::kRight, '\r'});
  Put(with_menu, menu);
  out.Write("sqz_screen", "savcfg-with-menu", with_menu);
}

// Each pop_lib_mem seed is a profile byte, a second byte, a counted screen name, a zero for no
// keys, and then the library bytes.
void LibrarySeeds(const Seeds& out, const Bytes& library) {
  // PopLibMem: names as the program spells them, a missing one, one past the
  // last entry, an empty one, one with trailing blanks.
  for (const char* name : {"cfgmain", "HlpScrn", "HELP", "ZZZ", "", "savcfg  "}) {
    Bytes b = {kVga, 0x01};
    PutCounted(b, std::string_view(name));
    b.push_back(0);  // no keys
    Put(b, library);
    // An empty name becomes "empty" and blanks become underscores, so "savcfg  " is written as
    // "block-savcfg__".
    std::string file = std::string("block-") + (*name ? name : "empty");
    for (char& c : file) c = c == ' ' ? '_' : c;
    out.Write("pop_lib_mem", file, b);
  }
  // These seeds stop after the empty key string, with no library bytes. The profile number names
  // the file: kEga gives "linked-hlpscrn-profile-4".
  for (uint8_t profile : {kMda, kCga, kEga, kMcga}) {
    Bytes b = {profile, 0x05};
    PutCounted(b, std::string_view("HlpScrn"));
    b.push_back(0);
    out.Write("pop_lib_mem", "linked-hlpscrn-profile-" + std::to_string(profile), b);
  }
  // sqzlib's FILE: the library as built, and its first 2000 bytes.
  Bytes whole;
  // The library_file layout: the counted name to show, then the file's bytes.
  PutCounted(whole, std::string_view("cfgmain"));
  Put(whole, library);
  out.Write("library_file", "library-cfgmain", whole);
  Bytes cut;
  PutCounted(cut, std::string_view("savcfg"));
  // The linked library must hold at least 2000 bytes for this cut.
  cut.insert(cut.end(), library.begin(), library.begin() + 2000);
  out.Write("library_file", "library-truncated", cut);
  // The program's screen sources, as sqzlib reads a .scr file.
  for (const tools::EmbeddedSource& e : tools::BuiltInSources()) {
    const std::string file(e.file);
    // rfind gives npos when there is no slash, and npos + 1 wraps to 0, so the whole name is kept.
    // "dir/x.scr" gives the stem "x.scr" and, below, the name "x".
    const std::string stem = file.substr(file.rfind('/') + 1);
    Bytes b;
    PutCounted(b, std::string_view(stem.substr(0, stem.find('.'))));
    Put(b, e.text);
    out.Write("library_file", "source-" + stem, b);
  }
}

// Copies the encoded record's fixed-size array into a vector so that it can be resized and sliced.
Bytes Record(const program::ConfigRecord& r) {
  const auto bytes = program::EncodeConfigRecord(r);
  return Bytes(bytes.begin(), bytes.end());
}

void SettingsSeeds(const Seeds& out) {
  const Bytes record = Record(program::DefaultConfigRecord());
  // Load and save: flags (bit 0 present, bits 3-5 the fault), fault position, file, edits.
  auto load = [&](const std::string& name, uint8_t flags, uint8_t fault_at, const Bytes& file,
                  const Bytes& edits = {}) {
    Bytes b = {flags, fault_at};
    PutCounted(b, file);
    Put(b, edits);
    out.Write("load_settings", name, b);
  };
  Bytes edits;
  // Eight colour words in the order the load_settings fuzzer assigns them, then five counted
  // strings: the editor name, its parameters and three printer strings. The last string runs past
  // its slot.
  for (uint16_t w : {0x46, 0xB0, 0x3E, 0x4F, 0x02, 0x3F, 0x1F, 0x17}) PutWord(edits, w);
  for (const char* t : {"VI.EXE", "-n", "27 69", "27 70", "a string longer than its slot of 30"})
    PutCounted(edits, std::string_view(t));
  // Flags 01h: a file exists under the upper-case name, and there is no fault.
  load("default-record", 0x01, 0, record, edits);
  load("no-file", 0x00, 0, {});
  // 03h adds bit 1, the lower-case spelling; 05h adds bit 2, a directory named TLSET.CFG in the
  // file's place.
  load("lower-case-name", 0x03, 0, record);
  load("directory-in-the-way", 0x05, 0, record);
  Bytes longer = record;
  // Pads the record with EEh bytes to 200 bytes.
  longer.resize(200, 0xEE);
  load("200-bytes", 0x01, 0, longer);
  load("100-bytes", 0x01, 0, Bytes(record.begin(), record.begin() + 100));
  Bytes stray = record;
  // Alters the record at field offsets: EditorName's first byte becomes 3 with a 'Z' five bytes
  // in, and PrinterString1's first byte becomes FFh.
  const size_t editor_name = program::FindSettingField("EditorName")->offset;
  stray[editor_name] = 3;
  stray[editor_name + 5] = 'Z';
  stray[program::FindSettingField("PrinterString1")->offset] = 0xFF;
  load("stray-bytes-and-long-length", 0x01, 0, stray);
  // The fault kind goes in bits 3-5. 1 << 3 with position 50 makes the write fail at byte 50; 2 <<
  // 3 with 0 leaves no free disk space; 3 << 3 makes the flush fail; 4 << 3 sets the rename fault.
  load("write-fails-at-50", 0x01 | 1 << 3, 50, record, edits);
  load("disk-full", 0x01 | 2 << 3, 0, record, edits);
  load("flush-fails", 0x01 | 3 << 3, 0, record, edits);
  load("rename-fails", 0x01 | 4 << 3, 0, record, edits);
}

// Each program seed is a profile byte, flags, a fault position, a counted settings file and then
// keys. Here the fault kind sits from bit 1 up (1 << 1 and so on), not from bit 3 as in the
// settings seeds.
void ProgramSeeds(const Seeds& out) {
  const Bytes record = Record(program::DefaultConfigRecord());
  auto program = [&](const std::string& name, uint8_t profile, uint8_t flags, uint8_t fault_at,
                     const Bytes& file, const Bytes& keys) {
    Bytes b = {profile, flags, fault_at};
    PutCounted(b, file);
    Put(b, keys);
    out.Write("program", name, b);
  };
  const Bytes none;
  // Leave at once; edit a colour and save; the three pop-up screens; texts.
  program("end-at-once", kVga, 0x00, 0, none, {s::kEnd});
  program("edit-colour-and-save", kVga, 0x01, 0, record,
          {s::kDown, '\r', '7', '0', '\r', s::kEnd, 'Y'});
  program("edit-colour-enter-saves", kCga, 0x00, 0, none,
          {s::kDown, s::kDown, '\r', '2', '0', '0', '\r', '1', '2', '\r', s::kEnd, '\r'});
  // kF1 + n is key F(n+1) because F1 to F12 are the consecutive bytes 80h to 8Bh: this seed uses
  // F2 and F5, and others use F10 as kF1 + 9.
  program("help-chart-preview", kEga, 0x01, 0, record,
          {s::kF1, ' ', s::kF1 + 1, ' ', s::kF1 + 4, ' ', s::kEnd});
  program("preview-after-edit-mono", kMda, 0x01, 0, record,
          {'\r', '9', '9', '\r', s::kF1 + 4, ' ', s::kEnd, 'n'});
  // Five Ups and Enter open a text field; each text ends with Enter, and Down with Enter moves on
  // to the next field.
  Bytes texts = {s::kUp, s::kUp, s::kUp, s::kUp, s::kUp, '\r'};
  Put(texts, "VI.EXE\r");
  Put(texts, Bytes{s::kDown, '\r'});
  Put(texts, "-n\r");
  Put(texts, Bytes{s::kDown, '\r', s::kIns, s::kHome});
  Put(texts, "27 \r");
  Put(texts, Bytes{s::kEnd, 'y'});
  program("edit-texts-vga-mono", kVgaMono, 0x01, 0, record, texts);
  // The 84-key bit ORed into the adapter index: 06h | 10h = 16h.
  program("84-key-keyboard", static_cast<uint8_t>(kVga | k84Keys), 0x00, 0, none,
          {s::kDown, s::kDown, '\r', '5', '\r', s::kF1 + 4, ' ', s::kEnd, 'Y'});
  // F2h followed by 3 makes a, b and c arrive together.
  program("multitasker", static_cast<uint8_t>(kCga | kMultitasker), 0x01, 0, record,
          {s::kF1, s::kTogether, 3, 'a', 'b', 'c', s::kEnd});
  program("short-file", kVga, 0x01, 0, Bytes(record.begin(), record.begin() + 100), {s::kEnd});
  Bytes longer = record;
  longer.resize(200, 0xEE);
  program("long-file", kMcga, 0x01, 0, longer, {s::kEnd});
  // 0x01 | 1 << 1 = 03h: a file exists and the save's write fails at byte 60.
  program("save-write-fails", kVga, 0x01 | 1 << 1, 60, record,
          {s::kDown, '\r', '7', '0', '\r', s::kEnd, 'Y'});
  program("save-disk-full", kVga, 0x01 | 2 << 1, 0, record,
          {s::kDown, '\r', '7', '0', '\r', s::kEnd, 'Y'});
  program("save-flush-fails", kEga, 0x00 | 3 << 1, 0, none,
          {s::kDown, '\r', '7', '0', '\r', s::kEnd, 'Y'});
  program("save-rename-fails", kVga, 0x01 | 4 << 1, 0, record,
          {s::kDown, '\r', '7', '0', '\r', s::kEnd, 'Y'});
  // 1Bh is Esc, and F0h 50 waits 50 x 20 = 1000 ms before F10.
  program("escape-and-pause", kVga, 0x00, 0, none,
          {s::kDown, '\r', '5', 0x1B, s::kPause, 50, s::kF1 + 9, s::kEnd, 'n'});
}

// The line_editor layout: profile, flags, a MaxLen word, and the column and row each stored minus
// one. The fuzzer adds 1 after taking them modulo 80 and 25, so column 39 is stored as 38 and read
// back as 38 % 80 + 1 = 39.
void FieldSeeds(const Seeds& out) {
  // Line editor: flags, MaxLen, column, row, prompt, start, keys.
  auto edit = [&](const std::string& name, uint8_t flags, uint16_t max_len, uint8_t col, uint8_t row,
                  std::string_view prompt, std::string_view start, const Bytes& keys) {
    Bytes b = {kVga, flags};
    PutWord(b, max_len);
    Put(b, {static_cast<uint8_t>(col - 1), static_cast<uint8_t>(row - 1)});
    PutCounted(b, prompt);
    PutCounted(b, start);
    Put(b, keys);
    out.Write("line_editor", name, b);
  };
  // Flags 04h put 1 in bits 2-7, which selects character class 1; 05h also sets insert mode, and
  // 02h fills class 0 with the digits.
  edit("editor-name", 0x04, 12, 39, 12, "", "QE.EXE", Bytes{'V', 'I', '.', 'E', 'X', 'E', '\r'});
  edit("insert-and-delete", 0x05, 15, 39, 13, "", " ",
       Bytes{s::kRight, '-', 'n', s::kHome, s::kDel, '\b', s::kEnd, '\t'});
  edit("printer-string-wraps", 0x04, 30, 60, 14, "Codes: ", "27 60",
       Bytes{s::kEnd, ' ', '2', '7', s::kLeft, s::kLeft, s::kIns, '9', s::kF1 + 9});
  edit("digits-only", 0x02, 4, 39, 5, "", "62", Bytes{'a', '7', '0', '0', '0', '0', '\r'});
  // Row 25 is stored as 24, the highest row the fuzzer can reach.
  edit("escape", 0x04, 12, 1, 25, "> ", "QE.EXE", Bytes{'x', 'y', 0x1B});
  // Picker: Low, High, Current, column, row, prompt, keys.
  auto pick = [&](const std::string& name, uint16_t low, uint16_t high, uint16_t current,
                  const Bytes& keys) {
    // The pick_number layout: profile, then the Low, High and Current words, column and row bytes,
    // an empty counted prompt, and the keys.
    Bytes b = {kVga};
    PutWord(b, low);
    PutWord(b, high);
    PutWord(b, current);
    Put(b, {38, 4});
    PutCounted(b, std::string_view(""));
    Put(b, keys);
    out.Write("pick_number", name, b);
  };
  pick("typed-70", 1, 127, 62, Bytes{'7', '0', '\r'});
  pick("out-of-bounds-then-esc", 1, 127, 62, Bytes{'2', '0', '0', '\r', 0x1B});
  pick("f10-takes-any", 1, 127, 62, Bytes{'2', '0', '0', s::kF1 + 9});
  pick("empty-then-007", 1, 127, 62, Bytes{s::kDel, s::kDel, '\r', '0', '0', '7', '\r'});
  // The bounds span the whole 16-bit range, with Current at the top.
  pick("wide-bounds", 0, 65535, 65535, Bytes{'9', '9', '9', '9', '9', '\r', s::kF1 + 9});
}

void MenuSeeds(const Seeds& out) {
  auto menu = [&](const std::string& name, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom,
                  const std::vector<std::string>& rows, const Bytes& keys, uint8_t flags = 0x07) {
    // After the header bytes and an empty counted string come a row count byte and then each row:
    // a length byte, the attribute 1Fh and the text.
    Bytes b = {kVga, left, top, right, bottom, flags, 0};
    PutWord(b, 1);
    b.push_back(0);
    PutCounted(b, std::string_view(""));
    b.push_back(static_cast<uint8_t>(rows.size()));
    for (const auto& r : rows) {
      b.push_back(static_cast<uint8_t>(r.size()));
      b.push_back(0x1F);
      Put(b, r);
    }
    Put(b, keys);
    out.Write("menu", name, b);
  };
  menu("list-down-enter", 30, 5, 50, 9, {" Open file", " Save file", "", " Quit"},
       Bytes{s::kDown, s::kDown, '\r'});
  menu("list-hot-letter", 30, 5, 50, 9, {" Open file", " Save file", " Quit"}, Bytes{'q'});
  menu("list-escape", 30, 5, 50, 9, {" Open", " Save"}, Bytes{s::kUp, 0x1B});
  menu("bar-right-enter", 1, 1, 80, 1, {" File  Edit  View  Help"},
       Bytes{s::kRight, s::kRight, s::kLeft, '\r'});
  menu("bar-exit-down", 1, 1, 80, 1, {" File  Edit  View"}, Bytes{s::kRight, s::kDown});
  // F0h 200 waits 200 x 20 = 4000 ms with no key pressed.
  menu("list-timeout", 10, 3, 30, 6, {" One", " Two"}, Bytes{s::kPause, 200}, 0x07);
}

void WindowSeeds(const Seeds& out) {
  // The window_stack layout: profile, a heap-size word, then the operation bytes as given.
  auto ops = [&](const std::string& name, uint8_t profile, uint16_t heap_units, const Bytes& o) {
    Bytes b = {profile};
    PutWord(b, heap_units);
    Put(b, o);
    out.Write("window_stack", name, b);
  };
  // The program's use: the whole screen pushed, drawn over, popped.
  ops("full-screen", kVga, 0x8000, {0, 1, 1, 80, 25, 5, 0, 0, 200, 0x4F, 2});
  ops("nested", kCga, 0x8000, {0, 1, 1, 80, 25, 0, 10, 5, 40, 12, 5, 12, 6, 30, 0x1E, 2, 2});
  ops("console-window-255", kEga, 0x8000, {7, 1, 1, 80, 25, 0, 255, 3, 4, 5, 2});
  ops("empty-rectangles", kVga, 0x8000, {0, 10, 5, 9, 20, 0, 10, 5, 20, 4, 2, 2});
  // Only 2 heap units, against 8000h in the other seeds.
  ops("tight-heap", kMda, 2, {0, 1, 1, 1, 1, 3, 1, 0, 0, 1, 1, 80, 25, 2});
  ops("rows-50-then-25", kVga, 0x8000, {6, 2, 0, 1, 30, 80, 50, 6, 0, 2});
  ops("past-the-screen", kMcga, 0x8000, {0, 70, 20, 200, 254, 0, 0, 0, 0, 0, 2, 2});
}

// Key bytes after a byte that chooses the terminal: 0 UTF-8 alone, 1 vt100's
// key strings with ISO-8859-15, 2 the Linux console's with KOI8-R.
void KeyDecoderSeeds(const Seeds& out) {
  // The lengths are given explicitly because every seed starts with a zero byte, which would end a
  // plain C string. Literals such as "\x00" "abc" are split because a hex escape takes every hex
  // digit that follows it.
  const std::pair<const char*, std::string_view> seeds[] = {
      {"up", std::string_view("\x00\x1b[A", 4)},
      {"f1-ss3", std::string_view("\x00\x1bOP", 4)},
      {"ctrl-right", std::string_view("\x00\x1b[1;5C", 7)},
      {"f5", std::string_view("\x00\x1b[15~", 6)},
      {"e-acute", std::string_view("\x00\xc3\xa9", 3)},
      {"letters", std::string_view("\x00" "abc", 4)},
      {"alt-x", std::string_view("\x00\x1bx", 3)},
      {"backspace", std::string_view("\x00\x7f", 2)},
      {"lone-esc", std::string_view("\x00\x1b", 2)},
      {"linux-f1", std::string_view("\x00\x1b[[A", 5)},
      {"shift-tab", std::string_view("\x00\x1b[Z", 4)},
      {"enter-tab", std::string_view("\x00\r\t", 3)},
      {"box-drawing", std::string_view("\x00\xe2\x94\x80", 4)},
      {"home-rxvt", std::string_view("\x00\x1b[7~", 5)},
      {"paste-unended", std::string_view("\x00\x1b[200~ab\r", 9)},
      {"vt100-f5-latin9", std::string_view("\x01\x1bOt\xe9\xa4", 6)},
      {"linux-koi8", std::string_view("\x02\x1b[[E\x9c\xc1\x1b\x09", 9)},
  };
  for (const auto& [name, bytes] : seeds) {
    out.Write("key_decoder", name, Bytes(bytes.begin(), bytes.end()));
  }
}

// Settings texts: locale byte (0 UTF-8, 1 C), field byte, text.
void SettingsTextSeeds(const Seeds& out) {
  // Split and sized for the same reasons as the key decoder seeds: "\x00\x01" "70" would otherwise
  // read 70 into the escape.
  const std::pair<const char*, std::string_view> seeds[] = {
      {"editor-utf8", std::string_view("\x00\x08qe.exe", 8)},
      {"colour", std::string_view("\x00\x01" "70", 4)},
      {"escapes-c", std::string_view("\x01\x0a\\x1B\\\\ 27 60 ", 15)},
      {"accents-utf8", std::string_view("\x00\x0b\xc3\xa9\xe2\x96\x88\\xff", 11)},
  };
  for (const auto& [name, bytes] : seeds) {
    out.Write("settings_text", name, Bytes(bytes.begin(), bytes.end()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the corpus root, is accepted; anything else prints the usage line and
  // returns 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  const Seeds out{argv[1]};
  // Each call writes its own target subdirectories, creating them as it goes.
  SqzScreenSeeds(out);
  LibrarySeeds(out, Bytes(screens::LinkedLibrary().begin(), screens::LinkedLibrary().end()));
  SettingsSeeds(out);
  ProgramSeeds(out);
  FieldSeeds(out);
  MenuSeeds(out);
  WindowSeeds(out);
  KeyDecoderSeeds(out);
  SettingsTextSeeds(out);
  return 0;
}
