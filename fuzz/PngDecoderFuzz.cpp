// Feeds arbitrary bytes to the PNG decoder as a whole file. libpng checks a
// CRC on every chunk and refuses a damaged critical one, so plain byte
// mutations rarely get past the header; the mutator below repairs the CRCs
// (most of the time) and now and then mutates the inflated image data
// instead of its deflate stream, so inputs reach row filtering, interlacing
// and the colour transforms.
#include "engine/PngDecoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

constexpr std::size_t SIGNATURE_SIZE = 8;
// Inflated image data the mutator is willing to hold; larger images are
// mutated as plain bytes.
constexpr std::size_t MAX_INFLATED = 1 << 20;

void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "PNG decoder broke a promise: %s\n", what);
        std::abort();
    }
}

std::uint32_t readBigEndian(const std::uint8_t* at) {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) |
           (std::uint32_t{at[2]} << 8) | std::uint32_t{at[3]};
}

void writeBigEndian(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

struct Chunk {
    std::size_t offset; // of its length field
    std::size_t length; // of its data
    std::string type;
};

// The whole chunks after the signature; a cut-off tail is left out.
std::vector<Chunk> chunksOf(const std::uint8_t* data, std::size_t size) {
    std::vector<Chunk> chunks;
    std::size_t offset = SIGNATURE_SIZE;
    while (offset + 12 <= size) {
        const std::size_t length = readBigEndian(data + offset);
        if (length > size - offset - 12) {
            break;
        }
        chunks.push_back(
            {offset, length, std::string(reinterpret_cast<const char*>(data + offset + 4), 4)});
        offset += 12 + length;
    }
    return chunks;
}

void repairCrcs(std::uint8_t* data, std::size_t size) {
    for (const Chunk& chunk : chunksOf(data, size)) {
        const std::uint8_t* typeAndData = data + chunk.offset + 4;
        const uLong crc = crc32(0L, typeAndData, static_cast<uInt>(chunk.length + 4));
        writeBigEndian(data + chunk.offset + 8 + chunk.length, static_cast<std::uint32_t>(crc));
    }
}

std::string chunkBytes(const std::string& type, const std::string& body) {
    std::string out(4, '\0');
    writeBigEndian(reinterpret_cast<std::uint8_t*>(out.data()),
                   static_cast<std::uint32_t>(body.size()));
    out += type + body + std::string(4, '\0'); // the CRC is repaired afterwards
    return out;
}

bool inflateAll(const std::string& in, std::string& out) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return false;
    }
    out.resize(MAX_INFLATED);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = static_cast<uInt>(in.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return result == Z_STREAM_END;
}

std::string deflateAll(const std::string& in) {
    uLongf length = compressBound(static_cast<uLong>(in.size()));
    std::string out(length, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &length,
                  reinterpret_cast<const Bytef*>(in.data()), static_cast<uLong>(in.size()),
                  Z_BEST_SPEED) != Z_OK) {
        return std::string();
    }
    out.resize(length);
    return out;
}

// Mutates the inflated contents of the IDAT chunks and writes them back as
// one IDAT. Returns the new size, or 0 when the input has no image data
// that inflates.
std::size_t mutateImageData(std::uint8_t* data, std::size_t size, std::size_t maxSize) {
    const std::vector<Chunk> chunks = chunksOf(data, size);
    std::string compressed;
    std::size_t first = 0;
    std::size_t last = 0;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (chunks[i].type == "IDAT") {
            if (compressed.empty()) {
                first = i;
            }
            last = i;
            compressed.append(reinterpret_cast<const char*>(data + chunks[i].offset + 8),
                              chunks[i].length);
        }
    }
    std::string raw;
    if (compressed.empty() || !inflateAll(compressed, raw)) {
        return 0;
    }
    const std::size_t rawSize = raw.size();
    raw.resize(rawSize * 2 + 64);
    raw.resize(LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(raw.data()), rawSize, raw.size()));

    const std::size_t end = chunks[last].offset + 12 + chunks[last].length;
    std::string rebuilt(reinterpret_cast<const char*>(data), chunks[first].offset);
    rebuilt += chunkBytes("IDAT", deflateAll(raw));
    rebuilt.append(reinterpret_cast<const char*>(data + end), size - end);
    if (rebuilt.size() > maxSize) {
        return 0;
    }
    std::memcpy(data, rebuilt.data(), rebuilt.size());
    return rebuilt.size();
}

// libpng is the system's, built without the fuzzer's instrumentation, so
// the only coverage the fuzzer sees is ours. Each combination of the header's
// colour type, bit depth and interlace method with the decoder's result runs
// a function of its own, so that an input reaching a new one is kept and
// mutated further: every format, decoded or refused, stays in the corpus.
constexpr std::size_t OUTCOMES = 6 * 6 * 3 * 7;

template <std::size_t N> void reached() {
    static volatile int times = 0;
    times = times + 1;
}

template <std::size_t... N> void reach(std::size_t outcome, std::index_sequence<N...>) {
    using Mark = void (*)();
    static constexpr Mark marks[] = {reached<N>...};
    marks[outcome]();
}

std::size_t indexOf(std::uint8_t value, std::initializer_list<std::uint8_t> known) {
    std::size_t index = 0;
    for (const std::uint8_t k : known) {
        if (value == k) {
            return index;
        }
        ++index;
    }
    return index;
}

void noteOutcome(const std::uint8_t* data, std::size_t size, int code) {
    constexpr std::size_t HEADER_END = SIGNATURE_SIZE + 8 + 13;
    std::size_t colour = 5;
    std::size_t depth = 5;
    std::size_t interlace = 2;
    if (size >= HEADER_END) {
        depth = indexOf(data[24], {1, 2, 4, 8, 16});
        colour = indexOf(data[25], {0, 2, 3, 4, 6});
        interlace = std::min<std::size_t>(data[28], 2);
    }
    const std::size_t outcome = ((colour * 6 + depth) * 3 + interlace) * 7 +
                                static_cast<std::size_t>(std::clamp(code, 0, 6));
    reach(outcome, std::make_index_sequence<OUTCOMES>());
}

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
    std::minstd_rand random(seed);
    std::size_t newSize = 0;
    if (random() % 4 == 0) {
        newSize = mutateImageData(data, size, maxSize);
    }
    if (newSize == 0) {
        newSize = LLVMFuzzerMutate(data, size, maxSize);
    }
    // One input in eight keeps whatever CRCs the mutation left, so the
    // damaged-CRC paths stay explored.
    if (random() % 8 != 0) {
        repairCrcs(data, newSize);
    }
    return newSize;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<unsigned char> image;
    unsigned long width = 0;
    unsigned long height = 0;
    const int code = Vantor::decodePNG(image, width, height, data, size, true);
    noteOutcome(data, size, code);
    if (code == Vantor::PNG_OK) {
        require(width >= 1 && height >= 1, "an empty image decoded");
        require(width <= Vantor::PNG_MAX_SIDE && height <= Vantor::PNG_MAX_SIDE,
                "a side over the limit decoded");
        require(image.size() == 4ull * width * height, "pixel buffer of the wrong size");
    } else {
        require(code >= Vantor::PNG_ERROR_NO_INPUT && code <= Vantor::PNG_ERROR_OUT_OF_MEMORY,
                "an unknown error code");
        require(code != Vantor::PNG_ERROR_TOO_LARGE || image.capacity() == 0,
                "pixels allocated for an image refused as too large");
    }
    return 0;
}
