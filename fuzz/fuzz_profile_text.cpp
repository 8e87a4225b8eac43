// The profile reader on any bytes: it never recurses without bound nor fails without a
// reason, its refusal is one printable line, and a profile it reads writes back to a text
// that reads as the same profile.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "link/printable_text.h"
#include "profile/profile_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace screensetup;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ProfileReadOutcome read = ReadProfileText(text);
    if (!read.read()) {
        if (PrintableText(read.refusal) != read.refusal ||
            read.refusal != DescribeRefusal(read.why) || !(read.profile == ScreenProfile{})) {
            std::abort();
        }
        return 0;
    }
    if (!ProfileRangeProblem(read.profile).empty()) {
        std::abort();
    }
    const ProfileReadOutcome again = ReadProfileText(WriteProfileText(read.profile));
    if (!again.read() || !(again.profile == read.profile)) {
        std::abort();
    }
    return 0;
}
