// Files are read only when they are regular files. A named pipe, a device, a socket or a
// folder given where a file is expected is refused at once with the reason, never
// opened in a way that could wait for a writer that never comes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>

namespace screensetup {

// Why path cannot be read as a file ("… is a named pipe, not a regular file"), or
// nothing when it is a regular file (through links) or does not exist.
std::optional<std::string> NotRegularFileReason(const std::filesystem::path& path);

// Opens path for reading (close-on-exec, never waiting on a pipe) when it is a regular
// file and returns the descriptor, with the file's size in size; otherwise -1, with the
// reason in why.
int OpenRegularFileDescriptor(const std::filesystem::path& path, std::string* why = nullptr,
                              std::int64_t* size = nullptr);

// Opens stream on path for binary reading when path is a regular file; otherwise leaves
// stream failed (so `if (!stream)` sees it) and gives the reason in why. The file is
// checked on the descriptor that is read, so it cannot be swapped for a pipe between
// the check and the read.
bool OpenRegularFile(const std::filesystem::path& path, std::ifstream& stream,
                     std::string* why = nullptr);

// Reads into bytes from offset on until bytes is full or the file ends, retrying reads
// cut short by a signal. Returns how many bytes it read; when a read fails it stops
// there and sets failed (errno then tells why).
std::size_t ReadFileAt(int descriptor, std::int64_t offset, std::span<std::uint8_t> bytes,
                       bool* failed = nullptr);

#if !defined(_WIN32)
// What kind of file a stat() mode describes, for messages: "a named pipe", "a folder",
// "a device", "a socket", "a symbolic link" or "a special file".
std::string FileKindOf(unsigned int mode);
#endif

}  // namespace screensetup
