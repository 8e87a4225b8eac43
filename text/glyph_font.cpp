#include "text/glyph_font.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "files/regular_file.h"
#include "text/font_file_set.h"

namespace screensetup {
namespace {

std::uint32_t ReadLittleEndian32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

// Nothing for fewer than 40 bytes: such a file has no header and is passed over like one
// with a wrong magic.
std::optional<FontFileHeader> ParseHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kFontFileHeaderSize) {
        return std::nullopt;
    }
    std::array<std::uint32_t, kFontFileHeaderSize / 4> field{};
    for (std::size_t i = 0; i < field.size(); ++i) {
        field[i] = ReadLittleEndian32(bytes.data() + 4 * i);
    }
    const auto signedField = [&](std::size_t i) { return static_cast<std::int32_t>(field[i]); };
    return FontFileHeader{field[0], field[1],       signedField(2), signedField(3), field[4],
                          field[5], signedField(6), signedField(7), field[8],       field[9]};
}

std::optional<FontFileHeader> ReadHeader(std::istream& in) {
    std::array<std::uint8_t, kFontFileHeaderSize> bytes{};
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) {
        return std::nullopt;
    }
    return ParseHeader(bytes);
}

// The code is widened without sign, so codes from 0x8000 up compare as positive numbers.
bool Holds(const FontFileHeader& header, char16_t code) {
    const std::int32_t wide = code;
    return header.magic == FontFileMagic && header.firstCode <= wide && wide <= header.lastCode;
}

GlyphLookup Miss(GlyphRecord& record, GlyphFault fault = GlyphFault::None) {
    record.fill(0);
    return {kMissingGlyphWidth, false, fault};
}

// The record memory a thread's last FontFileSet left, and the most that is kept: ten
// fonts of full range and largest records would be 52 MB, a usual set a few.
constexpr std::size_t kSpareRecordsAtMost = std::size_t{8} << 20;

std::vector<std::uint8_t>& SpareRecords() {
    thread_local std::vector<std::uint8_t> spare;
    return spare;
}

bool ReadWhole(int descriptor, std::int64_t offset, std::span<std::uint8_t> bytes) {
    return ReadFileAt(descriptor, offset, bytes) == bytes.size();
}

// Reads the record of code from the file whose header holds it and checks that it can be
// drawn. That file decides the lookup, so an unusable record is a miss rather than a reason
// to try the next file. readAt(position, bytes) fills bytes from that file offset and
// says whether it could read them whole.
template <typename ReadAt>
GlyphLookup TakeRecord(const FontFileHeader& header, char16_t code, GlyphRecord& record,
                       ReadAt&& readAt) {
    if (header.dataOffset < 0 || header.recordSize < 2 ||
        header.recordSize > static_cast<std::int32_t>(kGlyphRecordCapacity)) {
        return Miss(record,
                    header.dataOffset < 0 ? GlyphFault::OutsideFile : GlyphFault::RecordSize);
    }
    // 64-bit: offset and index times record size can pass 2^31 in a hostile header.
    const std::int64_t index = std::int64_t{code} - header.firstCode;
    const std::int64_t position = std::int64_t{header.dataOffset} + index * header.recordSize;
    const std::span<std::uint8_t> bytes(record.data(), static_cast<std::size_t>(header.recordSize));
    if (!readAt(position, bytes)) {
        return Miss(record, GlyphFault::OutsideFile);
    }
    // Zeros beyond the record, so a width-0 glyph in a record shorter than its seven
    // columns draws zeros for the columns the record lacks.
    std::fill(record.begin() + header.recordSize, record.end(), std::uint8_t{0});
    const int width = static_cast<std::int8_t>(record[0]);
    if (width == 0 || width == kAbandonGlyphWidth) {
        return {width, true};
    }
    if (width < 1 || width > kMaxGlyphWidth || 2 + 2 * width > header.recordSize) {
        return Miss(record, GlyphFault::Width);
    }
    return {width, true};
}

bool ReadStreamAt(std::istream& in, std::int64_t position, std::span<std::uint8_t> bytes) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(position));
    if (!in) {
        return false;
    }
    const auto wanted = static_cast<std::streamsize>(bytes.size());
    in.read(reinterpret_cast<char*>(bytes.data()), wanted);
    return in.gcount() == wanted;
}

bool ReadSpanAt(std::span<const std::uint8_t> file, std::int64_t position,
                std::span<std::uint8_t> bytes) {
    const auto size = static_cast<std::int64_t>(file.size());
    if (position < 0 || position > size || size - position < std::ssize(bytes)) {
        return false;
    }
    std::copy_n(file.begin() + position, bytes.size(), bytes.begin());
    return true;
}

}  // namespace

