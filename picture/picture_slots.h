// The three picture slots of the panel (logo, no-signal screen, message picture) and
// the commands that send them. On the wire every picture byte is complemented.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "link/command_frame.h"
#include "picture/bitmap_reader.h"
#include "picture/picture_packing.h"

namespace screensetup {

// A picture and whether it holds an import that has not been sent yet.
struct PictureSlot {
    MonoPicture picture{};
    bool ready = false;
};

enum LogoMode : int { LOGO_MAKER = 0, LOGO_NONE = 1, LOGO_PICTURE = 2 };

enum NoSignalMode : int {
    NO_SIGNAL_WELCOME = 0,
    NO_SIGNAL_DASHES = 1,
    NO_SIGNAL_ZERO_KG = 2,
    NO_SIGNAL_PICTURE = 3,
};

// The value the import fills its image buffer with before each read, so rows a small
// picture does not cover are the same every time: 0xFF, no lit dot on the screen.
inline constexpr std::uint8_t kImageFillByte = 0xFF;

// The byte after the picture in a 136-byte picture message frame.
inline constexpr std::uint8_t kPictureMessageTrailer = 0x00;

// Checks an import's effect level (contrast, 1-250) and picture area (fineness, 1-5)
// read as numbers in a text. Empty when both fit, else why the import is refused
// ("contrast 251 is outside 1-250").
std::string CheckImportParameters(std::string_view contrastText, std::string_view finenessText);

// A BMP read as an import reads it: the image buffer is filled with kImageFillByte first,
// then the reader writes bytesWritten bytes of it on PICTURE_READ_OK.
struct PictureImport {
    PictureReadResult result = PICTURE_READ_FAILED;
    std::array<std::uint8_t, kPictureImageSize> image{};
    std::size_t bytesWritten = 0;
    PictureFault fault;  // why, on any other result
};
PictureImport ReadPictureImage(const std::filesystem::path& file, int contrast, int fineness);

// Swaps the lit and dark dots of an import's width x height picture, leaving the row
// padding and the rows a small picture does not cover as they are.
void InvertImportDots(PictureImport& import, int width, int height);

// An import of 24-bit rows (a picture a front end decoded), the same way.
PictureImport ImportRows(const BgrRows& rows, int contrast, int fineness);

// Reads file into slot: ReadPictureImage, then on PICTURE_READ_OK packs the image into
// the slot and marks it ready. On any other result the slot is left as it was.
PictureReadResult ImportPicture(PictureSlot& slot, const std::filesystem::path& file, int contrast,
                                int fineness);

// CMD_PICTURE_MESSAGE: 136 bytes with the complemented picture and the trailer byte when
// the slot is ready, else the 7-byte frame FF FF FF 82 00 07 86.
CommandFrame BuildPictureMessageFrame(const PictureSlot& slot);

// CMD_LOGO / CMD_NO_SIGNAL, always 136 bytes: the mode, then the complemented picture
// when the mode is the picture mode and the slot is ready, else 128 zero bytes.
CommandFrame BuildLogoFrame(int logoMode, const PictureSlot& slot);
CommandFrame BuildNoSignalFrame(int noSignalMode, const PictureSlot& slot);

// What a Set button does once the port is set up: the frame to send, and the slot's
// ready flag cleared whatever the mode.
CommandFrame TakePictureMessageFrame(PictureSlot& slot);
CommandFrame TakeLogoFrame(int logoMode, PictureSlot& slot);
CommandFrame TakeNoSignalFrame(int noSignalMode, PictureSlot& slot);

}  // namespace screensetup
