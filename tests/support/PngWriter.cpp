/*
 * Turns raw samples into a PNG file held in a string. For the image data, each pass selects its
 * pixels, packRow packs them into bytes, filterRow filters every row against the unfiltered row
 * before it, and the joined scanlines are compressed as one zlib stream. pngChunk frames the
 * pieces, and encodePng puts them in file order. pngWithScanlines skips the image and its checks,
 * so header and data may disagree, while findChunk and corruptCrc step through a finished file by
 * its stored chunk lengths.
 */
#include "support/PngWriter.h"

#include <zlib.h>

#include <cstdlib>
#include <stdexcept>

namespace testsupport {

namespace {

// First column and row of a pass, then the steps between its pixels: {4, 0, 8, 8} takes columns 4,
// 12, 20 and so on from rows 0, 8, 16 and so on.
struct Pass {
    std::uint32_t x0, y0, dx, dy;
};

// Adam7's seven passes; a file without interlacing is one pass over
// everything. Built on call, as tests may encode during static initialisation.
std::vector<Pass> passesOf(bool interlaced) {
    if (!interlaced) {
        return {{0, 0, 1, 1}};
    }
    return {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
}

void appendBigEndian32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xff);
    }
}

void appendBigEndian16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value & 0xff);
}

// Packs the chosen pixels of one row, samples under 8 bits most significant first.
std::vector<std::uint8_t> packRow(const PngImage& image, std::uint32_t y, const Pass& pass) {
    const int channels = pngChannelCount(image.colourType);
    const unsigned mask = (1u << image.bitDepth) - 1;
    std::vector<std::uint8_t> row;
    unsigned bitBuffer = 0;
    int bitCount = 0;
    for (std::uint32_t x = pass.x0; x < image.width; x += pass.dx) {
        for (int c = 0; c < channels; ++c) {
            const std::uint16_t sample =
                image.samples[(std::size_t(y) * image.width + x) * channels + c];
            if (image.bitDepth == 16) {
                row.push_back(static_cast<std::uint8_t>(sample >> 8));
                row.push_back(static_cast<std::uint8_t>(sample & 0xff));
                continue;
            }
            // Depths 1, 2, 4 and 8 divide 8, so the count lands exactly on 8 and no sample
            // straddles two bytes. At depth 2 the samples 1, 2, 3, 0 become 01101100, or 0x6c.
            bitBuffer = (bitBuffer << image.bitDepth) | (sample & mask);
            bitCount += image.bitDepth;
            if (bitCount == 8) {
                row.push_back(static_cast<std::uint8_t>(bitBuffer));
                bitBuffer = 0;
                bitCount = 0;
            }
        }
    }
    // A row ends on a whole byte, its leftover bits moved to the top: the 1-bit samples 1, 0, 1
    // give 101, shifted by 5 to 0xa0.
    if (bitCount > 0) {
        row.push_back(static_cast<std::uint8_t>(bitBuffer << (8 - bitCount)));
    }
    return row;
}

// Picks the neighbour nearest to left + up - upLeft; ties go to left, then up, an order the
// decoder shares. With left 50, up 60 and upLeft 40 the estimate is 70, the distances are 20, 10
// and 30, and up wins.
int paeth(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) {
        return left;
    }
    return toUp <= toUpLeft ? up : upLeft;
}

// One filtered scanline: the filter type byte, then the filtered bytes.
std::string filterRow(int filter, const std::vector<std::uint8_t>& row,
                      const std::vector<std::uint8_t>& prior, std::size_t pixelBytes) {
    std::string out(1, static_cast<char>(filter));
    for (std::size_t i = 0; i < row.size(); ++i) {
        // Neighbours off the left edge count as 0. The distance back is a whole pixel, so a byte
        // is compared with the same byte of the previous pixel.
        const int left = i >= pixelBytes ? row[i - pixelBytes] : 0;
        const int up = prior[i];
        const int upLeft = i >= pixelBytes ? prior[i - pixelBytes] : 0;
        // Indexed by filter type, 0 to 4: none, sub, up, average, Paeth.
        const int predictions[] = {0, left, up, (left + up) / 2, paeth(left, up, upLeft)};
        // Differences wrap modulo 256, so a byte 5 predicted as 10 is stored as 251, and the
        // decoder's addition wraps back to 5.
        out += static_cast<char>((row[i] - predictions[filter]) & 0xff);
    }
    return out;
}

std::string filteredScanlines(const PngImage& image) {
    const std::size_t bitsPerPixel = pngChannelCount(image.colourType) * image.bitDepth;
    // Pixels smaller than a byte filter against the previous byte, so 1-bit grey gives 1, while
    // 16-bit RGB has 48 bits and gives 6.
    const std::size_t pixelBytes = bitsPerPixel < 8 ? 1 : bitsPerPixel / 8;
    std::string out;
    for (const Pass& pass : passesOf(image.interlaced)) {
        // A pass with no pixels has no scanlines, not even filter bytes.
        if (pass.x0 >= image.width || pass.y0 >= image.height) {
            continue;
        }
        // Starts afresh with each pass, since the first row of a pass is filtered against zeros
        // and rows of different passes differ in length.
        std::vector<std::uint8_t> prior;
        int rowInPass = 0;
        for (std::uint32_t y = pass.y0; y < image.height; y += pass.dy, ++rowInPass) {
            const std::vector<std::uint8_t> row = packRow(image, y, pass);
            prior.resize(row.size(), 0);
            out += filterRow(rowInPass % 5, row, prior, pixelBytes);
            prior = row;
        }
    }
    return out;
}

