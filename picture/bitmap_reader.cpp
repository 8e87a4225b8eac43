#include "picture/bitmap_reader.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <vector>

#include "files/regular_file.h"
#include "picture/bmp_decode.h"

namespace screensetup {
namespace {

// The most an RLE file is read: its stream has no size of its own, and a 128-byte
// picture never needs more than a small part of this.
constexpr std::size_t kMaxRleFileSize = std::size_t{16} << 20;

BitmapReadOutcome Failed(PictureFault fault) {
    BitmapReadOutcome outcome;
    outcome.result =
        fault.kind == PictureFaultKind::TooLarge ? PICTURE_TOO_LARGE : PICTURE_READ_FAILED;
    outcome.fault = std::move(fault);
    return outcome;
}

// A file shorter than the header: cut short if it begins as a BMP, else not one.
PictureFault ShortHeaderFault(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 2 && LooksLikeBmp(bytes)) {
        return CutShortFault(bytes.size(), kBmpHeaderSize);
    }
    PictureFault fault;
    fault.kind = PictureFaultKind::NotPicture;
    return fault;
}

// The header's verdict for an import: its own faults, then the 128-byte limit.
PictureFault ImportFault(const BmpLayout& layout) {
    if (layout.fault) {
        return layout.fault;
    }
    if (!FitsPictureImage(layout.width, layout.height)) {
        return TooLargeFault(layout.width, layout.height);
    }
    return {};
}

PictureFault OpenFault(const std::filesystem::path& file) {
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (!std::filesystem::exists(status)) {
        return FaultWithDetail(PictureFaultKind::Unreadable, "no such file");
    }
    if (std::filesystem::is_directory(status)) {
        return FaultWithDetail(PictureFaultKind::Unreadable, "a folder");
    }
    if (!std::filesystem::is_regular_file(status)) {
        return FaultWithDetail(PictureFaultKind::Unreadable, "not a regular file");
    }
    return FaultWithDetail(PictureFaultKind::Unreadable, "cannot be opened");
}

// Reads up to count more bytes onto the end of bytes, a piece at a time so a short file
// never costs a buffer of count bytes; false when fewer arrived.
bool ReadMore(std::ifstream& in, std::vector<std::uint8_t>& bytes, std::size_t count) {
    constexpr std::size_t kPiece = 64 * 1024;
    const std::size_t target = bytes.size() + count;
    while (bytes.size() < target) {
        const std::size_t had = bytes.size();
        const std::size_t piece = std::min(kPiece, target - had);
        bytes.resize(had + piece);
        in.read(reinterpret_cast<char*>(bytes.data() + had), static_cast<std::streamsize>(piece));
        bytes.resize(had + static_cast<std::size_t>(in.gcount()));
        if (bytes.size() < had + piece) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool LooksLikeBmp(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 0x42 && bytes[1] == 0x4D;
}

PictureFault DecodeBitmapBytes(std::span<const std::uint8_t> file, BgrRows& rows) {
    if (file.size() < kBmpHeaderSize) {
        return ShortHeaderFault(file);
    }
    return DecodeBmp(ReadBmpLayout(file.first(kBmpHeaderSize)), file, rows);
}

BitmapReadOutcome ReadBitmapPictureFromBytes(std::span<const std::uint8_t> file,
                                             std::span<std::uint8_t, kPictureImageSize> out,
                                             int contrast, int fineness) {
    if (file.size() < kBmpHeaderSize) {
        return Failed(ShortHeaderFault(file));
    }
    const BmpLayout layout = ReadBmpLayout(file.first(kBmpHeaderSize));
    if (PictureFault fault = ImportFault(layout)) {
        return Failed(std::move(fault));
    }
    BgrRows rows;
    if (PictureFault fault = DecodeBmp(layout, file, rows)) {
        return Failed(std::move(fault));
    }
    return BinariseRows(rows, out, contrast, fineness);
}

BitmapReadOutcome ReadBitmapPictureFile(const std::filesystem::path& file,
                                        std::span<std::uint8_t, kPictureImageSize> out,
                                        int contrast, int fineness) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return Failed(OpenFault(file));
    }
    std::ifstream in;
    if (!OpenRegularFile(file, in)) {
        return Failed(OpenFault(file));
    }
    // The header decides how much more to read, so a file claiming a huge picture is
    // refused without reading (or allocating for) its rows.
    std::vector<std::uint8_t> bytes;
    if (!ReadMore(in, bytes, kBmpHeaderSize)) {
        return Failed(ShortHeaderFault(bytes));
    }
    const BmpLayout layout = ReadBmpLayout(bytes);
    if (PictureFault fault = ImportFault(layout)) {
        return Failed(std::move(fault));
    }
    const bool rle = layout.compression == BMP_RLE8 || layout.compression == BMP_RLE4;
    // Bytes after the last row are not read; an RLE stream runs to the end of the file.
    const std::size_t wanted = rle ? std::max(layout.needed, kMaxRleFileSize) : layout.needed;
    if (!ReadMore(in, bytes, wanted - kBmpHeaderSize) && bytes.size() < layout.needed) {
        return Failed(CutShortFault(bytes.size(), layout.needed));
    }
    BgrRows rows;
    if (PictureFault fault = DecodeBmp(layout, bytes, rows)) {
        return Failed(std::move(fault));
    }
    return BinariseRows(rows, out, contrast, fineness);
}

}  // namespace screensetup
