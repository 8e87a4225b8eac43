// The RFC 2217 client reading what a server sends, 4 MB of each hostile pattern fed in the
// 64 KB reads the network port makes: random bytes, an endless "IAC DO 99", an option
// toggled on and off, and plain data with every FF doubled. The goal is at least 50 MB/s
// each, so a chattering server never holds up a send.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "port/telnet_codec.h"

namespace {

namespace telnet = screensetup::telnet;

constexpr std::size_t kInputSize = 4 << 20;
constexpr std::size_t kRead = 64 * 1024;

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

void Receive(benchmark::State& state, const std::vector<std::uint8_t>& input) {
    telnet::Bytes replies;
    for (auto _ : state) {
        telnet::Rfc2217Client client;
        client.Start();
        const std::span<const std::uint8_t> all(input);
        for (std::size_t at = 0; at < all.size(); at += kRead) {
            replies.clear();
            client.Receive(all.subspan(at, std::min(kRead, all.size() - at)), replies);
            benchmark::DoNotOptimize(replies.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.size()));
}

void RandomServer(benchmark::State& state) {
    static const auto input = RandomBytes();
    Receive(state, input);
}
void AsksOverAndOver(benchmark::State& state) {
    static const auto input = Repeated({telnet::IAC, telnet::DO, 99});
    Receive(state, input);
}
void TogglesAnOption(benchmark::State& state) {
    static const auto input =
        Repeated({telnet::IAC, telnet::WILL, 0, telnet::IAC, telnet::WONT, 0});
    Receive(state, input);
}
void ChattersData(benchmark::State& state) {
    static const auto input = Repeated({'w', 'e', 'i', 'g', 'h', 't', telnet::IAC, telnet::IAC});
    Receive(state, input);
}

BENCHMARK(RandomServer)->Unit(benchmark::kMillisecond);
BENCHMARK(AsksOverAndOver)->Unit(benchmark::kMillisecond);
BENCHMARK(TogglesAnOption)->Unit(benchmark::kMillisecond);
BENCHMARK(ChattersData)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
