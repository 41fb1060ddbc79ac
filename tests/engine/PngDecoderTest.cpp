/*
 * Feeds PNG files built in memory to decodePNG and compares the return code, the size and the RGBA
 * bytes with exact expectations. Tables of cases drive most of it: conversions, sizes,
 * interlacing, extra chunks and failures each have a case struct, a parameterised fixture and one
 * test body. The test bodies encode an image or take prepared bytes, then go through the decode
 * helper, which gathers all outputs in one Decoded value. Failure cases also check how much memory
 * the output vector took and that nothing was printed.
 */
#include "engine/PngDecoder.h"
#include "support/PngWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using testsupport::makePngImage;
using testsupport::PngImage;
using Bytes = std::vector<unsigned char>;
using Samples = std::vector<std::uint16_t>;

// Everything one call to decodePNG gives back, so that a test can hold two results side by side,
// as the interlace test does.
struct Decoded {
    int code;
    Bytes rgba;
    unsigned long width;
    unsigned long height;
};

Decoded decode(const std::string& png) {
    // Sizes start at zero and the buffer starts without capacity, so any capacity seen afterwards
    // was reserved by the decoder.
    Decoded result{0, {}, 0, 0};
    // The trailing RGBA flag is left at its default; OnlyRgbaOutputIsOffered is the test that
    // passes it.
    result.code = Vantor::decodePNG(result.rgba, result.width, result.height,
                                    reinterpret_cast<const unsigned char*>(png.data()), png.size());
    return result;
}

// Distinct values that vary along both axes, so a pixel landing in the wrong
// place (a misplaced row or interlace pass) shows.
Samples pattern(std::uint32_t width, std::uint32_t height, int channels, int bitDepth) {
    Samples samples;
    // Keeps each sample within its bit depth: depth 2 gives mask 3, depth 16 gives 0xffff. The
    // shift is done on an unsigned value.
    const unsigned mask = (1u << bitDepth) - 1;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                // Samples are stored row by row with the channels of a pixel together. At depth 8
                // the pixel (1, 0) starts with 7919 & 255 = 239 and (0, 1) with 104729 & 255 = 25.
                // At depth 1 only the parity is left and, all factors being odd, neighbours along
                // either axis differ.
                samples.push_back(
                    static_cast<std::uint16_t>((x * 7919 + y * 104729 + c * 31) & mask));
            }
        }
    }
    return samples;
}

// ---------------------------------------------------------------------------
// Every colour type and bit depth into exact RGBA bytes.

struct ConversionCase {
    const char* name;
    int colourType;
    int bitDepth;
    std::uint32_t width;
    std::uint32_t height;
    // One value per channel at the image's own bit depth, not yet scaled: 3 is the maximum at
    // depth 2. Palette images hold indices here.
    Samples samples;
    // Red, green and blue in turn for each entry; empty for types without a palette.
    std::vector<std::uint8_t> palette;
    // The meaning depends on the colour type: alpha by palette index for palette images, or a
    // single colour key with one value per channel for grey and RGB. Empty means no transparency
    // data.
    Samples trns;
    // The expected output, four bytes per pixel with no padding between rows.
    Bytes rgba;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in a
// failure message instead of a dump of the struct's bytes.
void PrintTo(const ConversionCase& c, std::ostream* os) {
    *os << c.name;
}

using testsupport::PNG_GREY;
using testsupport::PNG_GREY_ALPHA;
using testsupport::PNG_PALETTE;
using testsupport::PNG_RGB;
using testsupport::PNG_RGBA;

// Four entries of three bytes each: index 1 starts at byte 3 and is 40, 50, 60. Four is also the
// most that a 2-bit index can address.
const std::vector<std::uint8_t> FOUR_COLOURS = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};

