// Command-line texts arrive as UTF-8; the screen's texts are UTF-16 code units.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace screensetup::screenctl {

// UTF-16 code units of text (characters beyond U+FFFF as surrogate pairs); nothing when
// text is not well-formed UTF-8.
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);

}  // namespace screensetup::screenctl
