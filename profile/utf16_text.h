// The message travels as UTF-16 code units and is kept in a profile as UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace screensetup {

// UTF-16 code units of well-formed UTF-8 (characters beyond U+FFFF as surrogate pairs);
// a malformed byte becomes U+FFFD.
std::u16string Utf8ToUtf16Text(std::string_view text);

// UTF-8 of UTF-16 code units; a lone surrogate, which UTF-8 cannot carry, becomes U+FFFD.
std::string Utf16ToUtf8Text(std::u16string_view text);

// Where a code unit stands in a text as a reader counts: line 1 first, a line break being
// CR LF or a CR or LF alone; the characters of its line from 1, a surrogate pair one.
struct TextPosition {
    std::size_t line = 1;
    std::size_t character = 1;

    bool operator==(const TextPosition&) const = default;
};

// The index of the first surrogate without its other half, which UTF-8 (and so a profile)
// cannot hold; none when every surrogate is paired.
std::optional<std::size_t> FirstLoneSurrogate(std::u16string_view text);
// The position of the code unit at index (index < text.size()).
TextPosition PositionInText(std::u16string_view text, std::size_t index);

}  // namespace screensetup
