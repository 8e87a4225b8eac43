// Windows version of atomic_file.cpp. Links are followed to the file they name; a file
// marked read-only, a folder or a device is refused. The bytes go to a temporary file
// beside the target, written through to the disk, which then takes the target's place
// with ReplaceFileW (keeping the old file's attributes and security) or MoveFileExW. A
// file with several hard links, or one in a folder where no new file may be made, is
// written in place instead, and put back as it was if that fails; the old file is read
// only for that, and only when it holds at most 4 MiB.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <utility>

#include "files/atomic_file.h"
#include "files/path_text.h"
#include "files/windows_text.h"

namespace screensetup {
namespace {

namespace fs = std::filesystem;

// Closes the handle on every way out.
class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    bool Close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle == INVALID_HANDLE_VALUE || CloseHandle(handle);
    }

  private:
    HANDLE handle_;
};

bool Fail(SaveFailure* why, SaveReason reason, const fs::path& path = {}, std::string system = {}) {
    if (why != nullptr) {
        *why = {reason, PathToUtf8(path), std::move(system)};
    }
    return false;
}

bool FailSystem(SaveFailure* why, SaveReason reason, const fs::path& path,
                DWORD error = GetLastError()) {
    return Fail(why, reason, path, SystemErrorText(error));
}

fs::path FolderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

bool WriteAll(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD ask =
            bytes.size() > 0x10000000u ? 0x10000000u : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), ask, &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// The most of an old file a save keeps in memory, to put back when writing it in place
// fails; a larger file is refused rather than read, so a planted huge one costs neither
// time nor memory.
constexpr std::int64_t kKeptLimit = std::int64_t{4} << 20;

// Reads the whole of a file known to hold at most kKeptLimit bytes; false when reading
// fails or it has grown past that meanwhile.
bool ReadKept(HANDLE handle, std::string& bytes) {
    char chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(handle, chunk, sizeof chunk, &got, nullptr)) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        if (static_cast<std::int64_t>(bytes.size() + got) > kKeptLimit) {
            SetLastError(ERROR_FILE_TOO_LARGE);
            return false;
        }
        bytes.append(chunk, got);
    }
}

bool Rewind(HANDLE handle) {
    LARGE_INTEGER start{};
    return SetFilePointerEx(handle, start, nullptr, FILE_BEGIN);
}

// The name that path finally leads to through links, which need not exist yet.
fs::path ResolveLinks(const fs::path& path) {
    Handle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) {
        return path;
    }
    std::wstring final(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD length = GetFinalPathNameByHandleW(
            file.get(), final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
        if (length == 0) {
            return path;
        }
        if (length < final.size()) {
            final.resize(length);
            return fs::path(final);
        }
        final.resize(length + 1);
    }
    return path;
}

// Overwrites target's bytes in place: the file keeps its identity and links. The old
// bytes go back when writing fails; a file too large to keep them in memory is refused.
bool WriteInPlace(const fs::path& target, std::string_view bytes, SaveFailure* why) {
    Handle file(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH,
                            nullptr));
    if (!file.valid()) {
        return FailSystem(why, SaveReason::CannotOpen, target);
    }
    LARGE_INTEGER size{};
    std::string previous;
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > kKeptLimit ||
        !ReadKept(file.get(), previous)) {
        const DWORD error = GetLastError();
        if (size.QuadPart > kKeptLimit || error == ERROR_FILE_TOO_LARGE) {
            return Fail(why, SaveReason::TooLargeInPlace, target);
        }
        return FailSystem(why, SaveReason::CannotRead, target, error);
    }
    if (Rewind(file.get()) && WriteAll(file.get(), bytes) && SetEndOfFile(file.get()) &&
        FlushFileBuffers(file.get())) {
        return true;
    }
    const DWORD error = GetLastError();
    if (Rewind(file.get()) && WriteAll(file.get(), previous)) {
        SetEndOfFile(file.get());
        FlushFileBuffers(file.get());
    }
    return FailSystem(why, SaveReason::CannotWrite, target, error);
}

// A new file beside target with a short name no other writer uses, written through.
HANDLE CreateTemporary(const fs::path& target, fs::path& temporary) {
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, ".ss-%08x.tmp", static_cast<unsigned>(random()));
        temporary = FolderOf(target) / name;
        const HANDLE handle =
            CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_WRITE_THROUGH, nullptr);
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) {
            return handle;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

bool WriteFileAtomically(const fs::path& path, std::string_view bytes, SaveFailure& failure) {
    SaveFailure* why = &failure;
    if (path.empty() || !path.has_filename()) {
        return Fail(why, SaveReason::NoFileName);
    }
    const fs::path target = ResolveLinks(path);
    bool exists = false;
    bool linked = false;
    {
        Handle file(CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (file.valid()) {
            exists = true;
            BY_HANDLE_FILE_INFORMATION info{};
            if (GetFileType(file.get()) != FILE_TYPE_DISK ||
                !GetFileInformationByHandle(file.get(), &info) ||
                (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                return Fail(why, SaveReason::NotRegular, target);
            }
            if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
                return Fail(why, SaveReason::ReadOnly, target);
            }
            linked = info.nNumberOfLinks > 1;
        } else if (const DWORD error = GetLastError();
                   error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            return FailSystem(why, SaveReason::CannotRead, target, error);
        }
    }
    if (linked) {
        return WriteInPlace(target, bytes, why);
    }
    fs::path temporary;
    Handle file(CreateTemporary(target, temporary));
    if (!file.valid()) {
        const DWORD error = GetLastError();
        if (exists && error == ERROR_ACCESS_DENIED) {
            return WriteInPlace(target, bytes, why);  // a folder where the file may only change
        }
        return FailSystem(why, SaveReason::CannotWriteInFolder, target, error);
    }
    bool ok = WriteAll(file.get(), bytes) && FlushFileBuffers(file.get());
    DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    ok = file.Close() && ok;
    if (ok && exists) {
        ok = ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                          REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) ||
             MoveFileExW(temporary.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    } else if (ok) {
        ok = MoveFileExW(temporary.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    }
    if (!ok) {
        if (error == ERROR_SUCCESS) {
            error = GetLastError();
        }
        DeleteFileW(temporary.c_str());
        return FailSystem(why, SaveReason::CannotWrite, target, error);
    }
    return true;
}

}  // namespace screensetup
