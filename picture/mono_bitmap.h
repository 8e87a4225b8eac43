// A MonoPicture written as a BMP file that imports again to the same dots: 64 x 16
// pixels at one bit, black where the screen lights a dot and white elsewhere.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/picture_packing.h"

namespace screensetup {

// The file's bytes: the classic 54-byte header, a two-entry colour table (black, white)
// and 16 rows of 8 bytes, bottom row first.
std::vector<std::uint8_t> EncodeMonoBitmap(const MonoPicture& picture);

// Saves EncodeMonoBitmap(picture) at file, never half written (WriteFileAtomically).
// False when nothing was saved, with the reason in why when given.
bool SaveMonoBitmap(const std::filesystem::path& file, const MonoPicture& picture,
                    std::string* why = nullptr);

}  // namespace screensetup
