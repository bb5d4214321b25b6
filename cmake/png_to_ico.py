#!/usr/bin/env python3
"""Converts the program's icon (a palette PNG of at most 16 colours, as scripts/make-icon
draws it) into a Windows .ico with one 16-colour image, the classic format every Windows
version and Wine show. Standard library only: runs at build time on any build machine.

usage: png_to_ico.py in.png out.ico
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    pos, chunks = 8, {}
    idat = b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IDAT":
            idat += body
        else:
            chunks[kind] = body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    if colour != 3 or depth != 8 or interlace != 0:
        sys.exit(f"{path}: expected an 8-bit palette PNG without interlacing")
    palette = [tuple(chunks[b"PLTE"][i:i + 3]) for i in range(0, len(chunks[b"PLTE"]), 3)]
    raw = zlib.decompress(idat)
    rows, prev, pos = [], bytearray(width), 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + width])
        pos += 1 + width
        for x in range(width):  # one byte per pixel: the left neighbour is x - 1
            a = line[x - 1] if x else 0
            b = prev[x]
            c = prev[x - 1] if x else 0
            if kind == 1:
                line[x] = (line[x] + a) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + b) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[x] = (line[x] + pred) & 0xFF
        rows.append(bytes(line))
        prev = line
    return width, height, palette, rows


def ico_16_colours(width, height, palette, rows):
    used = sorted({i for row in rows for i in row})
    if len(used) > 16:
        sys.exit("the icon uses more than 16 colours")
    index = {old: new for new, old in enumerate(used)}
    colours = [palette[i] for i in used] + [(0, 0, 0)] * (16 - len(used))
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
    xor_stride = ((width * 4 + 31) // 32) * 4
    and_stride = ((width + 31) // 32) * 4
    xor, mask = b"", b"\0" * and_stride * height  # every pixel opaque
    for row in reversed(rows):  # bottom-up
        line = bytearray(xor_stride)
        for x, i in enumerate(row):
            line[x // 2] |= index[i] << (4 if x % 2 == 0 else 0)
        xor += bytes(line)
    image = header + table + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    width, height, palette, rows = read_png(sys.argv[1])
    with open(sys.argv[2], "wb") as out:
        out.write(ico_16_colours(width, height, palette, rows))


if __name__ == "__main__":
    main()
