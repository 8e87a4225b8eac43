// Why a save did not happen, as a reason and the file it concerns, so that each program
// can word it in its own language.
#pragma once

#include <string>

namespace screensetup {

enum class SaveReason {
    NoFileName,           // "no file name given"
    CannotRead,           // "cannot read PATH: SYSTEM"
    CannotOpen,           // "cannot open PATH: SYSTEM"
    CannotWrite,          // "cannot write PATH: SYSTEM"
    CannotWriteInFolder,  // "cannot write in the folder of PATH: SYSTEM"
    CannotReadLink,       // "cannot read the link PATH: SYSTEM"
    TooManyLinks,         // "PATH goes through too many symbolic links"
    PlantedLink,          // "PATH is a symbolic link in a shared folder, owned by another user…"
    ChangedWhileSaving,   // "PATH changed while it was being saved"
    TooLargeInPlace,      // "PATH can only be written in place … larger than 4 MiB: not saved"
    NotReplaced,          // "PATH belongs to another user and cannot be replaced …"
    NotRegular,           // "PATH is not a regular file"
    ReadOnly,             // "PATH is read-only"
};

struct SaveFailure {
    SaveReason reason = SaveReason::NoFileName;
    std::string path;    // the file or link concerned, UTF-8
    std::string system;  // the system's own words for the error, when it gave any
};

// The reason in English, one line naming the path.
std::string SaveFailureText(const SaveFailure& failure);

}  // namespace screensetup
