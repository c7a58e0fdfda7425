/*
 * Builds, in code, the five screens of the configuration program's screen library. Each Compose
 * function fills a ScreenImage with frame lines, titles and text in fixed PC text attributes (low
 * nibble foreground, high nibble background) and pairs it with a type-4 SQZ header from Header.
 * LibraryScreens lists them, SqzScreenBytes compresses one screen, and BuildScreenLibrary packs
 * all five under their names with PackLibrary. The image calls take their coordinates in different
 * orders: Put, Text and SetAttr take column then row, HLine and TextIn take the row with a column
 * range, and VLine takes a column with a row range.
 */
#include "screens/library_screens.h"

#include <string>

#include "screens/lib_format.h"
#include "screens/sqz_encoder.h"

namespace rore::screens {
namespace {

using namespace cp437;

// Attributes the screens use.
constexpr uint8_t kGrey = 0x07;            // light grey on black: undescribed blanks
constexpr uint8_t kGreen = 0x02;           // the form's labels
constexpr uint8_t kLightGreen = 0x0A;      // headings and key names
constexpr uint8_t kLightCyan = 0x0B;       // frames
constexpr uint8_t kWhite = 0x0F;           // titles and key descriptions
constexpr uint8_t kBlackOnGrey = 0x70;     // the form's help line; menu highlight
constexpr uint8_t kBlackOnCyan = 0x30;     // the help screen
constexpr uint8_t kCyanOnCyan = 0x3B;      // the help screen's title and prompt
constexpr uint8_t kWhiteOnCyan = 0x3F;     // the help screen's headings
constexpr uint8_t kWhiteOnRed = 0x4F;      // the save prompt
// The colour chart's header gets this in place of a menu attribute.
constexpr uint8_t kNoMenuAttr = 0x00;

// The cell every image starts filled with, except the save prompt.
constexpr Cell kGreyBlank = MakeCell(kBlank, kGrey);

// The header values all five screens share: border 0, blinking, no menu,
// made for 25 rows.
SqzHeader Header(uint8_t screen_kind, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                 uint8_t menu_attr) {
  SqzHeader h;
  h.type = kSqzType4;
  h.kind = screen_kind;
  h.y1 = top;
  h.x1 = left;
  h.y2 = bottom;
  h.x2 = right;
  h.border = 0;
  h.blink_mode = kModeBlink;
  h.menu_flag = false;
  h.menu_attr = menu_attr;
  h.row_code = kRowCode25;
  return h;
}

// A single-line box row: `left` corner, line, `right` corner across the screen.
void Rule(ScreenImage& img, uint8_t row, uint8_t left, uint8_t line, uint8_t right,
          uint8_t attr) {
  // Uses the image's own edge columns, so the same rule fits a full screen and a window of any
  // width.
  img.Put(img.Left(), row, left, attr);
  img.HLine(row, img.Left() + 1, img.Right() - 1, line, attr);
  img.Put(img.Right(), row, right, attr);
}

// Side lines in the first and last column on rows `from` to `to`.
void Sides(ScreenImage& img, uint8_t from, uint8_t to, uint8_t attr) {
  img.VLine(img.Left(), from, to, kVertical, attr);
  img.VLine(img.Right(), from, to, kVertical, attr);
}

}  // namespace

LibraryScreen ComposeCfgMain() {
  // A full 25-row screen whose image covers columns 1 to 80 and rows 1 to 25.
  LibraryScreen s{"CFGMAIN", Header(kind::kFull25, 1, 1, 25, 80, kBlackOnGrey),
                  ScreenImage(1, 1, 80, 25, kGreyBlank)};
  ScreenImage& img = s.image;

  img.Put(1, 1, kTopLeft, kLightCyan);
  img.HLine(1, 2, 10, kHorizontal, kLightCyan);
  // The top line breaks for the title: blanks in columns 11 and 69, with the title written within
  // columns 12 to 68.
  img.Put(11, 1, kBlank, kLightCyan);
  img.TextIn(12, 68, 1, "ROREROVI Ver 1.01  The Tovar Lister Configuration Program", kLightCyan);
  img.Put(69, 1, kBlank, kLightCyan);
  img.HLine(1, 70, 79, kHorizontal, kLightCyan);
  img.Put(80, 1, kTopRight, kLightCyan);
  // Rules on rows 20, 22 and 25 split the frame into the form area, the help row and the key rows.
  Rule(img, 20, kTeeLeft, kHorizontal, kTeeRight, kLightCyan);
  Rule(img, 22, kTeeLeft, kHorizontal, kTeeRight, kLightCyan);
  Rule(img, 25, kBottomLeft, kHorizontal, kBottomRight, kLightCyan);
  // Side lines skip rows 20, 22 and 25 so that the rules' tee and corner characters are not
  // overwritten.
  Sides(img, 2, 19, kLightCyan);
  Sides(img, 21, 21, kLightCyan);
  Sides(img, 23, 24, kLightCyan);

  // Headings and labels; every label ends with its colon in column 36.
  struct Label {
    uint8_t row;
    const char* text;
    uint8_t attr;
  };
  constexpr Label kLabels[] = {
      {2, "Colors:", kLightGreen},
      {3, "Blinking Status..................:", kGreen},
      {4, "Normal Status/Header.............:", kGreen},
      {5, "High Status/Header...............:", kGreen},
      {6, "Messages.........................:", kGreen},
      {7, "Error Warning....................:", kGreen},
      {8, "Normal Text......................:", kGreen},
      {9, "Found Text.......................:", kGreen},
      {10, "Commands:", kLightGreen},
      {11, "Help Screen......................:", kGreen},
      {12, "Editor Name......................:", kGreen},
      {13, "Editor Command Parameters........:", kGreen},
      {14, "ALT-1 Printer Command............:", kGreen},
      {15, "ALT-2 Printer Command............:", kGreen},
      {16, "ALT-3 Printer Command............:", kGreen},
      {17, "Startup Video Mode (1)25 (2)43...:", kGreen},
  };
  for (const Label& l : kLabels) {
    const std::string_view text = l.text;
    // Labels are written within columns 3 to 36, so their colons line up; headings are written as
    // they are from column 3.
    if (l.attr == kGreen) {
      img.TextIn(3, 36, l.row, text, l.attr);
    } else {
      img.Text(3, l.row, text, l.attr);
    }
  }
  // Written beside the video mode label on row 17.
  img.Text(39, 17, "* Reserved *", kLightGreen);

  // The help line the form writes into.
  img.HLine(21, 2, 79, kBlank, kBlackOnGrey);

  // The key summary: key names, colons, what they do.
  struct Key {
    uint8_t row, col;
    const char* text;
    uint8_t attr;
  };
  constexpr Key kKeys[] = {
      {23, 8, "\x18\x19", kLightGreen}, {23, 10, ":", kLightCyan},
      {23, 12, "Move Between Fields", kWhite},
      {23, 35, "F1", kLightGreen},      {23, 37, ":", kLightCyan},
      {23, 39, "Help", kWhite},
      {23, 60, "F2", kLightGreen},      {23, 62, ":", kLightCyan},
      {23, 64, "Color Chart", kWhite},
      {24, 8, "F5", kLightGreen},       {24, 10, ":", kLightCyan},
      {24, 12, "Display Screen", kWhite},
      {24, 35, "F9/ENTER:", kLightGreen},
      {24, 45, "Edit Field", kWhite},
      {24, 59, "End", kLightGreen},     {24, 62, ":", kLightCyan},
      {24, 64, "Exit/Save", kWhite},
  };
  // The table lists row before column, while Text takes column before row.
  for (const Key& k : kKeys) img.Text(k.col, k.row, k.text, k.attr);
  return s;
}

LibraryScreen ComposeAtrCht() {
  // A window spanning columns 8 to 72 and rows 3 to 12, drawn with a double-line frame.
  LibraryScreen s{"ATRCHT", Header(kind::kWindow, 3, 8, 12, 72, kNoMenuAttr),
                  ScreenImage(8, 3, 72, 12, kGreyBlank)};
  ScreenImage& img = s.image;

  img.Put(8, 3, kDoubleTopLeft, kLightCyan);
  img.HLine(3, 9, 23, kDoubleHorizontal, kLightCyan);
  img.Put(24, 3, kBlank, kLightCyan);
  // The title lies within columns 25 to 54, with blanks at 24 and 55 breaking the double line.
  img.TextIn(25, 54, 3, "ROREROVI Color Selection Chart", kLightCyan);
  img.Put(55, 3, kBlank, kLightCyan);
  img.HLine(3, 56, 71, kDoubleHorizontal, kLightCyan);
  img.Put(72, 3, kDoubleTopRight, kLightCyan);

  img.Put(8, 12, kDoubleBottomLeft, kLightCyan);
  img.HLine(12, 9, 27, kDoubleHorizontal, kLightCyan);
  img.Put(28, 12, kBlank, kLightCyan);
  // The bottom line frames the prompt the same way, between blanks at 28 and 52.
  img.TextIn(29, 51, 12, "Press Any Key To Remove", kLightCyan);
  img.Put(52, 12, kBlank, kLightCyan);
  img.HLine(12, 53, 71, kDoubleHorizontal, kLightCyan);
  img.Put(72, 12, kDoubleBottomRight, kLightCyan);
  Sides(img, 4, 11, kLightCyan);

  // The chart: row 4 + r shows the numbers 16r to 16r + 15, each right-aligned
  // in its cells and wholly in the attribute it stands for.
  for (int r = 0; r < 8; ++r) {
    for (int k = 0; k < 16; ++k) {
      const int n = 16 * r + k;
      // Cell k spans 4k + 8 to 4k + 11, four columns; cell 0 starts at 9 because column 8 holds
      // the frame. For n = 37 (r 2, k 5): row 6, columns 28 to 31, text "  37" in attribute 25h.
      const int first = k == 0 ? 9 : 4 * k + 8;
      const int last = k == 0 ? 11 : 4 * k + 11;
      const uint8_t row = static_cast<uint8_t>(4 + r);
      const uint8_t attr = static_cast<uint8_t>(n);
      std::string text = n == 0 ? std::string() : std::to_string(n);  // 0 shows no digit
      // Pads on the left to the cell's width: 5 in a four-column cell becomes "   5", and 112
      // fills the three columns of cell 0 on its own.
      text.insert(0, static_cast<size_t>(last - first + 1) - text.size(), ' ');
      img.TextIn(static_cast<uint8_t>(first), static_cast<uint8_t>(last), row, text, attr);
    }
  }
  // The blanks before 8 are 88h, the first two blanks of 97 are 66h.
  for (uint8_t col = 40; col <= 42; ++col) img.SetAttr(col, 4, 0x88);
  img.SetAttr(12, 10, 0x66);
  img.SetAttr(13, 10, 0x66);
  return s;
}

LibraryScreen ComposeHlpScrn() {
  // Full screen: rows 1 to 24 get a cyan frame and text, and row 25 is put back to grey at the
  // end.
  LibraryScreen s{"HLPSCRN", Header(kind::kFull25, 1, 1, 25, 80, kBlackOnGrey),
                  ScreenImage(1, 1, 80, 25, kGreyBlank)};
  ScreenImage& img = s.image;
  img.Fill(1, 1, 80, 24, kBlank, kBlackOnCyan);

  img.Put(1, 1, kTopLeft, kBlackOnCyan);
  img.HLine(1, 2, 29, kHorizontal, kBlackOnCyan);
  // The title starts at 31 and the line resumes at 52, so columns 30 and 51 keep the black-on-cyan
  // fill.
  img.TextIn(31, 50, 1, "ROREROVI Help Screen", kCyanOnCyan);
  img.HLine(1, 52, 79, kHorizontal, kBlackOnCyan);
  img.Put(80, 1, kTopRight, kBlackOnCyan);

  img.Put(1, 24, kBottomLeft, kBlackOnCyan);
  img.HLine(24, 2, 27, kHorizontal, kBlackOnCyan);
  // Column 28 gets cyan-on-cyan, while column 52 after the prompt keeps the fill's attribute.
  img.Put(28, 24, kBlank, kCyanOnCyan);
  img.TextIn(29, 51, 24, "Press any key to Return", kCyanOnCyan);
  img.HLine(24, 53, 79, kHorizontal, kBlackOnCyan);
  img.Put(80, 24, kBottomRight, kBlackOnCyan);
  Sides(img, 2, 23, kBlackOnCyan);

  img.Text(11, 2, "Please refer to the Documentation for in depth instructions.", kBlackOnCyan);

  // Each line from column 2: an optional heading in bright white, then text.
  struct Line {
    uint8_t row;
    const char* heading;
    const char* text;
  };
  constexpr Line kLines[] = {
      {4, "", "Color entries are pretty self explaining, but remember that the Blinking"},
      {5, "", "status value will be configured for the 'foreground' color to blink on"},
      {6, "", "the background color."},
      {8, "Editor Name:", " This program must be in a path directory for TL.EXE to be able"},
      {9, "", "to find it."},
      {11, "Editor Paramaters:", " If your editor accepts switches of any kind, you can"},
      {12, "", "enter them here. DO NOT enter a filename here, unless its a switch with a"},
      {13, "", "config file name. Parameters are sent \"following\" the file name."},
      {15, "Printer Command Strings:", "  These are accessed in the reader via the ALT-1,"},
      {16, "", "ALT-2 and ALT-3 keypresses. You can send custom printer setup strings to"},
      {17, "", "your printer.  The codes must be entered in a certian format, and in"},
      {18, "", "decimal representation, not characters. For example, to send the code"},
      {19, "", "to an Epson type printer to set EMPHASIZED printing ON, the code is 27 69."},
      {21, "", "OFF would be entered as 27 70. Refer to your printer manual for the proper"},
      {22, "", "codes, and to ROREROVI.DOC for more information. The printer codes MUST be"},
      {23, "", "seperated by ONE space."},
  };
  for (const Line& l : kLines) {
    const std::string_view heading = l.heading;
    img.Text(2, l.row, heading, kWhiteOnCyan);
    // The text starts right after the heading: "Editor Name:" has 12 characters, so its text
    // starts in column 14; an empty heading puts the text in column 2.
    img.Text(static_cast<uint8_t>(2 + heading.size()), l.row, l.text, kBlackOnCyan);
  }
  // Row 20 is written here rather than in the table, within columns 2 to 79.
  img.TextIn(2, 79, 20,
             "This would be entered in ROREROVI as 27 69 , the code 27 70 to turn EMPHASIZED",
             kBlackOnCyan);

  // Row 25 lies below the help frame and goes back to grey on black.
  img.Fill(1, 25, 80, 25, kBlank, kGrey);
  return s;
}

LibraryScreen ComposeDisplay() {
  // A window of 13 rows across the full width.
  LibraryScreen s{"DISPLAY", Header(kind::kWindow, 1, 1, 13, 80, kBlackOnGrey),
                  ScreenImage(1, 1, 80, 13, kGreyBlank)};
  ScreenImage& img = s.image;

  img.Put(1, 1, kTopLeft, kLightCyan);
  img.HLine(1, 2, 28, kHorizontal, kLightCyan);
  img.Put(29, 1, kBlank, kLightCyan);
  // Both titles are white, while the frame around them is light cyan.
  img.TextIn(30, 50, 1, "SCREEN COLORS EXAMPLE", kWhite);
  img.Put(51, 1, kBlank, kLightCyan);
  img.HLine(1, 52, 79, kHorizontal, kLightCyan);
  img.Put(80, 1, kTopRight, kLightCyan);

  img.Put(1, 13, kBottomLeft, kLightCyan);
  img.HLine(13, 2, 26, kHorizontal, kLightCyan);
  img.Put(27, 13, kBlank, kLightCyan);
  img.TextIn(28, 52, 13, "PRESS ANY KEY TO PUT AWAY", kWhite);
  img.Put(53, 13, kBlank, kLightCyan);
  img.HLine(13, 54, 79, kHorizontal, kLightCyan);
  img.Put(80, 13, kBottomRight, kLightCyan);

  // Side lines stop at row 3 and resume at row 11, leaving rows 4 to 10 for the word.
  Sides(img, 2, 3, kLightCyan);
  Sides(img, 11, 12, kLightCyan);
  constexpr std::string_view kSideWord = "EXAMPLE";  // down both sides, rows 4 to 10
  // One letter per row down both edge columns: E in row 4 through E in row 10.
  for (size_t i = 0; i < kSideWord.size(); ++i) {
    const uint8_t row = static_cast<uint8_t>(4 + i);
    img.Put(1, row, static_cast<uint8_t>(kSideWord[i]), kWhite);
    img.Put(80, row, static_cast<uint8_t>(kSideWord[i]), kWhite);
  }
  return s;
}

LibraryScreen ComposeSavCfg() {
  // The whole window starts as white-on-red blanks, so the text and rules only add characters.
  LibraryScreen s{"SAVCFG", Header(kind::kWindow, 6, 26, 9, 48, kBlackOnGrey),
                  ScreenImage(26, 6, 48, 9, MakeCell(kBlank, kWhiteOnRed))};
  ScreenImage& img = s.image;
  Rule(img, 6, kTopLeft, kHorizontal, kTopRight, kWhiteOnRed);
  Sides(img, 7, 8, kWhiteOnRed);
  // Both texts are written within column ranges inside the side lines at 26 and 48.
  img.TextIn(27, 47, 7, "Configuration Changed", kWhiteOnRed);
  img.TextIn(31, 41, 8, "Save? (Y/n)", kWhiteOnRed);
  Rule(img, 9, kBottomLeft, kHorizontal, kBottomRight, kWhiteOnRed);
  return s;
}

std::vector<LibraryScreen> LibraryScreens() {
  // The bodies are stored in this order; PackLibrary sorts only the directory by name.
  std::vector<LibraryScreen> screens;
  screens.push_back(ComposeAtrCht());
  screens.push_back(ComposeDisplay());
  screens.push_back(ComposeHlpScrn());
  screens.push_back(ComposeSavCfg());
  screens.push_back(ComposeCfgMain());
  return screens;
}

std::vector<uint8_t> SqzScreenBytes(const LibraryScreen& screen) {
  // The header's IsWindow chooses the row width passed to EncodeSqz: the image's width for a
  // window, 0 for a full screen, so the header and the encoding agree.
  const size_t row_width = screen.header.IsWindow() ? screen.image.Width() : 0;
  return MakeType4Screen(screen.header, EncodeSqz(screen.image.Cells(), row_width));
}

std::vector<uint8_t> BuildScreenLibrary() {
  std::vector<LibBody> bodies;
  // Each screen's name becomes its directory key; all five names are at most 8 characters, as
  // PackLibrary requires. The call takes PackLibrary's default date.
  for (const LibraryScreen& s : LibraryScreens()) bodies.push_back({s.name, SqzScreenBytes(s)});
  return PackLibrary(bodies);
}

}  // namespace rore::screens
