// Reads back the byte stream a screen receives: command frames (preamble, code, length,
// payload, checksum) and the three weighing-indicator protocols, fed in chunks of any size.
//
// Each complete frame, indicator reading or fault becomes one DecodedEvent, in stream
// order. The decoder never throws and never reads outside what it was given, whatever
// the bytes: bad checksums, frames cut short, lengths no command can have and stray bytes
// are all reported as events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "picture/picture_packing.h"
#include "simulator/indicator_frames.h"

namespace screensetup {

// ---- Fields of each command ----

struct LinkSettingsFields {
    std::uint8_t baudIndex = 0;    // order of BaudRateTable
    std::uint32_t baudRate = 0;    // 0 when the index lies outside the table
    std::uint8_t parityIndex = 0;  // the screen gives each index its meaning
};

struct ClockSettingFields {
    int year = 2000;  // 2000 + the year byte
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
};

struct DisplayModeFields {
    int scrollSeconds = 0;  // seconds per screen: the speed byte plus one
    std::uint8_t stableDelayIndex = 0;
    std::string_view stableDelay;  // "10 s" ... "always"; empty outside the table
    std::uint8_t unitIndex = 0;
    std::string_view unit;  // "t", "kg", "none"; empty outside the table
    std::uint8_t spacingByte = 0;
    int spacingDots = 0;  // the byte carries twice the dots
    bool showDate = false;
    bool showTime = false;
    bool showCalendar = false;
    std::uint8_t directionIndex = 0;
    std::string_view direction;  // "right to left", "left to right"; empty outside the table
};

struct LanguageFields {
    std::uint8_t index = 0;
    std::string_view name;  // "Chinese", "English"; empty for any other index
};

// The message as dot columns: two bytes each, rows 0-7 then rows 8-15, row 0 in the
// lowest bit, a set bit a lit dot.
struct TextFields {
    std::vector<std::uint8_t> columnBytes;
    std::size_t columns = 0;
};

// CMD_PICTURE_MESSAGE: the picture back in MonoPicture form (the wire complement undone),
// or nothing for the 7-byte frame.
struct PictureMessageFields {
    std::optional<MonoPicture> picture;
    std::uint8_t trailer = 0;  // the byte after the picture
};

// CMD_LOGO and CMD_NO_SIGNAL: the mode and the 128 picture bytes, complement undone.
// The screen draws the picture only in the picture mode.
struct ScreenPictureFields {
    std::uint8_t mode = 0;
    std::string_view modeName;  // "LOGO_MAKER" ... "NO_SIGNAL_PICTURE"; empty outside the table
    bool pictureMode = false;
    MonoPicture picture{};
};

using CommandFields =
    std::variant<std::monostate, LinkSettingsFields, ClockSettingFields, DisplayModeFields,
                 LanguageFields, TextFields, PictureMessageFields, ScreenPictureFields>;

// ---- Events ----

struct DecodedCommand {
    std::uint8_t code = 0;
    std::string name;  // CommandName; empty for a code the screen does not know
    bool checksumOk = false;
    std::uint8_t checksum = 0;          // as received
    std::uint8_t expectedChecksum = 0;  // the low byte of the sum of the bytes before it
    CommandFields fields;               // monostate for an unknown code
};

enum class StreamFault {
    Garbage,         // bytes that belong to no frame and no indicator reading
    TruncatedFrame,  // a frame that ended before its length (another began, or the line went quiet)
    ImpossibleLength,  // a header whose length no frame of its code can have
};

struct StreamError {
    StreamFault fault = StreamFault::Garbage;
    std::string detail;  // one line: "CMD_TEXT_MESSAGE cut short after 50 of 327 bytes"
};

enum class DecodedKind { Command, Indicator, Error };

struct DecodedEvent {
    std::vector<std::uint8_t> bytes;  // exactly the bytes the event covers
    std::variant<DecodedCommand, IndicatorReading, StreamError> content;  // DecodedKind order

    DecodedKind kind() const { return static_cast<DecodedKind>(content.index()); }
    const DecodedCommand* command() const { return std::get_if<DecodedCommand>(&content); }
    const IndicatorReading* reading() const { return std::get_if<IndicatorReading>(&content); }
    const StreamError* error() const { return std::get_if<StreamError>(&content); }
};

// ---- Whole frames ----

// Whether a frame of code may be length bytes long: at least 7 for every code; 15, 9, 13
// and 8 for the display mode, link, clock and language; 7 or 136 for the picture
// message; 136 for the logo and no-signal; an odd length for the text message.
bool FrameLengthFits(std::uint8_t code, std::size_t length);

// Decodes one complete command frame; the frame's size is taken as its length. Fields stay
// monostate when the code is unknown or the size does not fit the code.
DecodedCommand DecodeCommandFrame(std::span<const std::uint8_t> frame);

// Whether the dot at column, row (0 = top) of wire columns is lit: the layout of text
// columns and of pictures as sent (a set bit is a lit dot).
bool IsColumnDotLit(std::span<const std::uint8_t> columnBytes, std::size_t column, int row);

// ---- The stream ----

class FrameDecoder {
  public:
    // Takes the next bytes of the stream; returns the events they complete.
    std::vector<DecodedEvent> Feed(std::span<const std::uint8_t> bytes);

    // Ends what is unfinished, for a line gone quiet or a stream's end: a frame in
    // progress is reported cut short, loose bytes as garbage. The decoder starts afresh.
    std::vector<DecodedEvent> Flush();

    // True while bytes are held: a frame in progress or loose bytes.
    bool HasPending() const { return FrameSize() != 0 || !loose_.empty(); }

  private:
    void Take(std::uint8_t byte, std::vector<DecodedEvent>& out);
    void TakeLoose(std::uint8_t byte, std::vector<DecodedEvent>& out);
    void TakeFrameByte(std::uint8_t byte, std::vector<DecodedEvent>& out);
    void CheckHeader(std::vector<DecodedEvent>& out);
    void NoteInnerHeader();
    void FinishInnerFrames(std::vector<DecodedEvent>& out);
    void FinishFrame(std::vector<DecodedEvent>& out);
    void CutFrameAt(std::size_t start, std::size_t end, std::vector<DecodedEvent>& out);
    void ReportLoose(std::size_t count, std::vector<DecodedEvent>& out);
    void ResetFrame();
    void Push(std::uint8_t byte);

    // Positions below count bytes from the start of the frame buffer, which a cut moves
    // forward without moving the bytes.
    std::size_t End() const { return dropped_ + held_.size(); }
    std::size_t FrameSize() const { return End() - start_; }
    std::uint8_t At(std::size_t position) const { return held_[position - dropped_]; }
    std::uint8_t SumOf(std::size_t begin, std::size_t end) const;
    std::vector<std::uint8_t> BytesOf(std::size_t begin, std::size_t end) const;

    std::vector<std::uint8_t> loose_;  // outside any frame: indicator frames or garbage
    // The frame in progress: a preamble (or its first bytes) and what followed, from
    // start_; held_ begins at dropped_ and may still hold bytes before start_.
    std::vector<std::uint8_t> held_;
    std::vector<std::uint8_t> sums_ = std::vector<std::uint8_t>(1, 0);  // of held_[0, i)
    std::size_t dropped_ = 0;
    std::size_t start_ = 0;
    std::size_t frameLength_ = 0;  // from the header; 0 until it has arrived
    // Inner headers that might begin a frame of their own: start -> end, and the same
    // ordered by (end, start).
    std::map<std::size_t, std::size_t> candidates_;
    std::set<std::pair<std::size_t, std::size_t>> candidateEnds_;
};

}  // namespace screensetup
