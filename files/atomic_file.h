// Saving a file without ever leaving it half written, and without being steered by
// links or files that other users planted.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "files/save_failure.h"

namespace screensetup {

// Saves bytes at path. False when nothing was saved, with the reason in why (one line
// naming the path) when why is given; the file at path is then left as it was.
//
// - A symbolic link is followed (a dangling one gets its target created), except one in
//   a world-writable folder (sticky or not) that is not the user's own, unless it and
//   the folder both belong to the administrator: refused as "… is a symbolic link …
//   not followed".
// - A file the user may not write is refused: "… is read-only". Anything but a regular
//   file is refused.
// - An ordinary file is replaced: written to a temporary file beside it, flushed, given
//   the old file's group and mode, and renamed over it.
// - A file owned by another user is replaced by one of the user's own (never written
//   into, which would leave it theirs), with the mode a new file of the user gets but
//   no wider for the group and others than the old file's. Where it may not be replaced
//   (its folder is not writable, or is a shared folder with the sticky bit) the save is
//   refused: "… belongs to another user and cannot be replaced …".
// - The user's own file with several hard links, or in a folder the user cannot write,
//   is written in place instead, so that it keeps its identity and links; the space is
//   reserved first, and the old bytes are put back if writing fails. One larger than
//   4 MiB is refused, so the old bytes kept are bounded.
//
// The old file is never read except to be kept for writing in place, and then only up
// to that bound.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* why = nullptr);

// The same, with the reason as a SaveFailure for a program that words it itself.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         SaveFailure& failure);

// Why a folder at path would be reached through such a link another user planted ("… is
// a symbolic link in a shared folder, owned by another user: not followed"), checked on
// each part of path; nothing when none is. POSIX systems only.
std::optional<std::string> PlantedLinkReason(const std::filesystem::path& path);

}  // namespace screensetup
