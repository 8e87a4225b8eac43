// The stream decoder on long runs of frame headers, the input it once took quadratic
// time on. The input picks a header (code and length) and what follows it; that unit is
// repeated into a stream of about 128 KB. A decoder that reads bytes again per cut takes
// seconds here, which the per-input time-out (fuzz/options/) reports as a failure.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "decoder/frame_decoder.h"

namespace {

constexpr std::size_t kStreamSize = 128 * 1024;
constexpr std::array<std::uint8_t, 8> kCodes = {0x81, 0x82, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    // data[0]: code and chunking; data[1..2]: the length; then up to 64 bytes of body.
    std::vector<std::uint8_t> unit = {0xFF,    0xFF,   0xFF, kCodes[data[0] % kCodes.size()],
                                      data[1], data[2]};
    const std::size_t body = std::min<std::size_t>(size - 3, 64);
    unit.insert(unit.end(), data + 3, data + 3 + body);

    std::vector<std::uint8_t> stream;
    stream.reserve(kStreamSize + unit.size());
    while (stream.size() < kStreamSize) {
        stream.insert(stream.end(), unit.begin(), unit.end());
    }

    const std::size_t chunk = 1 + (data[0] >> 3) * 256;
    screensetup::FrameDecoder decoder;
    std::vector<std::uint8_t> covered;
    covered.reserve(stream.size());
    const auto collect = [&](const std::vector<screensetup::DecodedEvent>& events) {
        for (const auto& event : events) {
            covered.insert(covered.end(), event.bytes.begin(), event.bytes.end());
        }
    };
    const std::span<const std::uint8_t> all(stream);
    for (std::size_t at = 0; at < all.size(); at += chunk) {
        collect(decoder.Feed(all.subspan(at, std::min(chunk, all.size() - at))));
    }
    collect(decoder.Flush());
    if (covered != stream) {
        std::abort();
    }
    return 0;
}