// Small grey samples are multiplied up to the full range: by 255 at depth 1, by 85 at depth 2 and
// by 17 at depth 4, so 7 becomes 119. Widths such as 3 at depth 1 or 5 at depth 2 leave a row
// ending inside a byte, and the next row must start on a new one. The table copies FOUR_COLOURS
// during initialisation, which runs in order of definition, so that vector has to stay above it.
const std::vector<ConversionCase> CONVERSIONS = {
    // Grey goes into R, G and B; samples under 8 bits are scaled to 0-255.
    {"Grey1", PNG_GREY, 1, 3, 2, {0, 1, 0, 1, 1, 0}, {}, {}, {0,   0,   0,   255, 255, 255,
                                                              255, 255, 0,   0,   0,   255,
                                                              255, 255, 255, 255, 255, 255,
                                                              255, 255, 0,   0,   0,   255}},
    {"Grey2", PNG_GREY, 2, 5, 1, {0, 1, 2, 3, 1}, {}, {}, {0,   0,   0,   255, 85,  85,  85,
                                                           255, 170, 170, 170, 255, 255, 255,
                                                           255, 255, 85,  85,  85,  255}},
    {"Grey4",
     PNG_GREY,
     4,
     3,
     1,
     {0, 7, 15},
     {},
     {},
     {0, 0, 0, 255, 119, 119, 119, 255, 255, 255, 255, 255}},
    {"Grey8",
     PNG_GREY,
     8,
     3,
     1,
     {0, 127, 255},
     {},
     {},
     {0, 0, 0, 255, 127, 127, 127, 255, 255, 255, 255, 255}},
    // The high byte, not a rounded scaling: 0x12ff would round to 0x13.
    {"Grey16",
     PNG_GREY,
     16,
     2,
     1,
     {0x12ff, 0xab00},
     {},
     {},
     {0x12, 0x12, 0x12, 255, 0xab, 0xab, 0xab, 255}},
    {"GreyAlpha8",
     PNG_GREY_ALPHA,
     8,
     2,
     1,
     {10, 0, 200, 128},
     {},
     {},
     {10, 10, 10, 0, 200, 200, 200, 128}},
    {"GreyAlpha16", PNG_GREY_ALPHA, 16, 1, 1, {0x80ff, 0x4001}, {}, {}, {0x80, 0x80, 0x80, 0x40}},
    {"Rgb8",
     PNG_RGB,
     8,
     2,
     1,
     {1, 2, 3, 250, 251, 252},
     {},
     {},
     {1, 2, 3, 255, 250, 251, 252, 255}},
    {"Rgb16", PNG_RGB, 16, 1, 1, {0x0102, 0x03ff, 0xfe00}, {}, {}, {0x01, 0x03, 0xfe, 255}},
    {"Rgba8", PNG_RGBA, 8, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}, {}, {}, {1, 2, 3, 4, 5, 6, 7, 8}},
    {"Rgba16",
     PNG_RGBA,
     16,
     1,
     2,
     {0x1180, 0x22ff, 0x3300, 0x44aa, 0xffff, 0x0000, 0x7f7f, 0x8000},
     {},
     {},
     {0x11, 0x22, 0x33, 0x44, 0xff, 0x00, 0x7f, 0x80}},
    // A palette without tRNS is opaque.
    {"Palette1",
     PNG_PALETTE,
     1,
     3,
     1,
     {1, 0, 1},
     FOUR_COLOURS,
     {},
     {40, 50, 60, 255, 10, 20, 30, 255, 40, 50, 60, 255}},
    {"Palette2", PNG_PALETTE, 2, 5, 1, {3, 2, 1, 0, 3}, FOUR_COLOURS, {}, {100, 110, 120, 255,
                                                                           70,  80,  90,  255,
                                                                           40,  50,  60,  255,
                                                                           10,  20,  30,  255,
                                                                           100, 110, 120, 255}},
    {"Palette4",
     PNG_PALETTE,
     4,
     3,
     1,
     {2, 0, 3},
     FOUR_COLOURS,
     {},
     {70, 80, 90, 255, 10, 20, 30, 255, 100, 110, 120, 255}},
    {"Palette8",
     PNG_PALETTE,
     8,
     2,
     1,
     {3, 1},
     FOUR_COLOURS,
     {},
     {100, 110, 120, 255, 40, 50, 60, 255}},
    // tRNS shorter than the palette: the entries past its end are opaque.
    {"PaletteShortTrns",
     PNG_PALETTE,
     8,
     4,
     1,
     {0, 1, 2, 3},
     FOUR_COLOURS,
     {0, 128},
     {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255, 100, 110, 120, 255}},
    {"PaletteFullTrns",
     PNG_PALETTE,
     4,
     4,
     1,
     {3, 2, 1, 0},
     FOUR_COLOURS,
     {7, 0, 255, 64},
     {100, 110, 120, 64, 70, 80, 90, 255, 40, 50, 60, 0, 10, 20, 30, 7}},
    // Colour keys: alpha 0 on exactly the key, 255 on everything else.
    {"GreyKey8",
     PNG_GREY,
     8,
     3,
     1,
     {7, 8, 200},
     {},
     {7},
     {7, 7, 7, 0, 8, 8, 8, 255, 200, 200, 200, 255}},
    {"GreyKey2",
     PNG_GREY,
     2,
     4,
     1,
     {0, 1, 2, 3},
     {},
     {2},
     {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 0, 255, 255, 255, 255}},
    // The key is matched on all 16 bits, before the low byte is dropped.
    {"GreyKey16",
     PNG_GREY,
     16,
     2,
     1,
     {0x1234, 0x1299},
     {},
     {0x1234},
     {0x12, 0x12, 0x12, 0, 0x12, 0x12, 0x12, 255}},
    {"RgbKey8",
     PNG_RGB,
     8,
     3,
     1,
     {10, 20, 30, 10, 20, 31, 0, 0, 0},
     {},
     {10, 20, 30},
     {10, 20, 30, 0, 10, 20, 31, 255, 0, 0, 0, 255}},
    {"RgbKey16",
     PNG_RGB,
     16,
     2,
     1,
     {0x0a00, 0x1400, 0x1e00, 0x0a00, 0x1400, 0x1e01},
     {},
     {0x0a00, 0x1400, 0x1e00},
     {0x0a, 0x14, 0x1e, 0, 0x0a, 0x14, 0x1e, 255}},
};

