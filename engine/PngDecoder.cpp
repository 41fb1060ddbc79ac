#include "engine/PngDecoder.h"

#include <png.h>

#include <cstring>
#include <new>

namespace Vantor {

namespace {
constexpr std::size_t SIGNATURE_SIZE = 8;

// Text chunks are never needed, and a compressed one can inflate without
// bound, so libpng is told to skip them unread.
const png_byte IGNORED_CHUNKS[] = "tEXt\0zTXt\0iTXt\0";
constexpr int IGNORED_CHUNK_COUNT = 3;

struct MemoryReader {
    const unsigned char* data;
    std::size_t size;
    std::size_t offset;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > reader->size - reader->offset) {
        png_error(png, "read past the end of the file");
    }
    std::memcpy(out, reader->data + reader->offset, length);
    reader->offset += length;
}

// libpng reports errors by longjmp; warnings (such as a bad CRC on an
// ancillary chunk it then skips) are not worth a line on the console.
void ignoreWarning(png_structp, png_const_charp) {}

// libpng's own error handler would also print its reason on standard error;
// a failure is reported through the returned code alone.
[[noreturn]] void stopDecoding(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Turns every colour type and bit depth into 8-bit RGBA. The order of the
// calls does not matter: libpng applies its transforms in a fixed order.
void requestRgba8(png_structp png, png_infop info) {
    const png_byte colorType = png_get_color_type(png, info);
    const png_byte bitDepth = png_get_bit_depth(png, info);

    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    if (bitDepth == 16) {
        png_set_strip_16(png); // keeps the high byte; no linear-light scaling
    }
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

// Everything that may longjmp lives in here, with no C++ objects whose
// destructors a longjmp would skip.
int decodeRows(png_structp png, png_infop info, std::vector<unsigned char>& outImage,
               unsigned long& imageWidth, unsigned long& imageHeight,
               std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) {
        return PNG_ERROR_DECODE;
    }
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const unsigned long long bytes = 4ull * width * height;
    if (width > PNG_MAX_SIDE || height > PNG_MAX_SIDE || bytes > PNG_MAX_DECODED_BYTES) {
        return PNG_ERROR_TOO_LARGE;
    }

    requestRgba8(png, info);
    if (png_get_rowbytes(png, info) != 4ull * width) {
        return PNG_ERROR_DECODE;
    }

    try {
        outImage.assign(static_cast<std::size_t>(bytes), 0);
        rows.resize(height);
    } catch (const std::bad_alloc&) {
        return PNG_ERROR_OUT_OF_MEMORY;
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = outImage.data() + static_cast<std::size_t>(y) * width * 4;
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);

    imageWidth = width;
    imageHeight = height;
    return PNG_OK;
}
} // namespace

int decodePNG(std::vector<unsigned char>& outImage, unsigned long& imageWidth,
              unsigned long& imageHeight, const unsigned char* inPng, std::size_t inSize,
              bool convertToRgba) {
    if (!convertToRgba) {
        return PNG_ERROR_NOT_RGBA;
    }
    if (inPng == nullptr || inSize < SIGNATURE_SIZE) {
        return PNG_ERROR_NO_INPUT;
    }
    if (png_sig_cmp(inPng, 0, SIGNATURE_SIZE) != 0) {
        return PNG_ERROR_SIGNATURE;
    }

    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stopDecoding, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return PNG_ERROR_OUT_OF_MEMORY;
    }

    MemoryReader reader{inPng, inSize, 0};
    png_set_read_fn(png, &reader, readFromMemory);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, IGNORED_CHUNKS, IGNORED_CHUNK_COUNT);

    std::vector<png_bytep> rows;
    const int result = decodeRows(png, info, outImage, imageWidth, imageHeight, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
}

} // namespace Vantor