std::string transparencyData(const PngImage& image) {
    std::string data;
    for (const std::uint16_t value : image.trns) {
        // Palette alphas take one byte each, while key colours take two per channel whatever the
        // bit depth.
        if (image.colourType == PNG_PALETTE) {
            data += static_cast<char>(value);
        } else {
            appendBigEndian16(data, value);
        }
    }
    return data;
}

} // namespace

int pngChannelCount(int colourType) {
    switch (colourType) {
    case PNG_GREY:
    case PNG_PALETTE:
        return 1;
    case PNG_GREY_ALPHA:
        return 2;
    case PNG_RGB:
        return 3;
    case PNG_RGBA:
        return 4;
    default:
        throw std::invalid_argument("unknown PNG colour type");
    }
}

std::string pngSignature() {
    return std::string("\x89PNG\r\n\x1a\n", 8);
}

std::string pngChunk(const std::string& type, const std::string& data) {
    const std::string typeAndData = type + data;
    // The CRC leaves out the length field, which is why type and data are joined first.
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()),
                           static_cast<uInt>(typeAndData.size()));
    std::string chunk;
    appendBigEndian32(chunk, static_cast<std::uint32_t>(data.size()));
    chunk += typeAndData;
    appendBigEndian32(chunk, static_cast<std::uint32_t>(crc));
    return chunk;
}

std::string pngHeaderChunk(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType,
                           bool interlaced) {
    std::string data;
    appendBigEndian32(data, width);
    appendBigEndian32(data, height);
    data += static_cast<char>(bitDepth);
    data += static_cast<char>(colourType);
    data += '\0'; // deflate
    data += '\0'; // adaptive filtering
    data += static_cast<char>(interlaced ? 1 : 0);
    return pngChunk("IHDR", data);
}

std::string zlibCompress(const std::string& data) {
    // Room for the worst case; compress then replaces size with the length it really wrote, and
    // the string is cut to that.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress(reinterpret_cast<Bytef*>(out.data()), &size,
                 reinterpret_cast<const Bytef*>(data.data()),
                 static_cast<uLong>(data.size())) != Z_OK) {
        throw std::runtime_error("zlib compress failed");
    }
    out.resize(size);
    return out;
}

std::uint32_t readBigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Without the unsigned cast, a byte of 0x80 or more could be sign-extended and overwrite
        // the higher bits. The caller must make sure that four bytes exist at this offset.
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

PngImage makePngImage(int colourType, int bitDepth, std::uint32_t width, std::uint32_t height,
                      std::vector<std::uint16_t> samples) {
    PngImage image;
    image.colourType = colourType;
    image.bitDepth = bitDepth;
    image.width = width;
    image.height = height;
    image.samples = std::move(samples);
    return image;
}

std::string pngWithScanlines(const std::string& headerChunk, const std::string& scanlines) {
    return pngSignature() + headerChunk + pngChunk("IDAT", zlibCompress(scanlines)) +
           pngChunk("IEND", "");
}

std::string encodePng(const PngImage& image) {
    // Widened before multiplying, so the product is not cut to 32 bits where size_t is wider. A 3
    // x 2 RGB image needs 18 samples; packRow indexes without checking and relies on this test.
    const std::size_t expected =
        std::size_t(image.width) * image.height * pngChannelCount(image.colourType);
    if (image.samples.size() != expected) {
        throw std::invalid_argument("sample count does not match the image size");
    }
    std::string png = pngSignature();
    png += pngHeaderChunk(image.width, image.height, image.bitDepth, image.colourType,
                          image.interlaced);
    for (const std::string& chunk : image.extraChunks) {
        png += chunk;
    }
    if (!image.palette.empty()) {
        png += pngChunk("PLTE", std::string(image.palette.begin(), image.palette.end()));
    }
    if (!image.trns.empty()) {
        png += pngChunk("tRNS", transparencyData(image));
    }
    png += pngChunk("IDAT", zlibCompress(filteredScanlines(image)));
    png += pngChunk("IEND", "");
    return png;
}

std::size_t findChunk(const std::string& png, const std::string& type) {
    std::size_t at = pngSignature().size();
    while (at + 8 <= png.size()) {
        if (png.compare(at + 4, 4, type) == 0) {
            return at;
        }
        // Length, type and CRC take 4 bytes each around the data: from IHDR at 8, with 13 bytes of
        // data, the next chunk starts at 33.
        at += 12 + readBigEndian32(png, at);
    }
    return std::string::npos;
}

std::string corruptCrc(std::string png, const std::string& type) {
    const std::size_t at = findChunk(png, type);
    if (at == std::string::npos) {
        throw std::invalid_argument("no such chunk: " + type);
    }
    // Skips length, type and data to reach the last CRC byte, 8 + 8 + 13 + 3 = 32 for IHDR.
    // Flipping one bit there is sure to change the CRC and leaves the chunk's layout intact.
    png[at + 8 + readBigEndian32(png, at) + 3] ^= 0x01;
    return png;
}

} // namespace testsupport
