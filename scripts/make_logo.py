#!/usr/bin/env python3
"""Draws dist/vexa.png, the 100x50 logo that xboard shows next to the
engine's clock: the name in a blocky letter face between two rows of board
squares.  Only the standard library: the PNG is written by hand (one IDAT
chunk, filter 0 on every row), so the same script always gives the same
bytes.

    python3 scripts/make_logo.py [OUTPUT]     (default dist/vexa.png)
"""
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 100, 50
BACKGROUND = (38, 52, 44)
LIGHT = (222, 214, 186)
DARK = (120, 86, 58)
INK = (240, 234, 214)

# 5x7 letters, '#' set.
LETTERS = {
    "V": ["#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
}


def draw():
    pixels = [[BACKGROUND] * WIDTH for _ in range(HEIGHT)]
    # A row of squares along the top and the bottom edge.
    square = 5
    for x in range(WIDTH):
        for y in range(square):
            colour = LIGHT if (x // square) % 2 == 0 else DARK
            pixels[y][x] = colour
            pixels[HEIGHT - 1 - y][x] = LIGHT if colour == DARK else DARK
    # The name, each letter pixel a 3x3 block, centred.
    scale, gap = 3, 4
    text = "VEXA"
    text_width = len(text) * 5 * scale + (len(text) - 1) * gap
    left = (WIDTH - text_width) // 2
    top = (HEIGHT - 7 * scale) // 2
    for i, letter in enumerate(text):
        x0 = left + i * (5 * scale + gap)
        for row, bits in enumerate(LETTERS[letter]):
            for col, bit in enumerate(bits):
                if bit != "#":
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        pixels[top + row * scale + dy][x0 + col * scale + dx] = INK
    return pixels


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(pixels):
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)  # 8-bit RGB
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "dist", "vexa.png")
    with open(out, "wb") as f:
        f.write(png(draw()))


if __name__ == "__main__":
    main()
