// Writing a profile as TOML text, with a comment on each line naming what may stand there.
#include <sstream>

#include "link/printable_text.h"
#include "picture/picture_dots.h"
#include "profile/profile_text.h"
#include "profile/utf16_text.h"

namespace screensetup {
namespace {

// The index must already lie in 0 to N - 1. Nothing here checks it, and the cast turns a negative
// one into a huge subscript.
template <std::size_t N>
std::string Name(const std::string_view (&names)[N], int index) {
    return TomlQuoted(names[static_cast<std::size_t>(index)]);
}

const char* Bool(bool value) {
    return value ? "true" : "false";
}

// Rows of dots as a multi-line string: one row of text per screen row.
std::string DotsString(const std::string& rows) {
    // TOML drops a line break right after the opening quotes, so the value starts with the first
    // row. The rows go in unescaped, which suits text made only of '#', '.' and line breaks.
    return "\"\"\"\n" + rows + "\"\"\"";
}

// Message columns (a set bit a lit dot) as 16 rows of '#' and '.'.
std::string DrawColumns(const std::vector<std::uint8_t>& columnBytes) {
    // Two bytes make one column, and an odd last byte is left out: 5 bytes give 2 columns.
    const std::size_t columns = columnBytes.size() / 2;
    std::string rows;
    rows.reserve(kPictureRows * (columns + 1));
    for (int row = 0; row < kPictureRows; ++row) {
        for (std::size_t column = 0; column < columns; ++column) {
            // The first byte of a pair holds rows 0 to 7 and the second rows 8 to 15, with the
            // lowest bit uppermost. Row 10 of column 3 is bit 2 of byte 7.
            const std::uint8_t byte = columnBytes[2 * column + (row >= 8 ? 1 : 0)];
            rows += (byte >> (row % 8)) & 1 ? '#' : '.';
        }
        rows += '\n';
    }
    return rows;
}

// An empty modes means the table has no mode key, and picture.mode is then not looked at.
// Otherwise picture.mode must be an index into modes.
void WritePicture(std::ostringstream& out, const char* table, const ProfilePicture& picture,
                  std::span<const std::string_view> modes) {
    out << "\n[" << table << "]\n";
    if (!modes.empty()) {
        std::string names;
        for (const std::string_view mode : modes) {
            names += (names.empty() ? "" : ", ") + std::string(mode);
        }
        out << "mode = " << TomlQuoted(modes[static_cast<std::size_t>(picture.mode)]) << "    # "
            << names << "\n";
    }
    out << "contrast = " << picture.contrast << "    # effect level, 1-250\n";
    out << "fineness = " << picture.fineness << "    # picture area, 1-5\n";
    if (picture.picture) {
        out << "dots = " << DotsString(DrawPictureDots(*picture.picture)) << "\n";
    } else {
        // Only a comment stands here, so the text has no dots key and a missing picture stays
        // distinct from a dark one.
        out << "# no picture: add dots = \"\"\"...\"\"\" (16 rows of 64 '#' lit, '.' dark)\n";
    }
}

}  // namespace

// Order matters in TOML: a key belongs to the last header above it, so format and language must
// come before [link] to stay at the top level.
std::string WriteProfileText(const ScreenProfile& p) {
    std::ostringstream out;
    out << "# Screen profile: everything the panel sends to one screen.\n";
    out << "format = " << kProfileFormat << "\n";
    out << "language = " << Name(kProfileLanguageNames, p.languageIndex)
        << "    # Chinese, English\n";

    out << "\n[link]    # sent last: the screen listens at these from then on\n";
    // The rate is written without quotes, so it reads as a number, while the parity below is a
    // quoted name.
    out << "baud = " << kProfileBaudNames[p.screenBaudIndex]
        << "    # 600, 1200, 2400, 4800, 9600, 14400, 19200\n";
    out << "parity = " << Name(kProfileParityNames, p.screenParityIndex)
        << "    # even, odd, none\n";

    out << "\n[clock]\n";
    // Under the PC rule the profile's date and time texts are not written, even when they are set.
    if (p.clockRule == ClockRule::PcTime) {
        out << "rule = \"pc\"    # the PC's time when sent; \"fixed\" takes date and time\n";
    } else {
        out << "rule = \"fixed\"    # \"pc\" sends the PC's time when sent\n";
        out << "date = " << TomlQuoted(p.date) << "    # yy-mm-dd\n";
        out << "time = " << TomlQuoted(p.time) << "    # hh:mm:ss\n";
    }

    out << "\n[display]\n";
    out << "scroll_seconds = " << p.scrollSeconds << "    # seconds per screen, 1-255\n";
    out << "stable_delay = " << Name(kProfileStableDelayNames, p.stableDelayIndex)
        << "    # 10 s, 30 s, 60 s, 3 min, 5 min, always\n";
    out << "unit = " << Name(kProfileUnitNames, p.unitIndex) << "    # t, kg, none\n";
    out << "spacing = " << p.spacing << "    # dots between looped items, 0-64\n";
    out << "show_date = " << Bool(p.showDate) << "\n";
    out << "show_time = " << Bool(p.showTime) << "\n";
    out << "show_calendar = " << Bool(p.showCalendar) << "\n";
    out << "direction = " << Name(kProfileDirectionNames, p.directionIndex)
        << "    # right to left, left to right\n";

    out << "\n[message]\n";
    // Dot columns win over messageText, which is not written when they are present. Present but
    // empty columns become an empty string, since DrawColumns would give 16 blank lines for them.
    if (p.messageColumns) {
        out << "# the dots the screen was sent: 16 rows, one character a column\n";
        out << "dots = "
            << (p.messageColumns->empty() ? std::string("\"\"")
                                          : DotsString(DrawColumns(*p.messageColumns)))
            << "\n";
    } else {
        out << "text = " << TomlQuoted(Utf16ToUtf8Text(p.messageText)) << "\n";
    }

    WritePicture(out, "picture", p.pictureMessage, {});
    WritePicture(out, "logo", p.logo, kProfileLogoModeNames);
    WritePicture(out, "no_signal", p.noSignal, kProfileNoSignalModeNames);
    return out.str();
}

}  // namespace screensetup