// The bool in the tuple says whether the file is written interlaced. Each conversion runs with
// both values.
class PngConversionTest : public ::testing::TestWithParam<std::tuple<ConversionCase, bool>> {};

TEST_P(PngConversionTest, DecodesToExactRgba) {
    const auto& [c, interlaced] = GetParam();
    PngImage image = makePngImage(c.colourType, c.bitDepth, c.width, c.height, c.samples);
    image.palette = c.palette;
    image.trns = c.trns;
    // Only the encoding changes with this flag. The expected bytes are the same for both layouts,
    // so the decoder has to put interlaced pixels back in plain row order.
    image.interlaced = interlaced;

    const Decoded decoded = decode(testsupport::encodePng(image));

    // Ends the test on a failed decode, where comparing size and pixels would only add noise.
    ASSERT_EQ(decoded.code, Vantor::PNG_OK);
    EXPECT_EQ(decoded.width, c.width);
    EXPECT_EQ(decoded.height, c.height);
    EXPECT_EQ(decoded.rgba, c.rgba);
}

INSTANTIATE_TEST_SUITE_P(AllTypes, PngConversionTest,
                         ::testing::Combine(::testing::ValuesIn(CONVERSIONS), ::testing::Bool()),
                         [](const auto& info) {
                             // Test names must be unique within the suite, and each case appears
                             // twice, so the layout is appended: Grey1Interlaced and
                             // Grey1Progressive.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Interlaced" : "Progressive");
                         });

// ---------------------------------------------------------------------------
// Sizes: reported as in the header, rows top first, no padding. The sides at
// exactly the limit must still be accepted.

struct SizeCase {
    std::uint32_t width;
    std::uint32_t height;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.width << " x " << c.height;
}

class PngSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PngSizeTest, ReportsSizeAndKeepsRowsTopFirst) {
    const SizeCase size = GetParam();
    // With 8-bit RGBA the samples are already the output bytes, so the input serves as its own
    // expected result and large sizes need no table.
    const PngImage image =
        makePngImage(PNG_RGBA, 8, size.width, size.height, pattern(size.width, size.height, 4, 8));

    const Decoded decoded = decode(testsupport::encodePng(image));

    ASSERT_EQ(decoded.code, Vantor::PNG_OK);
    EXPECT_EQ(decoded.width, size.width);
    EXPECT_EQ(decoded.height, size.height);
    // Narrows 16-bit samples to bytes. Nothing is lost, because pattern masked them to 255 at
    // depth 8.
    EXPECT_EQ(decoded.rgba, Bytes(image.samples.begin(), image.samples.end()));
}

