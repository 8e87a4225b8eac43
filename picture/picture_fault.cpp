/*
 * Each builder sets the kind together with the fields that kind uses and leaves the rest at their
 * defaults; the describer then picks its fields by kind, so a fault made here always reads
 * consistently.
 */
#include "picture/picture_fault.h"

#include <utility>

namespace screensetup {

// Both arguments have the same type, so a swap would compile: the file's end comes first, then the
// bytes required.
PictureFault CutShortFault(std::uint64_t fileSize, std::uint64_t needed) {
    PictureFault fault;
    fault.kind = PictureFaultKind::CutShort;
    fault.fileSize = fileSize;
    fault.needed = needed;
    return fault;
}

PictureFault TooLargeFault(int width, int height) {
    PictureFault fault;
    fault.kind = PictureFaultKind::TooLarge;
    fault.width = width;
    fault.height = height;
    return fault;
}

// Takes detail by value and moves it, so a temporary string is handed over without a copy.
PictureFault FaultWithDetail(PictureFaultKind kind, std::string detail) {
    PictureFault fault;
    fault.kind = kind;
    fault.detail = std::move(detail);
    return fault;
}

std::string DescribePictureFault(const PictureFault& fault) {
    switch (fault.kind) {
        case PictureFaultKind::None:
            return "read";
        case PictureFaultKind::Unreadable:
            return fault.detail.empty() ? "file missing or unreadable"
                                        : "file missing or unreadable (" + fault.detail + ")";
        case PictureFaultKind::NotPicture:
            return "not a picture file";
        case PictureFaultKind::CutShort:
            // A needed of 0 drops the total: 3000 and 0 give "cut short at byte 3000".
            return fault.needed > 0 ? "cut short at byte " + std::to_string(fault.fileSize) +
                                          " of " + std::to_string(fault.needed)
                                    : "cut short at byte " + std::to_string(fault.fileSize);
        case PictureFaultKind::TooLarge:
            return std::to_string(fault.width) + " × " + std::to_string(fault.height) +
                   " is larger than 64 × 16";
        case PictureFaultKind::Unsupported:
            return "unsupported kind: " + fault.detail;
        case PictureFaultKind::Corrupt:
            return "corrupt: " + fault.detail;
    }
    // Reached only when kind holds a value outside the enumerators, since every named kind returns
    // above.
    return "not read";
}

}  // namespace screensetup
