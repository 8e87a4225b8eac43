// Windows version of regular_file.cpp: a name is opened without waiting on anything and
// refused unless it is a file on a disk (not a folder, a device such as COM1 or NUL, or a
// named pipe).
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "files/path_text.h"
#include "files/regular_file.h"
#include "files/windows_text.h"

namespace screensetup {
namespace {

// Opens name for reading attributes or data, a folder too, following links.
HANDLE OpenForCheck(const std::filesystem::path& path, DWORD access) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// What the handle names when it is not a regular file; empty when it is one.
std::string KindOf(HANDLE handle) {
    switch (GetFileType(handle)) {
        case FILE_TYPE_DISK: {
            BY_HANDLE_FILE_INFORMATION info{};
            if (GetFileInformationByHandle(handle, &info) &&
                (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                return "a folder";
            }
            return {};
        }
        case FILE_TYPE_PIPE:
            return "a named pipe";
        case FILE_TYPE_CHAR:
            return "a device";
        default:
            return "a special file";
    }
}

std::string Reason(const std::filesystem::path& path, const std::string& kind) {
    return PathToUtf8(path) + " is " + kind + ", not a regular file";
}

}  // namespace

std::optional<std::string> NotRegularFileReason(const std::filesystem::path& path) {
    const HANDLE handle = OpenForCheck(path, FILE_READ_ATTRIBUTES);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    const std::string kind = KindOf(handle);
    CloseHandle(handle);
    if (kind.empty()) {
        return std::nullopt;
    }
    return Reason(path, kind);
}

int OpenRegularFileDescriptor(const std::filesystem::path& path, std::string* why,
                              std::int64_t* size) {
    const HANDLE handle = OpenForCheck(path, GENERIC_READ);
    if (handle == INVALID_HANDLE_VALUE) {
        if (why != nullptr) {
            *why = "cannot read " + PathToUtf8(path) + ": " + SystemErrorText(GetLastError());
        }
        return -1;
    }
    if (const std::string kind = KindOf(handle); !kind.empty()) {
        CloseHandle(handle);
        if (why != nullptr) {
            *why = Reason(path, kind);
        }
        return -1;
    }
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(handle, &length)) {
        length.QuadPart = 0;
    }
    // The descriptor owns the handle from here: close() closes both.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        if (why != nullptr) {
            *why = "cannot read " + PathToUtf8(path);
        }
        return -1;
    }
    if (size != nullptr) {
        *size = length.QuadPart;
    }
    return fd;
}

bool OpenRegularFile(const std::filesystem::path& path, std::ifstream& stream, std::string* why) {
    // Held open while the stream opens the same name: the check's handle shares neither
    // deleting nor renaming, so the name cannot be swapped for something else meanwhile.
    const int fd = OpenRegularFileDescriptor(path, why);
    if (fd < 0) {
        stream.setstate(std::ios::failbit);
        return false;
    }
    stream.open(path, std::ios::binary);
    _close(fd);
    if (!stream) {
        if (why != nullptr) {
            *why = "cannot read " + PathToUtf8(path);
        }
        return false;
    }
    return true;
}

std::size_t ReadFileAt(int descriptor, std::int64_t offset, std::span<std::uint8_t> bytes,
                       bool* failed) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::uint64_t at = static_cast<std::uint64_t>(offset) + done;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        const std::size_t left = bytes.size() - done;
        const DWORD ask = left > 0x10000000u ? 0x10000000u : static_cast<DWORD>(left);
        DWORD got = 0;
        if (!ReadFile(handle, bytes.data() + done, ask, &got, &where)) {
            if (GetLastError() != ERROR_HANDLE_EOF && failed != nullptr) {
                *failed = true;
                errno = EIO;
            }
            break;
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

}  // namespace screensetup
