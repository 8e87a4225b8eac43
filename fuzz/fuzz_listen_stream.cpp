// What virtual-screen --listen does with a sender's bytes: the stream decoder fed in the
// slices the input chooses, its events written as JSON lines with runs of garbage folded.
// Every event must be in exactly one line's count, and the lines' lengths times their
// counts must cover the stream byte for byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "decoder/frame_decoder.h"
#include "tools/virtual-screen/json_events.h"

namespace {

std::size_t NumberAfter(const std::string& line, const std::string& key) {
    const std::size_t at = line.find("\"" + key + "\":");
    if (at == std::string::npos) {
        return 0;
    }
    return std::stoul(line.substr(at + key.size() + 3));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t slice = 1 + data[0] % 128;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);

    std::size_t lines = 0;
    std::size_t counted = 0;
    std::size_t covered = 0;
    std::string previous;
    screensetup::virtual_screen::FoldingJsonWriter writer([&](const std::string& line) {
        ++lines;
        const std::size_t repeated = std::max<std::size_t>(1, NumberAfter(line, "repeated"));
        counted += repeated;
        // "length" comes before any field of the event's own.
        covered += repeated * NumberAfter(line.substr(line.find("\"kind\"")), "length");
        previous = line;
        return true;
    });
    screensetup::FrameDecoder decoder;
    std::size_t events = 0;
    const auto deliver = [&](const std::vector<screensetup::DecodedEvent>& decoded) {
        for (const auto& event : decoded) {
            ++events;
            writer.Add(event, "t", nullptr);
        }
    };
    for (std::size_t at = 0; at < stream.size(); at += slice) {
        deliver(decoder.Feed(stream.subspan(at, std::min(slice, stream.size() - at))));
    }
    deliver(decoder.Flush());
    writer.Flush();
    if (writer.holding() || counted != events || covered != stream.size() || lines > events) {
        std::abort();
    }
    return 0;
}
