#include "examples/menu_demo_screens.h"

#include "screens/lib_format.h"
#include "screens/sqz_format.h"

namespace rore::examples {
namespace {

using namespace screens::cp437;
using screens::LibraryScreen;
using screens::MakeCell;
using screens::ScreenImage;
using screens::SqzHeader;

constexpr uint8_t kGrey = 0x07;
constexpr uint8_t kTitle = 0x70;        // black on grey
constexpr uint8_t kHint = 0x0B;         // light cyan
constexpr uint8_t kListFrame = 0x1B;    // light cyan on blue
constexpr uint8_t kListText = 0x1F;     // white on blue
constexpr uint8_t kListHot = 0x1E;      // yellow on blue: the one marked letter
constexpr uint8_t kListLit = 0x70;      // the list's highlight
constexpr uint8_t kBarFrame = 0x30;     // black on cyan
constexpr uint8_t kBarTitle = 0x3F;     // white on cyan
constexpr uint8_t kBarHot = 0x34;       // red on cyan: the bar's hot letters
constexpr uint8_t kDeriveHighlight = 0; // the bar's highlight comes from its colours

// The list's box and the rectangle of its menu inside it.
constexpr uint8_t kBoxLeft = 28, kBoxTop = 4, kBoxRight = 52, kBoxBottom = 14;
constexpr uint8_t kListLeft = 29, kListTop = 6, kListRight = 51, kListBottom = 12;
// The bar's window and its menu row.
constexpr uint8_t kWinLeft = 18, kWinTop = 16, kWinRight = 62, kWinBottom = 20;
constexpr uint8_t kBarRow = 17, kBarLeft = 20, kBarRight = 60;

SqzHeader MenuHeader(uint8_t screen_kind, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
  SqzHeader h;
  h.type = screens::kSqzType4;
  h.kind = screen_kind;
  h.y1 = top;
  h.x1 = left;
  h.y2 = bottom;
  h.x2 = right;
  h.border = 0;
  h.blink_mode = screens::kModeBlink;
  h.menu_flag = true;
  h.row_code = screens::kRowCode25;
  return h;
}

void Box(ScreenImage& img, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attr) {
  img.Put(left, top, kTopLeft, attr);
  img.HLine(top, left + 1, right - 1, kHorizontal, attr);
  img.Put(right, top, kTopRight, attr);
  img.VLine(left, top + 1, bottom - 1, kVertical, attr);
  img.VLine(right, top + 1, bottom - 1, kVertical, attr);
  img.Put(left, bottom, kBottomLeft, attr);
  img.HLine(bottom, left + 1, right - 1, kHorizontal, attr);
  img.Put(right, bottom, kBottomRight, attr);
}

}  // namespace

LibraryScreen ComposeDemoList() {
  LibraryScreen s{"DEMOLIST", MenuHeader(screens::kind::kFull25, 1, 1, 25, 80),
                  ScreenImage(1, 1, 80, 25, MakeCell(kBlank, kGrey))};
  s.header.menu_attr = kListLit;
  s.header.menu_y1 = kListTop;
  s.header.menu_x1 = kListLeft;
  s.header.menu_y2 = kListBottom;
  s.header.menu_x2 = kListRight;
  ScreenImage& img = s.image;

  img.HLine(1, 1, 80, kBlank, kTitle);
  img.Text(3, 1, "menu-demo", kTitle);
  img.Text(48, 1, "a screen that carries its menu", kTitle);
  img.Text(3, 3, "Up/Down move, Enter selects, a letter picks its choice, Esc cancels.", kHint);

  img.Fill(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, kBlank, kListText);
  Box(img, kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, kListFrame);
  img.Text(kBoxLeft + 2, kBoxTop, " Choose ", kListFrame);
  // One choice a row; the line is a row without a choice.
  img.Text(kListLeft + 2, 6, "Open file", kListText);
  img.Text(kListLeft + 2, 7, "Save", kListText);
  img.Text(kListLeft + 2, 8, "Print", kListText);
  img.HLine(9, kListLeft + 1, kListRight - 1, kHorizontal, kListText);
  img.Text(kListLeft + 2, 10, "Defaults", kListText);
  img.Text(kListLeft + 2, 11, "Help", kListText);
  img.Text(kListLeft + 2, 12, "eXit", kListText);
  img.SetAttr(kListLeft + 3, 12, kListHot);

  img.Text(kOutcomeColumn - 2, kListOutcomeRow - 1, "Outcome", kHint);
  return s;
}

LibraryScreen ComposeDemoBar() {
  LibraryScreen s{"DEMOBAR", MenuHeader(screens::kind::kWindow, kWinTop, kWinLeft, kWinBottom, kWinRight),
                  ScreenImage(kWinLeft, kWinTop, kWinRight, kWinBottom, MakeCell(kBlank, kBarFrame))};
  s.header.menu_attr = kDeriveHighlight;
  s.header.menu_y1 = kBarRow;
  s.header.menu_x1 = kBarLeft;
  s.header.menu_y2 = kBarRow;
  s.header.menu_x2 = kBarRight;
  ScreenImage& img = s.image;

  Box(img, kWinLeft, kWinTop, kWinRight, kWinBottom, kBarFrame);
  img.Text(kWinLeft + 2, kWinTop, " Bar menu ", kBarTitle);
  // Each word is a choice; its hot letter is the one in another colour.
  const char* const words[] = {"File", "Edit", "View", "Help", "Quit"};
  uint8_t col = kBarLeft + 1;
  for (const char* word : words) {
    img.Text(col, kBarRow, word, kBarFrame);
    img.SetAttr(col, kBarRow, kBarHot);
    col += 8;
  }
  img.Text(kWinLeft + 2, kWinBottom - 1, "Arrows move, Enter selects, Esc cancels", kBarFrame);
  return s;
}

std::vector<LibraryScreen> DemoScreens() { return {ComposeDemoList(), ComposeDemoBar()}; }

std::vector<uint8_t> BuildDemoLibrary() {
  std::vector<screens::LibBody> bodies;
  for (const LibraryScreen& s : DemoScreens()) bodies.push_back({s.name, screens::SqzScreenBytes(s)});
  return screens::PackLibrary(bodies);
}

}  // namespace rore::examples
