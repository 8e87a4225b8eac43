// Any picture file, read into the one-bit image of an import on Windows: BMP files of
// every kind through the core reader, exactly as on Linux; PNG, GIF, JPEG, TIFF and
// whatever else Windows Imaging Component decodes, whose pixels go to the core
// (picture_fit.h) for everything after decoding: laying them over white, fitting and the
// threshold, exactly as on Linux. The same limits as the Linux reader (picture_header.h):
// files up to 256 MiB, pictures up to kMaxDecodedPixels, judged before decoding.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "picture/picture_fault.h"
#include "picture/picture_options.h"
#include "picture/picture_slots.h"
#include "picture/picture_threshold.h"

namespace screensetup {

// 32-bit blue, green, red, alpha pixels (alpha always 255), top row first.
struct BgraPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// A picture file read once, to be imported as often as the options change.
class PictureSource {
  public:
    // Reads and decodes file. When mayFit is false the picture is only ever imported as
    // it is, so one larger than 64 x 16 is refused from its header.
    static PictureSource Load(const std::filesystem::path& file, bool mayFit = true);

    // Set when the file cannot be imported at all (missing, not a picture, damaged).
    const PictureFault& Fault() const { return fault_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Whether it fits in 128 bytes as it is, without fitting.
    bool FitsAsItIs() const;
    // The picture as decoded, transparent parts white; empty when it cannot be decoded.
    BgraPixels Picture() const;

    // The one-bit image with options; the rows of a small picture not covered keep
    // kImageFillByte.
    PictureImport Import(const PictureOptions& options) const;

  private:
    PictureFault fault_;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> bmp_;  // the file's bytes, for a BMP
    BgrRows rows_;                   // the decoded picture over white, for any other format
};

// PictureSource::Load(file, options.fit).Import(options).
PictureImport ImportPictureFile(const std::filesystem::path& file, const PictureOptions& options);

// The open dialog's filter (pairs of NUL-ended strings, NUL after the last): every kind
// Windows decodes under picturesLabel ("Pictures (*.bmp;*.png;…)"), then each kind, then
// every file under allFilesLabel. Labels in UTF-8.
std::wstring PictureFileFilter(std::string_view picturesLabel, std::string_view allFilesLabel);

}  // namespace screensetup
