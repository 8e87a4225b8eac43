/*
 * Opens and reads files on POSIX systems and turns away whatever the system's mode bits do not
 * call a regular file. OpenRegularFile builds on OpenRegularFileDescriptor, which opens first and
 * checks the open descriptor afterwards, so the answer concerns the object that was opened. A
 * descriptor it returns belongs to the caller, who must close it. ReadFileAt takes such a
 * descriptor and reads by offset, leaving its file position alone.
 */
#include "files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace screensetup {
namespace {

std::string Reason(const std::filesystem::path& path, mode_t mode) {
    return path.string() + " is " + FileKindOf(mode) + ", not a regular file";
}

}  // namespace

std::string FileKindOf(unsigned int mode) {
    if (S_ISLNK(mode)) {
        return "a symbolic link";
    }
    if (S_ISFIFO(mode)) {
        return "a named pipe";
    }
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "a special file";
}

std::optional<std::string> NotRegularFileReason(const std::filesystem::path& path) {
    struct stat status {};
    // Any failed stat ends here, not just a missing file, so an empty result does not promise that
    // the file can be opened.
    if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return Reason(path, status.st_mode);
}

int OpenRegularFileDescriptor(const std::filesystem::path& path, std::string* why,
                              std::int64_t* size) {
    // Opening a pipe without O_NONBLOCK waits for a writer: check the opened descriptor.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (why != nullptr) {
            *why = "cannot read " + path.string() + ": " + std::strerror(errno);
        }
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        if (why != nullptr) {
            *why = Reason(path, status.st_mode);
        }
        return -1;
    }
    if (size != nullptr) {
        *size = status.st_size;
    }
    return fd;
}

bool OpenRegularFile(const std::filesystem::path& path, std::ifstream& stream, std::string* why) {
    const auto fail = [&](const std::string& reason) {
        stream.setstate(std::ios::failbit);
        if (why != nullptr) {
            *why = reason;
        }
        return false;
    };
    const int fd = OpenRegularFileDescriptor(path, why);
    if (fd < 0) {
        // The descriptor call has already put its reason in why; going through fail() would
        // overwrite it.
        stream.setstate(std::ios::failbit);
        return false;
    }
    // The stream opens the very file checked, through the descriptor's name in /proc;
    // where there is none, the path itself (the check above still refused pipes).
    const std::string byDescriptor = "/proc/self/fd/" + std::to_string(fd);
    // fd must stay open until this returns, since its name in /proc goes away when it is closed.
    stream.open(
        ::access(byDescriptor.c_str(), R_OK) == 0 ? std::filesystem::path(byDescriptor) : path,
        std::ios::binary);
    ::close(fd);
    if (!stream) {
        return fail("cannot read " + path.string());
    }
    return true;
}

std::size_t ReadFileAt(int descriptor, std::int64_t offset, std::span<std::uint8_t> bytes,
                       bool* failed) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A read may give fewer bytes than asked, so buffer and offset advance together: with 10
        // bytes wanted at offset 100 and 4 read, the next call asks for 6 at 104.
        const ssize_t got = ::pread(descriptor, bytes.data() + done, bytes.size() - done,
                                    static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // failed is set here but not cleared on success, so the caller must start it at false.
        if (got < 0 && failed != nullptr) {
            *failed = true;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace screensetup
