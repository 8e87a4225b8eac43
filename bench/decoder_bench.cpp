// The stream decoder on the inputs that cost it most: runs of frame headers, runs of
// frames cut off by the next one, random bytes and a line of FF. Each is 1 MB, fed in
// 4 KB chunks as the virtual screen reads them; the goal is at least 1 MB/s each.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "decoder/frame_decoder.h"

namespace {

constexpr std::size_t kInputSize = 1 << 20;
constexpr std::size_t kChunk = 4096;

std::vector<std::uint8_t> Repeated(std::vector<std::uint8_t> unit) {
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < kInputSize) {
        bytes.insert(bytes.end(), unit.begin(), unit.end());
    }
    bytes.resize(kInputSize);
    return bytes;
}

std::vector<std::uint8_t> RandomBytes() {
    std::mt19937 random(12345);
    std::vector<std::uint8_t> bytes(kInputSize);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

void Decode(benchmark::State& state, const std::vector<std::uint8_t>& input) {
    for (auto _ : state) {
        screensetup::FrameDecoder decoder;
        std::size_t events = 0;
        const std::span<const std::uint8_t> all(input);
        for (std::size_t at = 0; at < all.size(); at += kChunk) {
            events += decoder.Feed(all.subspan(at, std::min(kChunk, all.size() - at))).size();
        }
        events += decoder.Flush().size();
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void BM_DecodeRepeatedHeaders(benchmark::State& state) {
    static const auto input = Repeated({0xFF, 0xFF, 0xFF, 0x81, 0xFF, 0xFF});
    Decode(state, input);
}
BENCHMARK(BM_DecodeRepeatedHeaders)->Unit(benchmark::kMillisecond);

void BM_DecodeRepeatedCutOffFrames(benchmark::State& state) {
    static const auto input = Repeated({0xFF, 0xFF, 0xFF, 0x81, 0x00, 0x0F, 0x01, 0x02});
    Decode(state, input);
}
BENCHMARK(BM_DecodeRepeatedCutOffFrames)->Unit(benchmark::kMillisecond);

void BM_DecodeRandomBytes(benchmark::State& state) {
    static const auto input = RandomBytes();
    Decode(state, input);
}
BENCHMARK(BM_DecodeRandomBytes)->Unit(benchmark::kMillisecond);

void BM_DecodeAllFF(benchmark::State& state) {
    static const auto input = Repeated({0xFF});
    Decode(state, input);
}
BENCHMARK(BM_DecodeAllFF)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
