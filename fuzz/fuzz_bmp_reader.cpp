// The BMP reader on any bytes, with the contrast and fineness taken from the input too
// (including values outside what the import allows: the reader must stay in bounds).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "picture/bitmap_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const int contrast = data[0];      // 0-255
    const int fineness = data[1] % 8;  // 0-7
    std::array<std::uint8_t, screensetup::kPictureImageSize> out{};
    out.fill(0xA5);
    const auto outcome = screensetup::ReadBitmapPictureFromBytes(
        std::span(data + 2, size - 2), std::span(out), contrast, fineness);
    if (outcome.result == screensetup::PICTURE_READ_OK) {
        if (outcome.bytesWritten == 0 || outcome.bytesWritten > out.size()) {
            std::abort();
        }
    } else if (outcome.bytesWritten != 0) {
        std::abort();
    }
    return 0;
}
