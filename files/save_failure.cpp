/*
 * Words a SaveFailure as one English line and offers a form of saving that reports its failure as
 * that line. The WriteFileAtomically defined here leaves the saving to the overload that fills a
 * SaveFailure, and builds the text only when the save failed and the caller gave somewhere to put
 * it.
 */
#include "files/save_failure.h"

#include "files/atomic_file.h"

namespace screensetup {

std::string SaveFailureText(const SaveFailure& f) {
    // There is no default case, so a compiler that checks enum switches can point out a new
    // SaveReason that has no words here.
    switch (f.reason) {
        case SaveReason::NoFileName:
            return "no file name given";
        case SaveReason::CannotRead:
            return "cannot read " + f.path + ": " + f.system;
        case SaveReason::CannotOpen:
            return "cannot open " + f.path + ": " + f.system;
        case SaveReason::CannotWrite:
            return "cannot write " + f.path + ": " + f.system;
        case SaveReason::CannotWriteInFolder:
            return "cannot write in the folder of " + f.path + ": " + f.system;
        case SaveReason::CannotReadLink:
            return "cannot read the link " + f.path + ": " + f.system;
        case SaveReason::TooManyLinks:
            return f.path + " goes through too many symbolic links";
        case SaveReason::PlantedLink:
            return f.path +
                   " is a symbolic link in a shared folder, owned by another user: not followed";
        case SaveReason::ChangedWhileSaving:
            return f.path + " changed while it was being saved";
        case SaveReason::TooLargeInPlace:
            return f.path +
                   " can only be written in place (it has other links, or its folder cannot be "
                   "written) and is larger than 4 MiB: not saved";
        case SaveReason::NotReplaced:
            return f.path +
                   " belongs to another user and cannot be replaced by a file of your own here: "
                   "not saved (writing into it would leave what is saved theirs to read)";
        case SaveReason::NotRegular:
            return f.path + " is not a regular file";
        case SaveReason::ReadOnly:
            return f.path + " is read-only";
    }
    // Reached only when reason holds a value outside the enumerators, such as one cast from an
    // integer.
    return f.path;
}

// The form with the reason in English, the same on every system.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* why) {
    SaveFailure failure;
    // The third argument selects the overload: a SaveFailure object, not a string pointer, so this
    // function does not call itself.
    if (WriteFileAtomically(path, bytes, failure)) {
        return true;
    }
    if (why != nullptr) {
        *why = SaveFailureText(failure);
    }
    return false;
}

}  // namespace screensetup
