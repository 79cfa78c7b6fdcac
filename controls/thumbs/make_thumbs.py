#!/usr/bin/env python3
"""Draws the track bar's thumb bitmaps as 16-colour BMP files.

Run it from anywhere; it writes the 18 bitmaps beside itself:
    python3 controls/thumbs/make_thumbs.py
The BMPs are committed, so the build never runs this script.

Every picture uses the standard 16-colour (VGA) palette. A horizontal thumb
points up, towards the standard ticks drawn along the top edge; a vertical
thumb points left, towards the ticks along the left edge (the vertical
pictures are the horizontal ones transposed, so the light still falls from
the top left). Pointer thumbs come with a mask: black where the thumb is,
white where the background shows through (the track bar ANDs the mask onto
the background and ORs the thumb over it, so the thumb is black outside its
outline). A box is a plain raised rectangle with no mask.

Each thumb has a one-pixel outline (dark grey on the top and left, black on
the bottom and right) around a raised face (white highlight inside the top
and left, dark grey shadow inside the bottom and right, silver face), so it
stands out on a light desktop background as well as on a silver one.
"""
import os
import struct

# Standard 16-colour palette (index -> RGB).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
K, D, S, W = 0, 8, 7, 15   # black, dark grey (shadow), silver (face), white (highlight)

SIZES = {"Sm": (8, 12), "Med": (12, 18), "Lg": (16, 24)}   # horizontal width x height


def write_bmp(path, pixels):
    """pixels: list of rows (top first) of palette indexes."""
    height, width = len(pixels), len(pixels[0])
    row_bytes = ((width * 4 + 31) // 32) * 4
    data = bytearray()
    for row in reversed(pixels):                       # BMP rows run bottom-up
        line = bytearray()
        for x in range(0, width, 2):
            hi = row[x]
            lo = row[x + 1] if x + 1 < width else 0
            line.append((hi << 4) | lo)
        line.extend(b"\0" * (row_bytes - len(line)))
        data.extend(line)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(data), 2835, 2835, 16, 16)
    with open(path, "wb") as f:
        f.write(header + info + palette + data)


def pointer_span(width, y):
    """Columns [left, right] covered by a horizontal pointer thumb on row y."""
    tip = width // 2
    if y < tip:
        return tip - 1 - y, width - tip + y
    return 0, width - 1


def horz_pointer(width, height):
    thumb = [[K] * width for _ in range(height)]
    mask = [[W] * width for _ in range(height)]
    for y in range(height):
        left, right = pointer_span(width, y)
        for x in range(left, right + 1):
            mask[y][x] = K
            if y == height - 1 or x == right:
                colour = K                      # outline, lit side: bottom row, right edge
            elif x == left:
                colour = D                      # outline, shadow side: left edge and slope
            elif y == height - 2 or x == right - 1:
                colour = D                      # inner shadow
            elif x == left + 1:
                colour = W                      # inner highlight along the left edge and slope
            else:
                colour = S
            thumb[y][x] = colour
    return thumb, mask


def horz_box(width, height):
    box = [[S] * width for _ in range(height)]
    for y in range(height):
        for x in range(width):
            if y == height - 1 or x == width - 1:
                box[y][x] = K                   # outline, bottom and right
            elif y == 0 or x == 0:
                box[y][x] = D                   # outline, top and left
            elif y == height - 2 or x == width - 2:
                box[y][x] = D                   # inner shadow
            elif y == 1 or x == 1:
                box[y][x] = W                   # inner highlight
    return box


def transpose(pixels):
    return [list(col) for col in zip(*pixels)]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for prefix, (width, height) in SIZES.items():
        thumb, mask = horz_pointer(width, height)
        box = horz_box(width, height)
        pictures = {
            "HorzThumb": thumb, "HorzThumbMask": mask, "HorzBox": box,
            "VertThumb": transpose(thumb), "VertThumbMask": transpose(mask),
            "VertBox": transpose(box),
        }
        for name, pixels in pictures.items():
            write_bmp(os.path.join(here, prefix + name + ".bmp"), pixels)


if __name__ == "__main__":
    main()
