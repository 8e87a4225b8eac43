// The message travels as UTF-16 code units and is kept in a profile as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace screensetup {

// UTF-16 code units of well-formed UTF-8 (characters beyond U+FFFF as surrogate pairs);
// a malformed byte becomes U+FFFD.
std::u16string Utf8ToUtf16Text(std::string_view text);

// UTF-8 of UTF-16 code units; a lone surrogate, which UTF-8 cannot carry, becomes U+FFFD.
std::string Utf16ToUtf8Text(std::u16string_view text);

}  // namespace screensetup
