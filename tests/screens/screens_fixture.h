#pragma once
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/scripted/scripted_host.h"
#include "menus/menu_vars.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "pc/profile.h"
#include "screens/lib_format.h"
#include "screens/linked_library.h"
#include "screens/screen_image.h"
#include "screens/screen_library.h"
#include "screens/sqz_format.h"
#include "screens/sqz_renderer.h"
#include "screens/sqz_stream.h"
#include "video/text_rows.h"
#include "video/video.h"

namespace rore::screens::test {

// A fresh virtual PC with the toolkit's video layer started, its text rows
// unit, the menu variables and the renderer.
struct Toolkit {
  explicit Toolkit(pc::Adapter adapter = pc::Adapter::kVgaColor, bool multitasker = false)
      : machine(Profile(adapter, multitasker), host),
        console(machine),
        video(machine),
        rows(video, console),
        renderer(video, rows, menu_vars) {
    video.Startup();
  }

  static pc::Profile Profile(pc::Adapter adapter, bool multitasker) {
    pc::Profile p;
    p.adapter = adapter;
    p.multitasker = multitasker;
    return p;
  }

  Cell At(int col, int row) const {
    return machine.PeekWord(video.settings.VideoBase +
                            static_cast<uint16_t>((row - 1) * 160 + (col - 1) * 2));
  }
  // Every cell of 66 rows from VideoBase, the most any screen reaches.
  std::vector<Cell> Snapshot() const {
    std::vector<Cell> cells(80 * 66);
    for (size_t i = 0; i < cells.size(); ++i) {
      cells[i] = machine.PeekWord(video.settings.VideoBase + static_cast<uint16_t>(2 * i));
    }
    return cells;
  }
  // A screen that differs from cell to cell (no attribute 08h), as the
  // screen under the one drawn.
  void Paint() {
    for (uint16_t i = 0; i < 80 * 66; ++i) {
      const uint8_t attr = static_cast<uint8_t>(0x10 + i % 0x60);
      machine.PokeWord(video.settings.VideoBase + static_cast<uint16_t>(2 * i),
                       MakeCell(static_cast<uint8_t>('!' + i % 90), attr));
    }
  }

  host::ScriptedHost host;
  pc::Machine machine;
  pc::Console console;
  video::Video video;
  video::TextRows rows;
  menus::MenuVars menu_vars;
  SqzRenderer renderer;
};

// Cell stream codes, for building test screens by hand.
struct Stream {
  std::vector<uint8_t> bytes;

  Stream& Word(uint16_t w) {
    bytes.push_back(static_cast<uint8_t>(w & 0xFF));
    bytes.push_back(static_cast<uint8_t>(w >> 8));
    return *this;
  }
  Stream& Run(uint8_t n, Cell c) { return Word(static_cast<uint16_t>(0xFF00 | n)).Word(c); }
  Stream& Block(std::initializer_list<Cell> cells) {
    Word(static_cast<uint16_t>(cells.size()));
    for (Cell c : cells) Word(c);
    return *this;
  }
  Stream& Single(Cell c) { return Word(c); }
  Stream& Raw(std::initializer_list<uint8_t> b) {
    bytes.insert(bytes.end(), b);
    return *this;
  }
};

// A type-4 screen of `screen_kind` over the rectangle, with `stream`.
inline std::vector<uint8_t> Type4(uint8_t screen_kind, uint8_t top, uint8_t left, uint8_t bottom,
                                  uint8_t right, const Stream& stream,
                                  SqzHeader h = SqzHeader{}) {
  h.kind = screen_kind;
  h.y1 = top;
  h.x1 = left;
  h.y2 = bottom;
  h.x2 = right;
  return MakeType4Screen(h, stream.bytes);
}

// A type-3 screen over the rectangle; `flags` bit 0 is the menu flag.
inline std::vector<uint8_t> Type3(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                                  const Stream& stream, uint8_t border = 0, uint8_t menu_attr = 0,
                                  uint8_t mode_value = kModeBlink, uint8_t flags = 0) {
  const uint8_t header[] = {kSqzSignature, kSqzType3, top,       left, bottom, right,
                            border,        menu_attr, mode_value, 0,    0,      flags};
  // Sized once: growing a vector built from a braced list draws a false
  // -Warray-bounds from GCC 12 at -O3.
  std::vector<uint8_t> b(sizeof header + stream.bytes.size());
  std::copy(std::begin(header), std::end(header), b.begin());
  std::copy(stream.bytes.begin(), stream.bytes.end(), b.begin() + sizeof header);
  return b;
}

// The cells a screen of the linked library shows, decoded from its body and
// placed where it is drawn (a full screen of 25 rows from row 1).
inline ScreenImage LibraryImage(std::string_view name) {
  const LibSearch found = FindLibScreen(LinkedLibrary(), FormLibKey(name));
  if (!found.found) throw std::invalid_argument("no library screen " + std::string(name));
  const SqzHeader h = *ReadSqzHeader(found.screen);
  const bool window = h.IsWindow();
  const uint8_t left = window ? h.x1 : 1, top = window ? h.y1 : 1;
  const uint8_t right = window ? h.x2 : 80;
  const uint8_t bottom = window ? h.y2 : static_cast<uint8_t>(*KindCellCount(h.kind) / 80);
  const uint16_t width = static_cast<uint16_t>(right - left + 1);
  const uint16_t height = static_cast<uint16_t>(bottom - top + 1);
  const DecodedCells d = DecodeSqzCells(found.screen.subspan(h.stream_offset),
                                        window ? width : static_cast<uint16_t>(width * height),
                                        window ? height : 1);
  ScreenImage img(left, top, right, bottom, 0);
  for (size_t i = 0; i < d.cells.size(); ++i) {
    img.Put(static_cast<uint8_t>(left + i % width), static_cast<uint8_t>(top + i / width),
            CellChar(d.cells[i]), CellAttr(d.cells[i]));
  }
  return img;
}

}  // namespace rore::screens::test
