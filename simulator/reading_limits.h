// What reading each indicator protocol can carry, beside the five fixed ones: a typed
// weight such as "-12.5" goes out when its protocol has room for it, and is refused,
// naming the protocol's limit, when it has not.
//
//  - protocol 1 shows seven characters, the sign and the decimal point included;
//  - protocols 2 and 3 carry six digits; with a digit before the point that leaves at
//    most five decimals, which the status byte's decimal-point code (decimals + 2 in
//    three bits) can say.
#pragma once

#include <string>
#include <string_view>

namespace screensetup {

// Why protocolIndex (0-2) cannot carry reading, or an empty text when it can. A reading
// is an optional sign, digits, and at most one decimal point between digits.
// "protocol 1 shows at most 7 characters, sign and point included: -1234.56 has 8".
std::string IndicatorReadingRefusal(int protocolIndex, std::string_view reading);

}  // namespace screensetup
