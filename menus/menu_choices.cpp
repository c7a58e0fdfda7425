// A menu's choices as the screen shows them: finding them and their hot
// letters, their texts, and the highlight bar.
#include <algorithm>
#include <span>

#include "menus/menu_chars.h"
#include "menus/menu_engine.h"
#include "video/up_case_char.h"

namespace rore::menus {

namespace {

constexpr uint8_t kBlank = ' ';
constexpr uint16_t kBlankCell = 0x0720;
constexpr uint8_t kSwapColours = 0x77;  // swaps foreground and background, keeps bits 3 and 7

uint8_t CharOf(uint16_t cell) { return cell & 0xFF; }
uint8_t AttrOf(uint16_t cell) { return cell >> 8; }
uint8_t Up(uint16_t cell) { return video::UpCaseChar(CharOf(cell)); }

}  // namespace

int32_t MenuEngine::ScreenCells() const {
  return int32_t{video_.settings.ScreenRows} * video_.settings.ScreenCols;
}

int32_t MenuEngine::CellIndex(int32_t col, int32_t row) const {
  return (row - 1) * video_.settings.ScreenCols + (col - 1);
}

pc::FarPtr MenuEngine::CellPtr(int32_t index) const {
  const auto& s = video_.settings;
  const int32_t row = index / s.ScreenCols;
  const int32_t col = index % s.ScreenCols;
  return video::Advance(s.VideoBase, static_cast<uint32_t>(row * s.RowBytes + col * 2));
}

uint16_t MenuEngine::CellAt(int32_t index) const {
  if (index < 0 || index >= ScreenCells()) return kBlankCell;
  return pc_.PeekWord(CellPtr(index));
}

uint8_t MenuEngine::ChoiceKey(uint16_t pos) const {
  return pos < run_.ChoiceKeys.size() ? run_.ChoiceKeys[pos] : kNoChoice;
}

uint8_t MenuEngine::HighlightAttr(int32_t source_index) const {
  if (vars_.MenuAttr != 0) return vars_.MenuAttr;
  return AttrOf(CellAt(source_index)) ^ kSwapColours;
}

void MenuEngine::SaveCells(int32_t from_index, uint16_t count) {
  run_.saved_from = CellPtr(from_index);
  run_.saved_count = count;
  if (!run_.SavedCells.IsNil()) {
    video_.MoveCells(run_.saved_from, run_.SavedCells, count);
  } else {
    for (uint16_t i = 0; i < count; ++i) run_.spare[i] = CellAt(from_index + i);
  }
}

void MenuEngine::RestoreSavedCells() {
  if (run_.saved_count == 0) return;
  if (!run_.SavedCells.IsNil()) {
    video_.PutCells(run_.SavedCells, run_.saved_from, run_.saved_count);
  } else {
    video_.PutCells(std::span<const uint16_t>(run_.spare.data(), run_.saved_count), run_.saved_from);
  }
}

MenuEngine::ListScan MenuEngine::ScanMenuList() {
  const int rows = video_.settings.ScreenRows;
  run_.ChoiceKeys.assign(rows + 1, kNoChoice);

  const int top = std::max<int>(run_.top, 1);
  const int bottom = std::min<int>(run_.bottom, rows);
  for (int r = top; r <= bottom; ++r) {
    int col = run_.left;
    while (col <= run_.right && !IsListLetter(Up(CellAt(CellIndex(col, r))))) ++col;
    if (col > run_.right) continue;

    const uint16_t first = CellAt(CellIndex(col, r));
    uint8_t hot = Up(first);
    // A single letter in another colour than the first one is the hot letter.
    int marked = 0;
    uint8_t marked_letter = 0;
    for (int c = col + 1; c <= run_.right && marked < 2; ++c) {
      const uint16_t cell = CellAt(CellIndex(c, r));
      if (AttrOf(cell) != AttrOf(first) && IsListLetter(Up(cell))) {
        ++marked;
        marked_letter = Up(cell);
      }
    }
    if (marked == 1) hot = marked_letter;
    run_.ChoiceKeys[r] = hot;
  }

  // The last screen row never counts as the first or last choice.
  ListScan scan;
  for (int r = 1; r <= rows - 1; ++r) {
    if (run_.ChoiceKeys[r] == kNoChoice) continue;
    if (scan.first == 0) scan.first = r;
    scan.last = r;
  }
  return scan;
}

std::string MenuEngine::ListChoiceText(uint16_t row) {
  const int cols = video_.settings.ScreenCols;
  if (row < 1 || row > video_.settings.ScreenRows) return {};
  const int32_t row_end = CellIndex(cols, row);
  int32_t i = std::min(CellIndex(run_.left, row), row_end);
  while (i < row_end && !IsBarLetter(Up(CellAt(i)))) ++i;

  // The text runs on, into the next row if need be, to the first blank; it
  // stops at the end of the screen.
  std::string text(1, static_cast<char>(Up(CellAt(i))));
  for (++i; i < ScreenCells(); ++i) {
    text.push_back(static_cast<char>(Up(CellAt(i))));
    if (text.back() == kBlank || static_cast<int>(text.size()) > cols) break;
  }
  if (text.back() == kBlank) text.pop_back();
  return text;
}

void MenuEngine::ToggleListHighlight(uint16_t row) {
  const int width = run_.right - run_.left + 1;
  if (width < 1 || row < 1 || row > video_.settings.ScreenRows) return;
  if (run_.paint_next) {
    const int32_t from = CellIndex(run_.left, row);
    const uint8_t attr = HighlightAttr(from);
    SaveCells(from, static_cast<uint16_t>(width));
    video_.FillAttr(static_cast<uint16_t>(width), static_cast<uint8_t>(row), run_.left, attr);
  } else {
    RestoreSavedCells();
  }
  run_.paint_next = !run_.paint_next;
}

uint16_t MenuEngine::ScanMenuBar() {
  run_.ChoiceKeys.assign(kMaxBarChoices + 1, kNoChoice);
  run_.bar.fill(BarChoice{});
  const int row = run_.top;
  if (row < 1 || row > video_.settings.ScreenRows) return 0;
  const int max_choices = std::min(kMaxBarChoices, video_.settings.ScreenRows - 1);

  uint16_t n = 0;
  int col = run_.left;
  int j = 1;
  do {
    while (col <= run_.right && !IsBarLetter(Up(CellAt(CellIndex(col, row))))) ++col;
    if (col > run_.right) break;

    BarChoice& choice = run_.bar[j];
    choice.start = col;
    choice.hot = Up(CellAt(CellIndex(col, row)));
    n = j;
    ++col;
    choice.end = choice.start;
    while (col <= run_.right && IsLabelChar(CharOf(CellAt(CellIndex(col, row))))) {
      choice.end = col;
      ++col;
    }
    ++col;  // past the cell that ended the label

    if (choice.end > choice.start) {
      // The label's letters are compared with the bar's colour before it; on
      // the screen's first cell there is none, so with the label's own.
      const int32_t before = CellIndex(choice.start, row) - 1;
      const uint8_t background =
          AttrOf(CellAt(before >= 0 ? before : CellIndex(choice.start, row)));
      int marked = 0;
      uint8_t marked_letter = 0;
      for (int c = choice.start; c <= choice.end; ++c) {
        const uint16_t cell = CellAt(CellIndex(c, row));
        if (AttrOf(cell) != background && IsBarLetter(Up(cell))) {
          ++marked;
          marked_letter = Up(cell);
        }
      }
      if (marked == 1) choice.hot = marked_letter;
    }
    run_.ChoiceKeys[j] = choice.hot;
    ++j;
  } while (col <= run_.right && j <= max_choices);
  return n;
}

std::string MenuEngine::BarChoiceText(uint16_t choice) {
  if (choice < 1 || choice > kMaxBarChoices) return {};
  const BarChoice& c = run_.bar[choice];
  if (c.start == 0) return {};
  std::string text;
  for (int col = c.start; col <= c.end && text.size() < 80; ++col) {
    text.push_back(static_cast<char>(Up(CellAt(CellIndex(col, run_.top)))));
  }
  return text;
}

void MenuEngine::ToggleBarHighlight(uint16_t choice) {
  if (choice < 1 || choice > kMaxBarChoices) return;
  const BarChoice& c = run_.bar[choice];
  if (c.start == 0) return;
  if (run_.paint_next) {
    // The bar is the label and one column on each side, inside the rectangle.
    const int h1 = c.start == run_.left ? c.start : c.start - 1;
    const int h2 = c.end == run_.right ? c.end : c.end + 1;
    const int32_t bar_from = CellIndex(h1, run_.top);
    // One cell more than the bar is saved on its left, unless the bar starts
    // the screen or that would not fit SavedCells.
    int32_t from = bar_from - 1;
    int count = h2 - h1 + 2;
    if (from < 0 || count > kSavedCellsCapacity) {
      from = bar_from;
      count = h2 - h1 + 1;
    }
    int32_t source = bar_from + 1;
    if (source >= ScreenCells()) source = bar_from;
    const uint8_t attr = HighlightAttr(source);
    SaveCells(from, static_cast<uint16_t>(count));
    video_.FillAttr(static_cast<uint16_t>(h2 - h1 + 1), run_.top, static_cast<uint16_t>(h1), attr);
  } else {
    RestoreSavedCells();
  }
  run_.paint_next = !run_.paint_next;
}

}  // namespace rore::menus
