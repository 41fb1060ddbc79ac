#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A PNG encoder built on zlib alone, so the files the decoder is tested with
// do not come from the library it is built on.

enum PngColourType : int {
    PNG_GREY = 0,
    PNG_RGB = 2,
    PNG_PALETTE = 3,
    PNG_GREY_ALPHA = 4,
    PNG_RGBA = 6,
};

struct PngImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int colourType = PNG_RGBA;
    int bitDepth = 8;
    // Top row first, channels of a pixel side by side, each value as stored
    // at `bitDepth` (a palette index for PNG_PALETTE).
    std::vector<std::uint16_t> samples;
    // Red, green, blue per entry; written as PLTE when not empty.
    std::vector<std::uint8_t> palette;
    // Written as tRNS when not empty: one alpha per palette entry (any count),
    // the grey key, or the red, green and blue of the key colour.
    std::vector<std::uint16_t> trns;
    bool interlaced = false;
    // Whole chunks (see pngChunk) placed straight after IHDR.
    std::vector<std::string> extraChunks;
};

// An image of the given kind and size; palette, transparency and the rest
// left empty for the caller to fill in.
PngImage makePngImage(int colourType, int bitDepth, std::uint32_t width, std::uint32_t height,
                      std::vector<std::uint16_t> samples);

// The file: signature, IHDR, extra chunks, PLTE, tRNS, one IDAT, IEND.
// Rows cycle through the five filter types so all of them are exercised.
std::string encodePng(const PngImage& image);

std::string pngSignature();

// Samples per pixel: 1 for grey and palette, 2, 3 or 4 for the others.
int pngChannelCount(int colourType);

// Length, type, data and the CRC over type and data.
std::string pngChunk(const std::string& type, const std::string& data);

// An IHDR chunk claiming whatever the caller likes.
std::string pngHeaderChunk(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType,
                           bool interlaced = false);

// A zlib stream of `data`, for hand-made IDAT chunks.
std::string zlibCompress(const std::string& data);

// Signature, the given header chunk, one IDAT holding `scanlines` (filter
// bytes included) and IEND: a file whose header may claim anything.
std::string pngWithScanlines(const std::string& headerChunk, const std::string& scanlines);

// The 32-bit big-endian number at byte `at`, as a chunk's length is stored.
std::uint32_t readBigEndian32(const std::string& bytes, std::size_t at);

// `png` with the CRC of its first chunk of type `type` made wrong.
std::string corruptCrc(std::string png, const std::string& type);

// Byte offset of the first chunk of type `type` (its length field), or
// std::string::npos.
std::size_t findChunk(const std::string& png, const std::string& type);

} // namespace testsupport
