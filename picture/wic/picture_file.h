// Any picture file, read into the one-bit image of an import on Windows: BMP files of
// every kind through the core reader, exactly as on Linux; PNG, GIF, JPEG, TIFF and
// whatever else Windows Imaging Component decodes as 24-bit rows for the same
// threshold. Transparent parts count as white. The same limits as the Linux reader: files
// up to 256 MiB, pictures up to kMaxDecodedPixels, checked from the header before
// decoding. Fitting scales to 64 x 16 keeping the shape, centred on white (WIC's
// scaler: the dots of a fitted picture may differ from the Linux build's in places).
#pragma once

#include <filesystem>

#include "picture/picture_options.h"
#include "picture/picture_slots.h"

namespace screensetup {

PictureImport ImportPictureFile(const std::filesystem::path& file, const PictureOptions& options);

}  // namespace screensetup
