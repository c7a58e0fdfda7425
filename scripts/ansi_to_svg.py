#!/usr/bin/env python3
"""Turns a terminal screen captured with `tmux capture-pane -p -e -N` into an
SVG picture in the colours of a VGA text screen.

usage: ansi_to_svg.py [--cols 80] [--rows 25] [--cursor X Y VISIBLE] < screen > picture.svg
X and Y are tmux's 0-based cursor_x and cursor_y; VISIBLE is its cursor_flag.
"""
import argparse
import html
import re
import sys

# Terminal colour numbers (ANSI order) in the VGA's text-mode palette.
PALETTE = [
    "#000000", "#AA0000", "#00AA00", "#AA5500", "#0000AA", "#AA00AA", "#00AAAA", "#AAAAAA",
    "#555555", "#FF5555", "#55FF55", "#FFFF55", "#5555FF", "#FF55FF", "#55FFFF", "#FFFFFF",
]
DEFAULT_FG, DEFAULT_BG = 7, 0
CELL_W, CELL_H, FONT_SIZE, BASELINE = 10, 20, 16, 15

SGR = re.compile(r"\x1b\[([0-9;]*)m")

# Box-drawing characters drawn as lines, so that frames join whatever the
# font: the arms (left, right, up, down), 1 single and 2 double.
BOX = {
    "─": (1, 1, 0, 0), "│": (0, 0, 1, 1), "┌": (0, 1, 0, 1), "┐": (1, 0, 0, 1), "└": (0, 1, 1, 0),
    "┘": (1, 0, 1, 0), "├": (0, 1, 1, 1), "┤": (1, 0, 1, 1), "┬": (1, 1, 0, 1), "┴": (1, 1, 1, 0),
    "┼": (1, 1, 1, 1), "═": (2, 2, 0, 0), "║": (0, 0, 2, 2), "╒": (0, 2, 0, 1), "╓": (0, 1, 0, 2),
    "╔": (0, 2, 0, 2), "╕": (2, 0, 0, 1), "╖": (1, 0, 0, 2), "╗": (2, 0, 0, 2), "╘": (0, 2, 1, 0),
    "╙": (0, 1, 2, 0), "╚": (0, 2, 2, 0), "╛": (2, 0, 1, 0), "╜": (1, 0, 2, 0), "╝": (2, 0, 2, 0),
    "╞": (0, 2, 1, 1), "╟": (0, 1, 2, 2), "╠": (0, 2, 2, 2), "╡": (2, 0, 1, 1), "╢": (1, 0, 2, 2),
    "╣": (2, 0, 2, 2), "╤": (2, 2, 0, 1), "╥": (1, 1, 0, 2), "╦": (2, 2, 0, 2), "╧": (2, 2, 1, 0),
    "╨": (1, 1, 2, 0), "╩": (2, 2, 2, 0), "╪": (2, 2, 1, 1), "╫": (1, 1, 2, 2), "╬": (2, 2, 2, 2),
}
# Block elements drawn as rectangles: (x, y, width, height) in cell fractions, opacity.
BLOCKS = {
    "█": (0, 0, 1, 1, 1), "▄": (0, 0.5, 1, 0.5, 1), "▀": (0, 0, 1, 0.5, 1), "▌": (0, 0, 0.5, 1, 1),
    "▐": (0.5, 0, 0.5, 1, 1), "░": (0, 0, 1, 1, 0.25), "▒": (0, 0, 1, 1, 0.5), "▓": (0, 0, 1, 1, 0.75),
}


def apply_sgr(pen, params):
    codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            pen.update(fg=None, bg=None, bold=False, underline=False, reverse=False)
        elif c == 1:
            pen["bold"] = True
        elif c == 22:
            pen["bold"] = False
        elif c == 4:
            pen["underline"] = True
        elif c == 24:
            pen["underline"] = False
        elif c == 7:
            pen["reverse"] = True
        elif c == 27:
            pen["reverse"] = False
        elif 30 <= c <= 37:
            pen["fg"] = c - 30
        elif 90 <= c <= 97:
            pen["fg"] = c - 90 + 8
        elif 40 <= c <= 47:
            pen["bg"] = c - 40
        elif 100 <= c <= 107:
            pen["bg"] = c - 100 + 8
        elif c == 39:
            pen["fg"] = None
        elif c == 49:
            pen["bg"] = None
        elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            pen["fg" if c == 38 else "bg"] = codes[i + 2]
            i += 2
        i += 1


