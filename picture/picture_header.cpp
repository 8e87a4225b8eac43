#include "picture/picture_header.h"

#include <string>

#include "picture/bmp_decode.h"
#include "picture/picture_threshold.h"

namespace screensetup {
namespace {

std::uint32_t BigEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

std::uint32_t BigEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 8 | bytes[at + 1];
}

std::uint32_t LittleEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at + 1]} << 8 | bytes[at];
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view magic) {
    if (bytes.size() < magic.size()) {
        return false;
    }
    for (std::size_t i = 0; i < magic.size(); ++i) {
        if (bytes[i] != static_cast<std::uint8_t>(magic[i])) {
            return false;
        }
    }
    return true;
}

std::optional<PictureHeader> PngHeader(std::span<const std::uint8_t> bytes) {
    // Signature, then the IHDR chunk: length, "IHDR", width, height, bit depth, colour type.
    if (bytes.size() < 26 || !StartsWith(bytes.subspan(12), "IHDR")) {
        return std::nullopt;
    }
    PictureHeader header;
    header.width = BigEndian32(bytes, 16);
    header.height = BigEndian32(bytes, 20);
    const int bitDepth = bytes[24];
    const int colourType = bytes[25];
    // Grey (0) and palette (3) pictures decode to one channel; the others carry colour.
    if (bitDepth == 16 && colourType != 0 && colourType != 3) {
        header.decodedBits = 64;
    }
    return header;
}

std::optional<PictureHeader> GifHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 10) {
        return std::nullopt;
    }
    PictureHeader header;
    header.width = LittleEndian16(bytes, 6);
    header.height = LittleEndian16(bytes, 8);
    return header;
}

std::optional<PictureHeader> JpegHeader(std::span<const std::uint8_t> bytes) {
    // Markers from the start of image on, each segment skipped by its length, up to the
    // first frame header: FF Cn, except C4 (Huffman tables), C8 and CC (arithmetic coding).
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF) {
            return std::nullopt;
        }
        const std::uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {
            ++at;  // fill byte
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;  // markers without a segment
            continue;
        }
        const std::size_t length = BigEndian16(bytes, at + 2);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            // Length, precision, height, width.
            if (at + 9 > bytes.size()) {
                return std::nullopt;
            }
            PictureHeader header;
            header.height = BigEndian16(bytes, at + 5);
            header.width = BigEndian16(bytes, at + 7);
            return header;
        }
        if (marker == 0xD9 || marker == 0xDA || length < 2) {
            return std::nullopt;  // the end, or the scan, before any frame header
        }
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PictureHeader> ReadPictureHeader(std::span<const std::uint8_t> bytes) {
    if (StartsWith(bytes, "\x89PNG\r\n\x1a\n")) {
        return PngHeader(bytes);
    }
    if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) {
        return GifHeader(bytes);
    }
    if (StartsWith(bytes, "\xFF\xD8")) {
        return JpegHeader(bytes);
    }
    return std::nullopt;
}

PictureFault DecodeLimitFault(std::int64_t width, std::int64_t height, int decodedBits,
                              bool mayFit) {
    // Each side is checked first, so that the product of two header fields cannot overflow.
    if (width > kMaxDecodedPixels || height > kMaxDecodedPixels ||
        width * height > kMaxDecodedPixels) {
        return FaultWithDetail(PictureFaultKind::Unsupported,
                               "a picture of " + std::to_string(width) + " × " +
                                   std::to_string(height) + " pixels, more than " +
                                   std::to_string(kMaxDecodedPixels) + " to decode");
    }
    if (!mayFit && !FitsPictureImage(width, height)) {
        return TooLargeFault(static_cast<int>(width), static_cast<int>(height));
    }
    if (decodedBits > 32 && width * height * decodedBits / 8 > kMaxDecodedBytes) {
        return FaultWithDetail(PictureFaultKind::Unsupported,
                               "a picture of " + std::to_string(width) + " × " +
                                   std::to_string(height) + " pixels at " +
                                   std::to_string(decodedBits) + " bits a pixel, more than " +
                                   std::to_string(kMaxDecodedBytes >> 20) + " MB to decode");
    }
    return {};
}

}  // namespace screensetup
