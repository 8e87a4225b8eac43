// The virtual screen's stream decoder on any bytes, fed in chunks the input chooses:
// every byte must land in exactly one event, in order, whatever the chunking.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "decoder/frame_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t chunk = 1 + data[0] % 64;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);

    screensetup::FrameDecoder decoder;
    std::vector<std::uint8_t> covered;
    const auto collect = [&](const std::vector<screensetup::DecodedEvent>& events) {
        for (const auto& event : events) {
            covered.insert(covered.end(), event.bytes.begin(), event.bytes.end());
        }
    };
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        collect(decoder.Feed(stream.subspan(at, std::min(chunk, stream.size() - at))));
    }
    collect(decoder.Flush());
    if (covered.size() != stream.size() ||
        !std::equal(covered.begin(), covered.end(), stream.begin())) {
        std::abort();
    }
    // Whole-frame decoding of the same bytes must hold up too.
    (void)screensetup::DecodeCommandFrame(stream);
    (void)screensetup::DecodeIndicatorFrame(stream);
    return 0;
}
