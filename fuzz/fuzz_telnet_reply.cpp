// What a Telnet server sends back, fed to the RFC 2217 client in chunks the input chooses:
// the client must answer only with whole negotiations, never more bytes than it was sent
// (no reply storm), and read the stream alike however it is cut.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "port/telnet_codec.h"

namespace telnet = screensetup::telnet;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t chunk = 1 + data[0] % 32;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);

    telnet::Rfc2217Client client;
    client.Start();
    client.SetLine(600, (data[0] & 0x80) != 0);
    telnet::TelnetReader chunked;
    std::vector<telnet::TelnetEvent> events;
    telnet::Bytes replies;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        const auto piece = stream.subspan(at, std::min(chunk, stream.size() - at));
        const telnet::Bytes answer = client.Receive(piece);
        replies.insert(replies.end(), answer.begin(), answer.end());
        const auto more = chunked.Feed(piece);
        events.insert(events.end(), more.begin(), more.end());
    }
    if (replies.size() > stream.size() || replies.size() % 3 != 0) {
        std::abort();
    }
    for (std::size_t i = 0; i < replies.size(); i += 3) {
        if (replies[i] != telnet::IAC || replies[i + 1] < telnet::WILL) {
            std::abort();
        }
    }
    telnet::TelnetReader whole;
    if (whole.Feed(stream) != events) {
        std::abort();
    }
    (void)client.LineAnswered();
    (void)client.LineMismatch();
    return 0;
}