// 16384 on one side is the last accepted value; the failure cases refuse 16385. The other side is
// kept at 1 so that these images stay small, at 65536 bytes of output.
INSTANTIATE_TEST_SUITE_P(Sizes, PngSizeTest,
                         ::testing::Values(SizeCase{1, 1}, SizeCase{3, 5}, SizeCase{5, 3},
                                           SizeCase{17, 2}, SizeCase{16384, 1}, SizeCase{1, 16384}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST(PngDecoderTest, TopRowComesFirst) {
    // One red row above one blue row.
    const PngImage image =
        makePngImage(PNG_RGB, 8, 2, 2, {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255});

    const Decoded decoded = decode(testsupport::encodePng(image));

    ASSERT_EQ(decoded.code, Vantor::PNG_OK);
    // The extra parentheses keep the macro from splitting the braced list into several arguments
    // at its commas.
    EXPECT_EQ(decoded.rgba,
              (Bytes{255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255}));
}

// ---------------------------------------------------------------------------
// Adam7 on an image large enough that every pass holds several rows and
// columns, some of them partial.

struct InterlaceCase {
    const char* name;
    int colourType;
    int bitDepth;
};

void PrintTo(const InterlaceCase& c, std::ostream* os) {
    *os << c.name;
}

class PngInterlaceTest : public ::testing::TestWithParam<InterlaceCase> {};

TEST_P(PngInterlaceTest, GivesTheSamePixelsAsProgressive) {
    const InterlaceCase c = GetParam();
    // Adam7's first pass takes every eighth pixel, so at 13 x 11 it holds columns 0 and 8 and rows
    // 0 and 8. Odd sides also leave the 8 x 8 grid incomplete at the right and bottom edges.
    PngImage image =
        makePngImage(c.colourType, c.bitDepth, 13, 11,
                     pattern(13, 11, testsupport::pngChannelCount(c.colourType), c.bitDepth));
    if (c.colourType == PNG_PALETTE) {
        // One entry per possible index, all different.
        for (unsigned i = 0; i < (3u << c.bitDepth); ++i) {
            // The loop writes three bytes for each of the 2^depth entries: 12 bytes, or 4 entries,
            // at depth 2. The product wraps at 256, but 37 is odd, so the first 256 bytes are
            // still all different.
            image.palette.push_back(static_cast<std::uint8_t>(i * 37));
        }
    }
    const Decoded progressive = decode(testsupport::encodePng(image));
    // The same image is encoded a second time with only the layout changed, so any difference
    // between the two results comes from the interlacing.
    image.interlaced = true;
    const Decoded interlaced = decode(testsupport::encodePng(image));

    ASSERT_EQ(progressive.code, Vantor::PNG_OK);
    ASSERT_EQ(interlaced.code, Vantor::PNG_OK);
    EXPECT_EQ(interlaced.width, 13u);
    EXPECT_EQ(interlaced.height, 11u);
    EXPECT_EQ(interlaced.rgba, progressive.rgba);
    // The comparison above would miss a mistake made the same way in both layouts. For 8-bit RGBA
    // the samples give an independent answer.
    if (c.colourType == PNG_RGBA && c.bitDepth == 8) {
        EXPECT_EQ(interlaced.rgba, Bytes(image.samples.begin(), image.samples.end()));
    }
}

INSTANTIATE_TEST_SUITE_P(Types, PngInterlaceTest,
                         ::testing::Values(InterlaceCase{"Grey1", PNG_GREY, 1},
                                           InterlaceCase{"Grey4", PNG_GREY, 4},
                                           InterlaceCase{"Palette2", PNG_PALETTE, 2},
                                           InterlaceCase{"GreyAlpha8", PNG_GREY_ALPHA, 8},
                                           InterlaceCase{"Rgb16", PNG_RGB, 16},
                                           InterlaceCase{"Rgba8", PNG_RGBA, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Ancillary chunks that must change nothing: text is skipped unread (even a
// damaged compressed one), gamma is not applied, an unknown chunk or one with
// a bad CRC is dropped.

struct ExtraChunkCase {
    const char* name;
    // A complete chunk as made by pngChunk, ready to be placed in the file unchanged.
    std::string chunk;
    const char* corruptType; // chunk whose CRC is spoiled, or nullptr
};

void PrintTo(const ExtraChunkCase& c, std::ostream* os) {
    *os << c.name;
}

class PngExtraChunkTest : public ::testing::TestWithParam<ExtraChunkCase> {};

TEST_P(PngExtraChunkTest, LeavesThePixelsAlone) {
    const ExtraChunkCase& c = GetParam();
    PngImage image = makePngImage(PNG_RGB, 8, 2, 1, {10, 100, 200, 60, 120, 180});
    image.extraChunks = {c.chunk};
    std::string png = testsupport::encodePng(image);
    // The checksum is spoiled in the finished file, since encoding has to come first for the chunk
    // to be found there.
    if (c.corruptType != nullptr) {
        png = testsupport::corruptCrc(png, c.corruptType);
    }

    const Decoded decoded = decode(png);

    ASSERT_EQ(decoded.code, Vantor::PNG_OK);
    // The input colours with alpha 255 added, the same for every case.
    EXPECT_EQ(decoded.rgba, (Bytes{10, 100, 200, 255, 60, 120, 180, 255}));
}

// The strings are given explicit lengths because they contain zero bytes; built from the literal
// alone, "Title\0Grave" would stop after 5 of its 11 characters. The lower-case first letter of
// "grAv" marks the chunk as ancillary, which lets a decoder skip a type it doesn't know. The gamma
// value is far from neutral, so applying it would change the pixels.
INSTANTIATE_TEST_SUITE_P(
    Chunks, PngExtraChunkTest,
    ::testing::Values(
        ExtraChunkCase{"Text", testsupport::pngChunk("tEXt", std::string("Title\0Grave", 11)),
                       nullptr},
        ExtraChunkCase{"DamagedCompressedText",
                       testsupport::pngChunk("zTXt", std::string("Title\0\0garbage", 14)), nullptr},
        ExtraChunkCase{"Gamma", testsupport::pngChunk("gAMA", std::string("\0\0\x4e\x20", 4)),
                       nullptr},
        ExtraChunkCase{"Unknown", testsupport::pngChunk("grAv", "anything"), nullptr},
        ExtraChunkCase{"GammaWithBadCrc",
                       testsupport::pngChunk("gAMA", std::string("\0\0\x4e\x20", 4)), "gAMA"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Failures: a nonzero code, and nothing allocated beyond what a small image
// needs. None of these files declares more than 16 x 16 pixels that would be
// accepted, so no output buffer may grow past 16 * 16 * 4 bytes.

struct FailureCase {
    const char* name;
    // The whole input, which need not be a PNG at all.
    std::string bytes;
    int code;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

std::string validRgba(std::uint32_t width, std::uint32_t height) {
    // Different callers use this both as the sound starting point that failure cases then damage
    // and as a file that should decode.
    return testsupport::encodePng(
        makePngImage(PNG_RGBA, 8, width, height, pattern(width, height, 4, 8)));
}

// A header followed by a little image data, so that only the header can be
// the reason for refusal.
std::string headerClaiming(std::uint32_t width, std::uint32_t height, int bitDepth = 8,
                           int colourType = PNG_RGBA) {
    // The 64 zero bytes go through pngWithScanlines as they are, with no regard to the claimed
    // size. A file claiming 100000 x 100000 pixels therefore stays tiny.
    return testsupport::pngWithScanlines(
        testsupport::pngHeaderChunk(width, height, bitDepth, colourType), std::string(64, '\0'));
}

std::string cutInsideChunk(const std::string& png, const std::string& type) {
    const std::size_t at = testsupport::findChunk(png, type);
    // The offset found is that of the chunk's length field. Skipping 8 bytes passes the length and
    // the type, and half of the data is kept: with a length of 100 the file ends 50 bytes into the
    // data, before the checksum.
    return png.substr(0, at + 8 + testsupport::readBigEndian32(png, at) / 2);
}

std::string paletteWithoutPlte() {
    // The palette is left empty, so the indices have no colours to refer to.
    return testsupport::encodePng(makePngImage(PNG_PALETTE, 8, 2, 2, {0, 0, 0, 0}));
}

std::string paletteWithBadPlteCrc() {
    PngImage image = makePngImage(PNG_PALETTE, 8, 2, 2, {0, 1, 2, 3});
    image.palette = FOUR_COLOURS;
    // An indexed image cannot do without its palette, so here a bad checksum must fail the decode,
    // whereas one on a gamma chunk only drops that chunk.
    return testsupport::corruptCrc(testsupport::encodePng(image), "PLTE");
}

// Four rows declared, two delivered.
std::string tooFewRows() {
    std::string rows;
    for (int y = 0; y < 2; ++y) {
        // Each row starts with its filter type, 0 for none. Appending a char adds the zero byte
        // itself; an empty literal would add nothing.
        rows += '\0';
        // Four pixels of four bytes, the full width that the header declares, so only the number
        // of rows is short.
        rows += std::string(16, '\x7f');
    }
    return testsupport::pngWithScanlines(testsupport::pngHeaderChunk(4, 4, 8, PNG_RGBA), rows);
}

std::vector<FailureCase> failureCases() {
    using namespace Vantor;
    // Shared by the truncated and corrupted cases. Each of them changes one thing in it, which
    // ties the expected code to that change.
    const std::string valid = validRgba(16, 16);
    const std::string header = testsupport::pngHeaderChunk(16, 16, 8, PNG_RGBA);
    // Seven bytes are one short of a signature and count as no input, not as a wrong signature.
    // Cutting at 18 leaves the 8-byte signature, the header's length and type, and 2 of its 13
    // data bytes. At a width of 16384, 4096 rows would be exactly 256 MiB, so 4097 is the first
    // height over the byte limit while both sides are still allowed.
    return {
        {"ShortSignature", valid.substr(0, 7), PNG_ERROR_NO_INPUT},
        {"TextFile", "This is a plain text file, not an image.\n", PNG_ERROR_SIGNATURE},
        {"SignatureOnly", testsupport::pngSignature(), PNG_ERROR_DECODE},
        {"CutInsideHeader", valid.substr(0, 18), PNG_ERROR_DECODE},
        {"HeaderOnly", testsupport::pngSignature() + header, PNG_ERROR_DECODE},
        {"HeaderThenEnd", testsupport::pngSignature() + header + testsupport::pngChunk("IEND", ""),
         PNG_ERROR_DECODE},
        {"CutInsideImageData", cutInsideChunk(valid, "IDAT"), PNG_ERROR_DECODE},
        {"TooFewRows", tooFewRows(), PNG_ERROR_DECODE},
        {"BadHeaderCrc", testsupport::corruptCrc(valid, "IHDR"), PNG_ERROR_DECODE},
        {"BadImageDataCrc", testsupport::corruptCrc(valid, "IDAT"), PNG_ERROR_DECODE},
        {"BadPaletteCrc", paletteWithBadPlteCrc(), PNG_ERROR_DECODE},
        {"PaletteWithoutPlte", paletteWithoutPlte(), PNG_ERROR_DECODE},
        {"ZeroWidth", headerClaiming(0, 4), PNG_ERROR_DECODE},
        {"BitDepthNotAllowedForType", headerClaiming(4, 4, 4, PNG_RGB), PNG_ERROR_DECODE},
        {"Huge", headerClaiming(100000, 100000), PNG_ERROR_TOO_LARGE},
        {"WiderThanLimit", headerClaiming(16385, 1), PNG_ERROR_TOO_LARGE},
        {"TallerThanLimit", headerClaiming(1, 16385), PNG_ERROR_TOO_LARGE},
        // Both sides allowed, but 4 * 16384 * 4097 bytes is over 256 MiB.
        {"OverByteLimit", headerClaiming(16384, 4097), PNG_ERROR_TOO_LARGE},
    };
}

class PngFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PngFailureTest, ReturnsItsCodeWithoutLargeAllocation) {
    const FailureCase& c = GetParam();

    // The code is the whole report: libpng's own handler would also print
    // its reason on standard error.
    ::testing::internal::CaptureStderr();
    // Only the decode runs while standard error is captured; reading the captured text on the next
    // line also ends the capture.
    const Decoded decoded = decode(c.bytes);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    EXPECT_EQ(decoded.code, c.code);
    // Capacity is checked, not size, because a vector that was grown and then cleared would still
    // show the memory it took.
    EXPECT_LE(decoded.rgba.capacity(), 16u * 16u * 4u);
    // An oversized image has to be turned down from its header, before the output buffer is
    // reserved at all.
    if (c.code == Vantor::PNG_ERROR_TOO_LARGE) {
        EXPECT_EQ(decoded.rgba.capacity(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PngFailureTest, ::testing::ValuesIn(failureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PngDecoderTest, EmptyInputIsRefused) {
    const unsigned char byte = 0x89;
    Bytes out;
    unsigned long width = 0;
    unsigned long height = 0;

    EXPECT_EQ(Vantor::decodePNG(out, width, height, nullptr, 0), Vantor::PNG_ERROR_NO_INPUT);
    // A valid pointer with length 0 must be treated like a null one. The byte is the first of a
    // PNG signature, so reading it despite the length would not look like a wrong file.
    EXPECT_EQ(Vantor::decodePNG(out, width, height, &byte, 0), Vantor::PNG_ERROR_NO_INPUT);
    EXPECT_EQ(out.capacity(), 0u);
}

TEST(PngDecoderTest, OnlyRgbaOutputIsOffered) {
    const std::string png = validRgba(2, 2);
    Bytes out;
    unsigned long width = 0;
    unsigned long height = 0;

    // The file itself is valid, so the final false is the only reason left for the refusal.
    EXPECT_EQ(Vantor::decodePNG(out, width, height,
                                reinterpret_cast<const unsigned char*>(png.data()), png.size(),
                                false),
              Vantor::PNG_ERROR_NOT_RGBA);
}

} // namespace
