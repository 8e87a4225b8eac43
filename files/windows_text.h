// Windows only: UTF-16 and UTF-8 text, and the system's words for an error code.
#pragma once

#include <string>
#include <string_view>

namespace screensetup {

std::string Utf8FromWide(std::wstring_view text);
std::wstring WideFromUtf8(std::string_view text);

// FormatMessageW's line for error (a GetLastError() code), as UTF-8 without the
// trailing full stop and line end: "Access is denied".
std::string SystemErrorText(unsigned long error);

}  // namespace screensetup
