// Why a picture file cannot be imported, in terms a user can act on. Front ends put the
// reason into their own words (the panel in its language); DescribePictureFault gives
// the English line screenctl prints.
#pragma once

#include <cstdint>
#include <string>

namespace screensetup {

enum class PictureFaultKind {
    None,         // the picture was read
    Unreadable,   // missing, not a regular file, or no permission
    NotPicture,   // no picture format recognised in its bytes
    CutShort,     // the file ends before its pixels do
    TooLarge,     // the one-bit image would exceed 128 bytes
    Unsupported,  // a picture, but of a kind this tool does not read (named in detail)
    Corrupt,      // a known kind whose contents contradict themselves (said in detail)
};

struct PictureFault {
    PictureFaultKind kind = PictureFaultKind::None;
    std::uint64_t fileSize = 0;  // CutShort: where the file ends
    std::uint64_t needed = 0;    // CutShort: the bytes the picture needs; 0 when unknown
    int width = 0;               // TooLarge: the picture's size
    int height = 0;
    std::string detail;  // Unreadable, Unsupported, Corrupt: the particulars

    explicit operator bool() const { return kind != PictureFaultKind::None; }
};

PictureFault CutShortFault(std::uint64_t fileSize, std::uint64_t needed);
PictureFault TooLargeFault(int width, int height);
PictureFault FaultWithDetail(PictureFaultKind kind, std::string detail);

// One English line without the file name: "cut short at byte 3000 of 3126",
// "128 × 32 is larger than 64 × 16", "unsupported kind: BMP with JPEG compression".
std::string DescribePictureFault(const PictureFault& fault);

}  // namespace screensetup
