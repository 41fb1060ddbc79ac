"""PNG files assembled with zlib alone, for the texture generator, the PNG
fuzzer's seeds and the end-to-end tests: none of them may depend on the
decoder they feed.
"""

import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
GREY, RGB, PALETTE, GREY_ALPHA, RGBA = 0, 2, 3, 4, 6
# Adam7: (first x, first y, x step, y step) of each pass.
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]


def chunk(kind, data):
    """Length, type, data and the CRC over type and data."""
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))


def header_chunk(width, height, depth=8, colour=RGBA, interlaced=False):
    """An IHDR chunk claiming whatever the caller likes."""
    return chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0,
                                      1 if interlaced else 0))


def png_file(width, height, depth, colour, scanlines, interlaced=False, before=(), after=(),
             idat_parts=1, level=-1):
    """The whole file: signature, IHDR, the `before` chunks, `scanlines`
    (filter bytes included) compressed at `level` and split over
    `idat_parts` IDAT chunks, the `after` chunks and IEND."""
    data = zlib.compress(scanlines, level)
    step = max(1, -(-len(data) // idat_parts))
    idats = b"".join(chunk(b"IDAT", data[i:i + step]) for i in range(0, len(data), step))
    return (SIGNATURE + header_chunk(width, height, depth, colour, interlaced) +
            b"".join(before) + idats + b"".join(after) + chunk(b"IEND", b""))
