#include "profile/profile_file.h"

#include <cstdint>
#include <fstream>

#include "files/path_text.h"
#include "files/regular_file.h"

namespace screensetup {

std::optional<std::string> ReadProfileFile(const std::filesystem::path& file, std::string& why) {
    std::ifstream stream;
    if (!OpenRegularFile(file, stream, &why)) {
        return std::nullopt;
    }
    // One byte past the limit tells the reader that the file is too long, without reading
    // all of it.
    std::string text(kLongestProfileFile + 1, '\0');
    stream.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (stream.bad()) {
        why = "cannot read " + PathToUtf8(file);
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(stream.gcount()));
    return text;
}

}  // namespace screensetup
