/*
 * Sorts a typed port name into a device, a network address or an invalid name with a reason, from
 * the text alone: nothing is opened or looked up. ParsePortName splits off the scheme and hands
 * the rest to ParseAuthority, where the first rule that fails decides the message.
 * MeantNetworkName rebuilds a name with wrong slashes and offers the result only if ParsePortName
 * takes it as a network name. The functions share no state, so they can be called in any order.
 */
#include "port/port_name.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace screensetup {
namespace {

constexpr std::string_view kSchemeEnd = "://";

bool IsSchemeText(std::string_view text) {
    // The ctype functions are undefined for negative values other than EOF, and char may be
    // signed, hence the cast to unsigned char.
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text.front()))) {
        return false;
    }
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

// A host name or IPv4 address: letters, digits, '-', '_' and '.'. Anything else (spaces,
// '@', '/', a stray ':') is a typing slip, not a host.
bool IsHostName(std::string_view host) {
    for (const char c : host) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '-' && c != '_' && c != '.') {
            return false;
        }
    }
    return !host.empty();
}

// The inside of [...]: an IPv6 address as written, eight groups of one to four hex
// digits, "::" once for a run of zero groups, and an IPv4 address for the last two ("::1",
// "fe80::1", "::ffff:10.0.0.1"). A zone ("%eth0") is not taken: it names this machine's
// interface, not the screen. "[:]" or "[1:::2]" name nothing.
bool IsIpv4Text(std::string_view text) {
    // Takes one decimal part and its dot a round, exactly four parts in all. Leading zeros pass
    // within three digits: "010" counts as 10.
    int parts = 0;
    while (true) {
        std::size_t digits = 0;
        int value = 0;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) {
            value = value * 10 + (text[digits] - '0');
            // Tested after each digit, so value cannot overflow however long the text is: "256"
            // stops at its third digit, "0001" at its fourth.
            if (++digits > 3 || value > 255) {
                return false;
            }
        }
        if (digits == 0) {
            return false;
        }
        ++parts;
        text.remove_prefix(digits);
        if (text.empty()) {
            return parts == 4;
        }
        // A dot after the fourth part is refused here; one that ends a shorter text, as in
        // "1.2.3.", fails the digits == 0 test on the next round.
        if (text.front() != '.' || parts == 4) {
            return false;
        }
        text.remove_prefix(1);
    }
}

bool IsIpv6Literal(std::string_view host) {
    const std::size_t gap = host.find("::");
    // The second search starts at gap + 1, not gap + 2, so the overlapping pairs in ":::" count as
    // two gaps.
    if (gap != std::string_view::npos && host.find("::", gap + 1) != std::string_view::npos) {
        return false;
    }
    // Counts the groups of one side of the gap; -1 when they are not groups.
    const auto groups = [](std::string_view side, bool last) -> int {
        // Nothing beside a gap is allowed: "::" has 0 groups on both sides. An empty host has no
        // gap, so its 0 fails the test for 8.
        if (side.empty()) {
            return 0;
        }
        int count = 0;
        while (true) {
            const std::size_t colon = side.find(':');
            const std::string_view group = side.substr(0, colon);
            if (colon == std::string_view::npos && last &&
                group.find('.') != std::string_view::npos) {
                return IsIpv4Text(group) ? count + 2 : -1;
            }
            // The empty group also catches a single colon at either end of a side, such as "1:2:".
            if (group.empty() || group.size() > 4 ||
                !std::all_of(group.begin(), group.end(), [](char c) {
                    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                })) {
                return -1;
            }
            ++count;
            if (colon == std::string_view::npos) {
                return count;
            }
            side.remove_prefix(colon + 1);
        }
    };
    if (gap == std::string_view::npos) {
        return groups(host, true) == 8;
    }
    const int before = groups(host.substr(0, gap), false);
    const int after = groups(host.substr(gap + 2), true);
    // The gap must stand for at least one group, so seven may be written at most:
    // "1:2:3:4:5:6:7::" passes with 7 + 0.
    return before >= 0 && after >= 0 && before + after <= 7;
}

PortName Invalid(std::string problem) {
    PortName name;
    name.kind = PortName::Kind::Invalid;
    name.problem = std::move(problem);
    return name;
}

