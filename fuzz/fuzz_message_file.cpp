// Message text files: any bytes load without harm, and a loaded text saves to bytes
// that load back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text/message_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto text = screensetup::DecodeMessageFile(bytes);
    if (!text) {
        return 0;
    }
    if (text->size() > screensetup::kMessageTextLimit) {
        std::abort();
    }
    const auto again = screensetup::DecodeMessageFile(screensetup::EncodeMessageFile(*text));
    if (!again || *again != *text) {
        std::abort();
    }
    return 0;
}