def parse(text, cols, rows):
    """The screen as rows of (char, fg, bg, underline) cells."""
    pen = dict(fg=None, bg=None, bold=False, underline=False, reverse=False)
    screen = []
    for line in text.split("\n")[:rows]:
        row = []
        pos = 0
        for m in SGR.finditer(line):
            row += cells(line[pos:m.start()], pen)
            apply_sgr(pen, m.group(1))
            pos = m.end()
        row += cells(line[pos:], pen)
        row = row[:cols] + [(" ", DEFAULT_FG, DEFAULT_BG, False)] * (cols - len(row))
        screen.append(row)
    while len(screen) < rows:
        screen.append([(" ", DEFAULT_FG, DEFAULT_BG, False)] * cols)
    return screen


def cells(text, pen):
    fg = DEFAULT_FG if pen["fg"] is None else pen["fg"]
    bg = DEFAULT_BG if pen["bg"] is None else pen["bg"]
    if pen["bold"] and fg < 8:
        fg += 8
    if pen["reverse"]:
        fg, bg = bg, fg
    return [(ch, fg, bg, pen["underline"]) for ch in text if ch >= " "]


def drawn(ch):
    return ch in BOX or ch in BLOCKS


def glyph_shapes(ch, x, y, fill):
    """SVG elements for a box-drawing or block character in the cell at (x, y)."""
    left, top = x * CELL_W, y * CELL_H
    if ch in BLOCKS:
        bx, by, bw, bh, opacity = BLOCKS[ch]
        return [f'<rect x="{left + bx * CELL_W}" y="{top + by * CELL_H}" width="{bw * CELL_W}" '
                f'height="{bh * CELL_H}" fill="{fill}" fill-opacity="{opacity}"/>']
    cx, cy = left + CELL_W / 2, top + CELL_H / 2
    lines = []
    arms = BOX[ch]
    ends = [(left, cy), (left + CELL_W, cy), (cx, top), (cx, top + CELL_H)]
    for arm, (ex, ey) in zip(arms, ends):
        horizontal = ey == cy
        offsets = [0] if arm == 1 else [-2, 2] if arm == 2 else []
        for d in offsets:
            if horizontal:
                lines.append((cx, cy + d, ex, ey + d))
            else:
                lines.append((cx + d, cy, ex + d, ey))
    return [f'<line x1="{a}" y1="{b}" x2="{c}" y2="{d}" stroke="{fill}" stroke-width="1.5" '
            f'stroke-linecap="square"/>' for a, b, c, d in lines]


def colour(n):
    return PALETTE[n] if 0 <= n < 16 else PALETTE[DEFAULT_FG]


def svg(screen, cols, rows, cursor):
    width, height = cols * CELL_W, rows * CELL_H
    out = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}" font-family="DejaVu Sans Mono, Menlo, Consolas, monospace" '
        f'font-size="{FONT_SIZE}">',
        f'<rect width="{width}" height="{height}" fill="{PALETTE[0]}"/>',
    ]
    for y, row in enumerate(screen):
        x = 0
        while x < cols:  # backgrounds, one rectangle per run
            end = x
            while end < cols and row[end][2] == row[x][2]:
                end += 1
            if row[x][2] != 0:
                out.append(f'<rect x="{x * CELL_W}" y="{y * CELL_H}" width="{(end - x) * CELL_W}" '
                           f'height="{CELL_H}" fill="{colour(row[x][2])}"/>')
            x = end
        x = 0
        while x < cols:  # text, one element per run of one colour
            end = x
            while end < cols and row[end][1] == row[x][1] and row[end][3] == row[x][3]:
                end += 1
            text = "".join(" " if drawn(c[0]) else c[0] for c in row[x:end])
            if text.strip():
                deco = ' text-decoration="underline"' if row[x][3] else ""
                out.append(f'<text x="{x * CELL_W}" y="{y * CELL_H + BASELINE}" textLength="{(end - x) * CELL_W}" '
                           f'lengthAdjust="spacingAndGlyphs" xml:space="preserve" fill="{colour(row[x][1])}"{deco}>'
                           f'{html.escape(text)}</text>')
            x = end
    for y, row in enumerate(screen):
        for x, (ch, fg, _, _) in enumerate(row):
            if drawn(ch):
                out += glyph_shapes(ch, x, y, colour(fg))
    if cursor and cursor[2]:
        cx, cy = cursor[0], cursor[1]
        out.append(f'<rect x="{cx * CELL_W}" y="{cy * CELL_H + CELL_H - 4}" width="{CELL_W}" height="2" '
                   f'fill="{colour(screen[cy][cx][1])}"/>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cols", type=int, default=80)
    parser.add_argument("--rows", type=int, default=25)
    parser.add_argument("--cursor", type=int, nargs=3, metavar=("X", "Y", "VISIBLE"))
    args = parser.parse_args()
    screen = parse(sys.stdin.read(), args.cols, args.rows)
    sys.stdout.write(svg(screen, args.cols, args.rows, args.cursor))


if __name__ == "__main__":
    main()
