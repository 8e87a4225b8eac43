#include "text/message_file.h"

#include <fstream>

#include "link/regular_file.h"
#include "text/atomic_file.h"

namespace screensetup {
namespace {

// Enough bytes for the longest first line: 127 characters where the last may be a CR LF
// pair, and one byte more to see whether a final CR is followed by an LF.
constexpr std::size_t kLineBytesNeeded = kMessageLineLimit + 2;

}  // namespace

std::optional<std::u16string> DecodeMessageFile(std::string_view bytes) {
    if (bytes.empty()) {
        return std::nullopt;
    }
    std::u16string line;
    std::size_t at = 0;
    while (at < bytes.size() && line.size() < kMessageLineLimit) {
        // Bytes are Latin-1: byte b is U+00bb.
        char16_t character = static_cast<unsigned char>(bytes[at++]);
        if (character == u'\r' && at < bytes.size() && bytes[at] == '\n') {
            character = u'\n';
            ++at;
        }
        // The text is a C string, so a NUL ends it wherever it stands.
        if (character == u'\0') {
            break;
        }
        line.push_back(character);
        if (character == u'\n') {
            line.pop_back();
            break;
        }
    }
    return line;
}

std::optional<std::u16string> LoadMessageText(const std::filesystem::path& path) {
    // Read access is all a load needs, so a read-only file loads too.
    std::ifstream file;
    OpenRegularFile(path, file);
    if (!file) {
        return std::nullopt;
    }
    std::string bytes(kLineBytesNeeded, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return DecodeMessageFile(bytes);
}

std::string EncodeMessageFile(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() + 2);
    for (const char16_t character : text) {
        // One byte per character: the text ends before the first one that has none,
        // and before a NUL, which would end it when read back.
        if (character > 0xFF || character == u'\0') {
            break;
        }
        if (character == u'\n') {
            bytes += "\r\n";
        } else {
            bytes.push_back(static_cast<char>(character));
        }
    }
    bytes += "\r\n";
    return bytes;
}

bool SaveMessageText(const std::filesystem::path& path, std::u16string_view text,
                     std::string* why) {
    return WriteFileAtomically(path, EncodeMessageFile(text), why);
}

}  // namespace screensetup
