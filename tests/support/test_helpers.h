// Readers and sums that only the tests and the timing programs use: hex text read back
// into bytes, a plan's total pauses and line times, and the BMP reader writing through a
// raw pointer as the first callers did.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "link/pacing.h"
#include "picture/bitmap_reader.h"

namespace screensetup {

// Reads hex pairs, blanks between pairs allowed; nothing when the text is not hex.
std::optional<std::vector<std::uint8_t>> ParseHex(std::string_view text);

// The sum of the pauses of a plan, and of its line times.
std::chrono::milliseconds TotalPause(const PiecePlan& plan);
std::chrono::microseconds TotalLineTime(const PiecePlan& plan);

// ReadBitmapPictureFile into out (128 bytes, written only on PICTURE_READ_OK);
// PICTURE_READ_FAILED for a null out. bytesWritten, when given, gets the bytes written.
PictureReadResult ReadBitmapPicture(const std::filesystem::path& file, std::uint8_t* out,
                                    int contrast, int fineness,
                                    std::size_t* bytesWritten = nullptr);

}  // namespace screensetup
