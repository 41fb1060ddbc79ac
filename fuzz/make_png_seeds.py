"""Writes the PNG fuzzer's seed corpus (fuzz/corpus/png/): one tiny file for
each colour type and bit depth, interlaced and not, with palette and
transparency chunks, text chunks and image data split over several IDATs.
The files are made here with zlib alone and committed; run this again only
to change the set.
"""

import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "png")
sys.path.insert(0, os.path.join(HERE, "..", "tools"))

from pngfile import ADAM7, GREY, GREY_ALPHA, PALETTE, RGB, RGBA, chunk, png_file  # noqa: E402

CHANNELS = {GREY: 1, RGB: 3, PALETTE: 1, GREY_ALPHA: 2, RGBA: 4}


def pack_row(samples, depth):
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    per_byte = 8 // depth
    out = bytearray()
    for i in range(0, len(samples), per_byte):
        byte = 0
        for j in range(per_byte):
            value = samples[i + j] if i + j < len(samples) else 0
            byte |= value << (8 - depth * (j + 1))
        out.append(byte)
    return bytes(out)


def scanlines(width, height, colour, depth, interlaced):
    """Filtered scanlines: the filter type cycles through 0 to 4 by row; only
    type 0 changes nothing, and the others are written as if the previous
    bytes were zero, which decodes to different but valid pixels."""
    channels = CHANNELS[colour]
    top = (1 << depth) - 1

    def sample(x, y, c):
        return (x * 7 + y * 13 + c * 5) % (top + 1)

    out = bytearray()
    row_index = 0
    for x0, y0, dx, dy in (ADAM7 if interlaced else [(0, 0, 1, 1)]):
        xs = range(x0, width, dx)
        if not xs:
            continue
        for y in range(y0, height, dy):
            samples = [sample(x, y, c) for x in xs for c in range(channels)]
            out.append(row_index % 5)
            out += pack_row(samples, depth)
            row_index += 1
    return bytes(out)


def png(width, height, colour, depth, interlaced=False, before=(), idat_parts=1, after=()):
    return png_file(width, height, depth, colour,
                    scanlines(width, height, colour, depth, interlaced), interlaced=interlaced,
                    before=before, after=after, idat_parts=idat_parts, level=9)


def main():
    palette = chunk(b"PLTE", bytes(range(0, 48)))
    seeds = {
        "rgba8.png": png(4, 4, RGBA, 8),
        "rgba16_interlaced.png": png(9, 9, RGBA, 16, interlaced=True),
        "rgb8_colour_key.png": png(3, 2, RGB, 8, before=[chunk(b"tRNS", b"\0\0\0\7\0\16")]),
        "rgb16.png": png(2, 3, RGB, 16),
        "grey1.png": png(10, 2, GREY, 1),
        "grey2_interlaced.png": png(5, 5, GREY, 2, interlaced=True),
        "grey4.png": png(3, 3, GREY, 4),
        "grey8_key.png": png(4, 2, GREY, 8, before=[chunk(b"tRNS", b"\0\5")]),
        "grey16.png": png(2, 2, GREY, 16),
        "grey_alpha8.png": png(3, 3, GREY_ALPHA, 8),
        "grey_alpha16_interlaced.png": png(4, 4, GREY_ALPHA, 16, interlaced=True),
        "palette4_trns.png": png(5, 3, PALETTE, 4,
                                 before=[palette, chunk(b"tRNS", b"\x00\x80\xff")]),
        "palette8_interlaced.png": png(8, 8, PALETTE, 8, interlaced=True,
                                       before=[chunk(b"PLTE", bytes(i % 251 for i in range(768)))]),
        "palette1.png": png(9, 2, PALETTE, 1, before=[chunk(b"PLTE", b"\0\0\0\xff\xff\xff")]),
        "text_chunks.png": png(2, 2, RGBA, 8, before=[
            chunk(b"tEXt", b"Title\0seed"),
            chunk(b"zTXt", b"Comment\0\0" + zlib.compress(b"x" * 4096)),
            chunk(b"iTXt", b"Author\0\0\0en\0\0nobody"),
        ], after=[chunk(b"tEXt", b"After\0image")]),
        "ancillary_chunks.png": png(3, 3, RGB, 8, before=[
            chunk(b"gAMA", struct.pack(">I", 45455)),
            chunk(b"sBIT", b"\5\6\5"),
            chunk(b"pHYs", struct.pack(">IIB", 2835, 2835, 1)),
            chunk(b"bKGD", b"\0\1\0\2\0\3"),
            chunk(b"iCCP", b"none\0\0" + zlib.compress(b"\0" * 128)),
        ]),
        "split_idat.png": png(6, 6, RGBA, 8, idat_parts=4),
    }
    os.makedirs(OUT, exist_ok=True)
    for name, data in sorted(seeds.items()):
        with open(os.path.join(OUT, name), "wb") as out:
            out.write(data)
        print("%-30s %5d bytes" % (name, len(data)))


if __name__ == "__main__":
    main()
