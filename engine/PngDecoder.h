#pragma once

#include <cstddef>
#include <vector>

namespace Vantor {

// Limits that refuse an image before its pixels are allocated. No side may be
// longer than every GL 4.x driver accepts as a texture, and no decoded image
// may need more than 256 MiB.
constexpr unsigned long PNG_MAX_SIDE = 16384;
constexpr unsigned long long PNG_MAX_DECODED_BYTES = 256ull * 1024 * 1024;

// Error codes of decodePNG; 0 is success.
enum PngError : int {
    PNG_OK = 0,
    PNG_ERROR_NO_INPUT = 1,      // no bytes, or fewer than a signature
    PNG_ERROR_SIGNATURE = 2,     // not a PNG file
    PNG_ERROR_DECODE = 3,        // damaged or unsupported data (libpng refused it)
    PNG_ERROR_TOO_LARGE = 4,     // header claims dimensions over the limits above
    PNG_ERROR_OUT_OF_MEMORY = 5, // the pixel buffer could not be allocated
    PNG_ERROR_NOT_RGBA = 6,      // convertToRgba was false: only RGBA output is offered
};

// Decodes a whole PNG file held in memory into 8-bit RGBA, rows top first,
// no padding. Whatever the colour type and bit depth: grey goes into R, G and
// B; a palette index becomes its colour with its tRNS alpha (else 255);
// 16-bit samples keep their high byte; samples under 8 bits are scaled to
// 0-255; colour-key transparency gives alpha 0 to the key colour; interlaced
// files come out de-interlaced. No gamma correction is applied.
//
// Returns 0 on success; on failure a PngError and the outputs are unspecified.
int decodePNG(std::vector<unsigned char>& outImage, unsigned long& imageWidth,
              unsigned long& imageHeight, const unsigned char* inPng, std::size_t inSize,
              bool convertToRgba = true);

} // namespace Vantor
