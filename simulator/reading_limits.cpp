/*
 * Decides whether a typed reading fits an indicator protocol and words the reason when it does
 * not. The protocol index is checked first, then the form of the text, and last the room its
 * layout offers, so the later steps can rely on the earlier ones. BuildIndicatorFrameForReading
 * takes an empty result as leave to build the frame.
 */
#include "simulator/reading_limits.h"

#include <algorithm>

#include "simulator/indicator_frames.h"

namespace screensetup {
namespace {

// These limits must match the widths used in indicator_frames.cpp, whose padding does not shorten
// longer text.
constexpr std::size_t kShownCharacters = 7;  // protocol 1: sign, digits and point
constexpr std::size_t kStatusDigits = 6;     // protocols 2 and 3

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether text is an optional sign, digits, and at most one point between digits.
bool IsReading(std::string_view text) {
    if (text.starts_with('+') || text.starts_with('-')) {
        text.remove_prefix(1);
    }
    // Without a point, whole is all of the text. A second point lands in fraction and fails the
    // digit test; "5." and ".5" fail because one side is empty.
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const bool pointOk = point == std::string_view::npos || !fraction.empty();
    return !whole.empty() && pointOk && std::all_of(whole.begin(), whole.end(), IsDigit) &&
           std::all_of(fraction.begin(), fraction.end(), IsDigit);
}

}  // namespace

std::string IndicatorReadingRefusal(int protocolIndex, std::string_view reading) {
    if (protocolIndex < 0 || protocolIndex >= kIndicatorProtocolCount) {
        return "no indicator protocol " + std::to_string(protocolIndex) + " (0-2)";
    }
    if (!IsReading(reading)) {
        return "not a reading: \"" + std::string(reading) +
               "\" (a sign, digits and at most one decimal point)";
    }
    const std::string number = "protocol " + std::to_string(protocolIndex + 1);
    const IndicatorProtocol& protocol =
        IndicatorProtocolTable[static_cast<std::size_t>(protocolIndex)];
    if (protocol.layout == IndicatorProtocol::Layout::ReversedDigits) {
        // A plus sign is not shown; a minus sign takes the first of the seven places.
        const std::size_t shown = reading.size() - (reading.starts_with('+') ? 1 : 0);
        // "-1234.56" counts 8 and is refused, while "+1234.56" counts 7 and fits.
        if (shown > kShownCharacters) {
            return number +
                   " shows at most 7 characters, sign and point included: " + std::string(reading) +
                   " has " + std::to_string(shown);
        }
        return {};
    }
    // Sign and point take no digit place here, so "-123.456" fits with six digits; leading zeros
    // do count.
    const std::size_t digits =
        static_cast<std::size_t>(std::count_if(reading.begin(), reading.end(), IsDigit));
    if (digits > kStatusDigits) {
        return number + " carries at most 6 digits: " + std::string(reading) + " has " +
               std::to_string(digits);
    }
    return {};
}

}  // namespace screensetup