int FindGlyph(char16_t code, GlyphRecord& record, const std::filesystem::path& folder) {
    for (const auto name : FontFileNameTable) {
        // Closed at the end of each pass: one font file open at a time.
        std::ifstream file;
        OpenRegularFile(folder / name, file);
        if (!file) {
            continue;
        }
        const auto header = ReadHeader(file);
        if (!header || !Holds(*header, code)) {
            continue;
        }
        return TakeRecord(*header, code, record,
                          [&](std::int64_t position, auto bytes) {
                              return ReadStreamAt(file, position, bytes);
                          })
            .width;
    }
    return Miss(record).width;
}

int FindGlyphInFiles(char16_t code, GlyphRecord& record,
                     std::span<const std::span<const std::uint8_t>> files) {
    for (const auto file : files) {
        const auto header = ParseHeader(file);
        if (!header || !Holds(*header, code)) {
            continue;
        }
        return TakeRecord(*header, code, record,
                          [&](std::int64_t position, auto bytes) {
                              return ReadSpanAt(file, position, bytes);
                          })
            .width;
    }
    return Miss(record).width;
}

FontFileSet::FontFileSet(const std::filesystem::path& folder)
    : records_(std::move(SpareRecords())) {
    records_.clear();
    for (std::size_t i = 0; i < FontFileNameTable.size(); ++i) {
        std::int64_t size = 0;
        const int descriptor =
            OpenRegularFileDescriptor(folder / FontFileNameTable[i], nullptr, &size);
        if (descriptor < 0) {
            continue;
        }
        std::array<std::uint8_t, kFontFileHeaderSize> bytes{};
        const auto header = ReadWhole(descriptor, 0, bytes) ? ParseHeader(bytes) : std::nullopt;
        if (header && header->magic == FontFileMagic) {
            fonts_[i] = OpenFont{*header, descriptor, size, 0, 0, 0};
        } else {
            ::close(descriptor);
        }
    }
}

FontFileSet::~FontFileSet() {
    for (auto& font : fonts_) {
        if (font && font->descriptor >= 0) {
            ::close(font->descriptor);
        }
    }
    if (records_.capacity() <= kSpareRecordsAtMost) {
        SpareRecords() = std::move(records_);
    }
}

// Reads, in one read, the records of every code from 0 to 0xFFFF that the header holds:
// all that lookups of this font can ask for. Bytes missing at the end of the file are
// left out, so their records cannot be read whole, as from the file.
void FontFileSet::ReadRecords(OpenFont& font) {
    const FontFileHeader& header = font.header;
    const std::int64_t first = std::max<std::int64_t>(header.firstCode, 0);
    const std::int64_t last = std::min<std::int64_t>(header.lastCode, 0xFFFF);
    if (header.dataOffset < 0 || header.recordSize < 2 ||
        header.recordSize > static_cast<std::int32_t>(kGlyphRecordCapacity) || first > last) {
        return;  // every lookup is a miss without reading a record
    }
    font.recordsStart = header.dataOffset + (first - header.firstCode) * header.recordSize;
    if (font.size <= font.recordsStart) {
        return;
    }
    const std::int64_t wanted =
        std::min((last - first + 1) * header.recordSize, font.size - font.recordsStart);
    font.recordsAt = records_.size();
    records_.resize(font.recordsAt + static_cast<std::size_t>(wanted));
    const std::span<std::uint8_t> bytes(records_.data() + font.recordsAt,
                                        static_cast<std::size_t>(wanted));
    font.recordsSize = ReadFileAt(font.descriptor, font.recordsStart, bytes);
    records_.resize(font.recordsAt + font.recordsSize);
}

GlyphLookup FontFileSet::Find(char16_t code, GlyphRecord& record) {
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        auto& font = fonts_[i];
        if (!font || !Holds(font->header, code)) {
            continue;
        }
        if (font->descriptor >= 0) {
            ReadRecords(*font);
            ::close(font->descriptor);  // every record the set can need is in memory now
            font->descriptor = -1;
        }
        const std::span<const std::uint8_t> records(records_.data() + font->recordsAt,
                                                    font->recordsSize);
        GlyphLookup found =
            TakeRecord(font->header, code, record, [&](std::int64_t position, auto bytes) {
                return ReadSpanAt(records, position - font->recordsStart, bytes);
            });
        found.file = static_cast<int>(i);
        return found;
    }
    return Miss(record);
}

}  // namespace screensetup
