// The text frame builder over a fuzzed font file on disk: the first bytes give the
// message, the rest is TrueType01.txt. The frame, when built, must be well formed.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "link/command_frame.h"
#include "text/text_frame.h"

namespace {

std::filesystem::path FontFolder() {
    // A folder of this process's own, in memory where the system offers it.
    static const std::filesystem::path folder = [] {
        std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        auto path = base / ("screensetup-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t textUnits = std::min<std::size_t>(data[0], (size - 1) / 2);
    std::u16string text;
    for (std::size_t i = 0; i < textUnits; ++i) {
        text += static_cast<char16_t>(data[1 + 2 * i] | (data[2 + 2 * i] << 8));
    }
    const std::size_t fontStart = 1 + 2 * textUnits;
    {
        std::ofstream font(FontFolder() / "TrueType01.txt", std::ios::binary | std::ios::trunc);
        font.write(reinterpret_cast<const char*>(data + fontStart),
                   static_cast<std::streamsize>(size - fontStart));
    }
    const auto built = screensetup::BuildTextMessageFrame(text, FontFolder());
    if (built.outcome.built()) {
        const auto& frame = built.outcome.frame;
        const std::size_t length = frame.size();
        if (length < screensetup::kFrameOverhead || length % 2 == 0 ||
            length > screensetup::kMaxFrameLength || frame[4] != (length >> 8) ||
            frame[5] != (length & 0xFF) ||
            frame.back() !=
                static_cast<std::uint8_t>(screensetup::FrameChecksum(frame.data(), length - 1))) {
            std::abort();
        }
    }
    return 0;
}
