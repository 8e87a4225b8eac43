// File reading and saving that always fail: the stand-alone Windows panel build has no
// Windows version of the files library yet. Nothing is read or written.
#include "files/atomic_file.h"
#include "files/regular_file.h"

namespace screensetup {
namespace {

constexpr const char* kUnavailable = "not available in this build";

template <typename Why>
void Tell(Why* why) {
    if (why != nullptr) {
        *why = kUnavailable;
    }
}

}  // namespace

std::optional<std::string> NotRegularFileReason(const std::filesystem::path&) {
    return std::string(kUnavailable);
}

int OpenRegularFileDescriptor(const std::filesystem::path&, std::string* why, std::int64_t*) {
    Tell(why);
    return -1;
}

bool OpenRegularFile(const std::filesystem::path&, std::ifstream&, std::string* why) {
    Tell(why);
    return false;
}

std::size_t ReadFileAt(int, std::int64_t, std::span<std::uint8_t>, bool* failed) {
    if (failed != nullptr) {
        *failed = true;
    }
    return 0;
}

bool WriteFileAtomically(const std::filesystem::path&, std::string_view, std::string* why) {
    Tell(why);
    return false;
}

}  // namespace screensetup