// "HOST:PORT" after the scheme.
PortName ParseAuthority(NetworkScheme scheme, std::string_view rest) {
    std::string_view host;
    std::string_view port;
    // An IPv6 address is full of colons, so only the ']' tells where it ends and the port's colon
    // begins.
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) {
            return Invalid("no ']' after the IPv6 address");
        }
        // In "[::1]:4001" close is 4, so three characters are taken and the host is stored as
        // "::1".
        host = rest.substr(1, close - 1);
        if (!IsIpv6Literal(host)) {
            return Invalid("not an IPv6 address in the brackets");
        }
        rest.remove_prefix(close + 1);
        if (rest.empty()) {
            return Invalid("no port number");
        }
        if (rest.front() != ':') {
            return Invalid("':' and the port number must follow the brackets");
        }
        port = rest.substr(1);
    } else {
        // Splitting at the last colon leaves any other in host, which marks an IPv6 address
        // without brackets: "::1:4001" gives host "::1" and the advice to add them.
        const std::size_t colon = rest.rfind(':');
        if (colon == std::string_view::npos) {
            return Invalid("no port number");
        }
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        if (host.find(':') != std::string_view::npos) {
            return Invalid("an IPv6 address goes in brackets: [::1]:4001");
        }
        if (host.empty()) {
            return Invalid("no host");
        }
        if (!IsHostName(host)) {
            return Invalid("not a host name");
        }
    }
    if (port.empty()) {
        return Invalid("no port number");
    }
    // Leading zeros are accepted: "04001" gives 4001. The loop reads to the end even when the
    // number is too large, so "99999x" is reported as not a number.
    unsigned long number = 0;
    for (const char c : port) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return Invalid("the port is not a number");
        }
        if (number <= 65535) {  // stop growing once out of range, so it cannot wrap
            number = number * 10 + static_cast<unsigned long>(c - '0');
        }
    }
    if (number == 0) {
        return Invalid("port 0 cannot be connected to");
    }
    if (number > 65535) {
        return Invalid("the port is above 65535");
    }
    PortName name;
    name.kind = PortName::Kind::Network;
    // The tests above leave number between 1 and 65535, so the cast to 16 bits loses nothing.
    name.address = {scheme, std::string(host), static_cast<std::uint16_t>(number)};
    return name;
}

}  // namespace

PortName ParsePortName(const std::string& name) {
    // The system reads a name up to its first NUL: "/dev/pts/1\0x" would open /dev/pts/1.
    if (name.find('\0') != std::string::npos) {
        return Invalid("a name holds no NUL character");
    }
    // A name without "://", even an empty one, comes back as a Device with no further check.
    const std::size_t schemeEnd = name.find(kSchemeEnd);
    if (schemeEnd == std::string::npos ||
        !IsSchemeText(std::string_view(name).substr(0, schemeEnd))) {
        return {};  // a device, as typed
    }
    const std::string scheme = Lower(std::string_view(name).substr(0, schemeEnd));
    const std::string_view rest = std::string_view(name).substr(schemeEnd + kSchemeEnd.size());
    if (scheme == "tcp") {
        return ParseAuthority(NetworkScheme::RawTcp, rest);
    }
    if (scheme == "rfc2217") {
        return ParseAuthority(NetworkScheme::Rfc2217, rest);
    }
    return Invalid("unknown scheme \"" + scheme + "\": use tcp:// or rfc2217://");
}

std::string MeantNetworkName(const std::string& name) {
    // The first colon ends the scheme: "tcp:host:4001" splits into "tcp" and "host:4001".
    const std::size_t colon = name.find(':');
    if (colon == std::string::npos) {
        return {};
    }
    const std::string scheme = Lower(std::string_view(name).substr(0, colon));
    if (scheme != "tcp" && scheme != "rfc2217") {
        return {};
    }
    std::string_view rest = std::string_view(name).substr(colon + 1);
    if (rest.starts_with("//")) {
        return {};  // written as a network name already
    }
    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) {
        rest.remove_prefix(1);
    }
    std::string meant = name.substr(0, colon);
    meant += kSchemeEnd;
    meant += rest;
    return ParsePortName(meant).kind == PortName::Kind::Network ? meant : std::string();
}

std::string BadPortNameMessage(const std::string& name, const std::string& problem) {
    return "not a port name: " + name + " (" + problem + ")";
}

}  // namespace screensetup
