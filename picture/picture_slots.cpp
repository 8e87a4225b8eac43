/*
 * Runs a picture import into a one-bit image, keeps the packed result in a slot and builds the
 * command frames that carry it to the screen. Each read starts from a freshly filled
 * PictureImport, and ImportPicture packs the image and raises the slot's ready flag only when the
 * read succeeded. The Build functions leave the slot untouched, while the Take functions build the
 * same frame and then clear ready, so a second Take without a new import sends no picture. The
 * slot holds the picture uncomplemented; the complement is made while the payload is filled.
 */
#include "picture/picture_slots.h"

#include <array>
#include <cstdint>
#include <utility>

#include "link/number_text.h"
#include "picture/bitmap_reader.h"

namespace screensetup {
namespace {

constexpr long long kMinContrast = 1;
constexpr long long kMaxContrast = 250;
constexpr long long kMinFineness = 1;
constexpr long long kMaxFineness = 5;

std::string OutsideRange(const char* name, long long value, long long min, long long max) {
    return std::string(name) + " " + std::to_string(value) + " is outside " + std::to_string(min) +
           "-" + std::to_string(max);
}

// The frame's payload: the mode byte, then the complemented picture when it is to go
// out, else 128 zero bytes (the screen then shows its built-in content).
CommandFrame ModeFrame(std::uint8_t code, int mode, int pictureMode, const PictureSlot& slot) {
    // Zero-initialised, so the payload has all its 129 bytes even when the loop below does not
    // run.
    std::array<std::uint8_t, 1 + 128> payload{};
    payload[0] = static_cast<std::uint8_t>(mode & 0xFF);
    if (mode == pictureMode && slot.ready) {
        for (std::size_t i = 0; i < slot.picture.size(); ++i) {
            // The complement is computed as an int, so the cast keeps only its low byte: 0x0F
            // becomes 0xF0.
            payload[1 + i] = static_cast<std::uint8_t>(~slot.picture[i]);
        }
    }
    return BuildCommandFrame(code, payload);
}

}  // namespace

std::string CheckImportParameters(std::string_view contrastText, std::string_view finenessText) {
    // Contrast is judged first, so when both values are out of range the message names contrast
    // alone.
    const long long contrast = LeadingInteger(contrastText);
    if (contrast < kMinContrast || contrast > kMaxContrast) {
        return OutsideRange("contrast", contrast, kMinContrast, kMaxContrast);
    }
    const long long fineness = LeadingInteger(finenessText);
    if (fineness < kMinFineness || fineness > kMaxFineness) {
        return OutsideRange("fineness", fineness, kMinFineness, kMaxFineness);
    }
    return {};
}

namespace {

// The image is already in import, written there by the reader; only the verdict, the byte count
// and the fault still have to be moved across.
PictureImport FromOutcome(PictureImport import, BitmapReadOutcome outcome) {
    import.result = outcome.result;
    import.bytesWritten = outcome.bytesWritten;
    import.fault = std::move(outcome.fault);
    return import;
}

PictureImport FilledImport() {
    PictureImport import;
    import.image.fill(kImageFillByte);
    return import;
}

}  // namespace

PictureImport ReadPictureImage(const std::filesystem::path& file, int contrast, int fineness) {
    PictureImport import = FilledImport();
    // The reader writes straight into the filled image, so the bytes it does not write keep
    // kImageFillByte.
    BitmapReadOutcome outcome = ReadBitmapPictureFile(file, import.image, contrast, fineness);
    return FromOutcome(std::move(import), std::move(outcome));
}

// Width and height must be those the image was binarised with, since the row stride is derived
// from the width. At width 20 a row takes 4 bytes, and x = 19 flips bit 0x10 of the row's byte 2.
// A second call with the same size restores the image.
void InvertImportDots(PictureImport& import, int width, int height) {
    const std::size_t rowSize = OutputRowSize(width);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at =
                static_cast<std::size_t>(y) * rowSize + static_cast<std::size_t>(x / 8);
            // Dots that would lie past the 128 bytes are skipped, so a size too large for the
            // image writes nothing outside it.
            if (at < import.image.size()) {
                import.image[at] ^= static_cast<std::uint8_t>(0x80u >> (x % 8));
            }
        }
    }
}

PictureImport ImportRows(const BgrRows& rows, int contrast, int fineness) {
    PictureImport import = FilledImport();
    BitmapReadOutcome outcome = BinariseRows(rows, import.image, contrast, fineness);
    return FromOutcome(std::move(import), std::move(outcome));
}

PictureReadResult ImportPicture(PictureSlot& slot, const std::filesystem::path& file, int contrast,
                                int fineness) {
    const PictureImport import = ReadPictureImage(file, contrast, fineness);
    if (import.result == PICTURE_READ_OK) {
        // A new import replaces a picture still waiting in the slot.
        slot.picture = PackPicture(import.image);
        slot.ready = true;
    }
    return import.result;
}

CommandFrame BuildPictureMessageFrame(const PictureSlot& slot) {
    if (!slot.ready) {
        return BuildCommandFrame(CMD_PICTURE_MESSAGE, {});
    }
    // Here the picture comes first and the extra byte last, the reverse of ModeFrame, where the
    // picture starts at index 1.
    std::array<std::uint8_t, 128 + 1> payload{};
    for (std::size_t i = 0; i < slot.picture.size(); ++i) {
        payload[i] = static_cast<std::uint8_t>(~slot.picture[i]);
    }
    payload[128] = kPictureMessageTrailer;
    return BuildCommandFrame(CMD_PICTURE_MESSAGE, payload);
}

CommandFrame BuildLogoFrame(int logoMode, const PictureSlot& slot) {
    return ModeFrame(CMD_LOGO, logoMode, LOGO_PICTURE, slot);
}

CommandFrame BuildNoSignalFrame(int noSignalMode, const PictureSlot& slot) {
    return ModeFrame(CMD_NO_SIGNAL, noSignalMode, NO_SIGNAL_PICTURE, slot);
}

// An imported picture goes out with one Set at most; the ready flag drops whether or
// not the frame carried it.
CommandFrame TakePictureMessageFrame(PictureSlot& slot) {
    // Built before the flag is cleared: the builder reads ready, and the other order would always
    // give the frame without a picture.
    CommandFrame frame = BuildPictureMessageFrame(slot);
    slot.ready = false;
    return frame;
}

CommandFrame TakeLogoFrame(int logoMode, PictureSlot& slot) {
    CommandFrame frame = BuildLogoFrame(logoMode, slot);
    slot.ready = false;
    return frame;
}

CommandFrame TakeNoSignalFrame(int noSignalMode, PictureSlot& slot) {
    CommandFrame frame = BuildNoSignalFrame(noSignalMode, slot);
    slot.ready = false;
    return frame;
}

}  // namespace screensetup
