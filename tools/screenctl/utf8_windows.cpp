#include <windows.h>

#include <climits>

#include "tools/screenctl/utf8.h"

namespace screensetup::screenctl {

std::optional<std::u16string> Utf8ToUtf16(std::string_view text) {
    if (text.empty()) {
        return std::u16string();
    }
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        return std::nullopt;
    }
    // MB_ERR_INVALID_CHARS refuses what is not well-formed UTF-8 (overlong forms,
    // surrogates, values beyond U+10FFFF, a sequence cut off) instead of replacing it. A
    // leading U+FEFF is kept, a character of the message.
    const int length = static_cast<int>(text.size());
    const int units =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (units <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), units);
    return std::u16string(wide.begin(), wide.end());
}

}  // namespace screensetup::screenctl
