#include "decoder/frame_decoder.h"

#include <algorithm>
#include <array>
#include <string>

#include "link/command_frame.h"
#include "link/hex.h"
#include "picture/picture_slots.h"

namespace screensetup {
namespace {

constexpr std::uint8_t kPreambleByte = 0xFF;
constexpr std::uint8_t STX = 0x02;
constexpr std::uint8_t CR = 0x0D;
constexpr std::uint8_t LF = 0x0A;

constexpr std::size_t kProtocol1Size = 8;
constexpr std::size_t kProtocol2Size = 17;
constexpr std::size_t kProtocol3Size = 12;
constexpr std::size_t kLongestIndicatorFrame = kProtocol2Size;
// Loose bytes beyond this are reported as garbage, keeping only what could still be the
// start of an indicator frame; a stream of noise then gives a few events, not one per byte.
constexpr std::size_t kLooseLimit = 256;

constexpr std::size_t kPictureFrameLength = 136;
constexpr std::size_t kPictureSize = 128;

constexpr std::array<std::string_view, 6> kStableDelayNames = {"10 s",  "30 s",  "60 s",
                                                               "3 min", "5 min", "always"};
constexpr std::array<std::string_view, 3> kUnitNames = {"t", "kg", "none"};
constexpr std::array<std::string_view, 2> kDirectionNames = {"right to left", "left to right"};
constexpr std::array<std::string_view, 2> kLanguageNames = {"Chinese", "English"};
constexpr std::array<std::string_view, 3> kLogoModeNames = {"LOGO_MAKER", "LOGO_NONE",
                                                            "LOGO_PICTURE"};
constexpr std::array<std::string_view, 4> kNoSignalModeNames = {
    "NO_SIGNAL_WELCOME", "NO_SIGNAL_DASHES", "NO_SIGNAL_ZERO_KG", "NO_SIGNAL_PICTURE"};

template <std::size_t N>
std::string_view NameAt(const std::array<std::string_view, N>& names, std::uint8_t index) {
    return index < N ? names[index] : std::string_view{};
}

std::string CodeLabel(std::uint8_t code) {
    const std::string name = CommandName(code);
    return name.empty() ? "code 0x" + FormatHexNumber(code, 2) : name;
}

// The wire carries each picture byte complemented.
MonoPicture UncomplementedPicture(std::span<const std::uint8_t> wire) {
    MonoPicture picture{};
    for (std::size_t i = 0; i < picture.size() && i < wire.size(); ++i) {
        picture[i] = static_cast<std::uint8_t>(~wire[i]);
    }
    return picture;
}

DisplayModeFields DecodeDisplayMode(std::span<const std::uint8_t> p) {
    DisplayModeFields mode;
    mode.scrollSeconds = p[0] + 1;
    mode.stableDelayIndex = p[1];
    mode.stableDelay = NameAt(kStableDelayNames, p[1]);
    mode.unitIndex = p[2];
    mode.unit = NameAt(kUnitNames, p[2]);
    mode.spacingByte = p[3];
    mode.spacingDots = p[3] / 2;
    mode.showDate = p[4] != 0;
    mode.showTime = p[5] != 0;
    mode.showCalendar = p[6] != 0;
    mode.directionIndex = p[7];
    mode.direction = NameAt(kDirectionNames, p[7]);
    return mode;
}

ScreenPictureFields DecodeScreenPicture(std::span<const std::uint8_t> p, bool logo) {
    ScreenPictureFields fields;
    fields.mode = p[0];
    fields.modeName = logo ? NameAt(kLogoModeNames, p[0]) : NameAt(kNoSignalModeNames, p[0]);
    fields.pictureMode = p[0] == (logo ? int{LOGO_PICTURE} : int{NO_SIGNAL_PICTURE});
    fields.picture = UncomplementedPicture(p.subspan(1, kPictureSize));
    return fields;
}

CommandFields DecodeFields(std::uint8_t code, std::span<const std::uint8_t> p) {
    switch (code) {
        case CMD_LINK_SETTINGS:
            return LinkSettingsFields{
                .baudIndex = p[0],
                .baudRate = p[0] < BaudRateTable.size() ? BaudRateTable[p[0]] : 0,
                .parityIndex = p[1],
            };
        case CMD_SET_CLOCK:
            return ClockSettingFields{2000 + p[0], p[1], p[2], p[3], p[4], p[5]};
        case CMD_DISPLAY_MODE:
            return DecodeDisplayMode(p);
        case CMD_LANGUAGE:
            return LanguageFields{p[0], NameAt(kLanguageNames, p[0])};
        case CMD_TEXT_MESSAGE:
            return TextFields{{p.begin(), p.end()}, p.size() / 2};
        case CMD_PICTURE_MESSAGE:
            if (p.empty()) {
                return PictureMessageFields{};
            }
            return PictureMessageFields{UncomplementedPicture(p.first(kPictureSize)),
                                        p[kPictureSize]};
        case CMD_LOGO:
            return DecodeScreenPicture(p, true);
        case CMD_NO_SIGNAL:
            return DecodeScreenPicture(p, false);
        default:
            return std::monostate{};
    }
}

bool IsDigit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}

bool IsPrintable(std::uint8_t c) {
    return c >= 0x20 && c < 0x7F;
}

// digits without sign or point; decimals of them after the point.
std::string FormatReading(bool negative, std::string digits, int decimals) {
    const std::size_t keep = static_cast<std::size_t>(decimals) + 1;
    std::size_t leadingZeros = 0;
    while (digits.size() - leadingZeros > keep && digits[leadingZeros] == '0') {
        ++leadingZeros;
    }
    digits.erase(0, leadingZeros);
    if (digits.size() < keep) {
        digits.insert(0, keep - digits.size(), '0');
    }
    if (decimals > 0) {
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
    }
    return negative ? "-" + digits : digits;
}

// Seven characters sent last first, then "=": "321000-=" is -000123.
std::optional<IndicatorReading> DecodeProtocol1(std::span<const std::uint8_t> f) {
    if (f[7] != '=') {
        return std::nullopt;
    }
    const std::string shown(f.rbegin() + 1, f.rend());  // the seven characters, first first
    IndicatorReading reading;
    reading.protocol = 1;
    std::string digits;
    bool point = false;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const char c = shown[i];
        if (c == '-' && i == 0) {
            reading.negative = true;
        } else if (c == '.' && !point) {
            point = true;
        } else if (IsDigit(static_cast<std::uint8_t>(c))) {
            digits += c;
            reading.decimals += point ? 1 : 0;
        } else {
            return std::nullopt;
        }
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    reading.text = FormatReading(reading.negative, digits, reading.decimals);
    return reading;
}

// STX, status A, B, C, six digits, then protocol 2's six more digits and CR, or protocol
// 3's CR LF. The low three bits of A place the decimal point (2 or less: none, 3: one
// decimal, 4: two, 5: three); bit 1 of B marks a negative reading.
std::optional<IndicatorReading> DecodeStatusProtocol(std::span<const std::uint8_t> f,
                                                     int protocol) {
    const bool tailOk = protocol == 2
                            ? std::all_of(f.begin() + 10, f.begin() + 16, IsDigit) && f[16] == CR
                            : f[10] == CR && f[11] == LF;
    if (f[0] != STX || !IsPrintable(f[1]) || !IsPrintable(f[2]) || !IsPrintable(f[3]) ||
        !std::all_of(f.begin() + 4, f.begin() + 10, IsDigit) || !tailOk) {
        return std::nullopt;
    }
    IndicatorReading reading;
    reading.protocol = protocol;
    reading.negative = (f[2] & 0x02) != 0;
    reading.decimals = std::max(0, (f[1] & 0x07) - 2);
    reading.text = FormatReading(reading.negative, std::string(f.begin() + 4, f.begin() + 10),
                                 reading.decimals);
    return reading;
}

}  // namespace

bool FrameLengthFits(std::uint8_t code, std::size_t length) {
    if (length < kFrameOverhead || length > kMaxFrameLength) {
        return false;
    }
    switch (code) {
        case CMD_DISPLAY_MODE:
            return length == 15;
        case CMD_LINK_SETTINGS:
            return length == 9;
        case CMD_SET_CLOCK:
            return length == 13;
        case CMD_LANGUAGE:
            return length == 8;
        case CMD_PICTURE_MESSAGE:
            return length == kFrameOverhead || length == kPictureFrameLength;
        case CMD_LOGO:
        case CMD_NO_SIGNAL:
            return length == kPictureFrameLength;
        case CMD_TEXT_MESSAGE:
            return length % 2 == 1;  // every cell has an even number of bytes
        default:
            return true;
    }
}

DecodedCommand DecodeCommandFrame(std::span<const std::uint8_t> frame) {
    DecodedCommand command;
    if (frame.size() < kFrameOverhead) {
        return command;
    }
    command.code = frame[3];
    command.name = CommandName(command.code);
    command.checksum = frame.back();
    command.expectedChecksum =
        static_cast<std::uint8_t>(FrameChecksum(frame.data(), frame.size() - 1));
    command.checksumOk = command.checksum == command.expectedChecksum;
    if (!command.name.empty() && FrameLengthFits(command.code, frame.size())) {
        command.fields = DecodeFields(
            command.code, frame.subspan(kFrameHeaderSize, frame.size() - kFrameOverhead));
    }
    return command;
}

std::optional<IndicatorReading> DecodeIndicatorFrame(std::span<const std::uint8_t> frame) {
    switch (frame.size()) {
        case kProtocol1Size:
            return DecodeProtocol1(frame);
        case kProtocol2Size:
            return DecodeStatusProtocol(frame, 2);
        case kProtocol3Size:
            return DecodeStatusProtocol(frame, 3);
        default:
            return std::nullopt;
    }
}

bool IsColumnDotLit(std::span<const std::uint8_t> columnBytes, std::size_t column, int row) {
    if (row < 0 || row >= 16 || column >= columnBytes.size() / 2) {
        return false;
    }
    return (columnBytes[2 * column + (row >= 8 ? 1 : 0)] & (1u << (row % 8))) != 0;
}

// ---- FrameDecoder ----
//
// Bytes outside frames collect in loose_, where indicator frames are recognised by their
// last byte. Three FF bytes followed by anything but FF begin a frame in frame_ (a longer
// run of FF is a preamble preceded by loose FFs). Once the header has come, the frame runs
// to its stated length. Because a sender can stop mid-frame and start the next frame, every
// preamble inside a frame with a known code and a length that fits it is noted as a
// candidate: a candidate that completes with a good checksum before the outer frame ends
// shows that the outer frame was cut short; so does an outer frame that completes with a
// bad checksum while a candidate is still open. Bytes that a cut hands back are read again.

std::vector<DecodedEvent> FrameDecoder::Feed(std::span<const std::uint8_t> bytes) {
    std::vector<DecodedEvent> out;
    input_.insert(input_.end(), bytes.begin(), bytes.end());
    Run(out);
    return out;
}

std::vector<DecodedEvent> FrameDecoder::Flush() {
    std::vector<DecodedEvent> out;
    Run(out);
    while (frame_.size() > kFramePreambleSize) {
        if (!candidateStarts_.empty()) {
            CutFrameAt(*candidateStarts_.begin(), out);
            Run(out);
            continue;
        }
        const std::string detail =
            CodeLabel(frame_[3]) + (frameLength_ == 0
                                        ? " cut short in its header"
                                        : " cut short after " + std::to_string(frame_.size()) +
                                              " of " + std::to_string(frameLength_) + " bytes");
        out.push_back({frame_, StreamError{StreamFault::TruncatedFrame, detail}});
        ResetFrame();
    }
    loose_.insert(loose_.end(), frame_.begin(), frame_.end());  // at most an unfinished preamble
    ResetFrame();
    ReportLoose(loose_.size(), out);
    return out;
}

void FrameDecoder::Run(std::vector<DecodedEvent>& out) {
    while (!input_.empty()) {
        const std::uint8_t byte = input_.front();
        input_.pop_front();
        Take(byte, out);
    }
}

void FrameDecoder::Take(std::uint8_t byte, std::vector<DecodedEvent>& out) {
    if (frame_.size() < kFramePreambleSize) {
        if (byte == kPreambleByte) {
            frame_.push_back(byte);
            sums_.push_back(static_cast<std::uint8_t>(sums_.back() + byte));
            return;
        }
        // The FF bytes so far began no preamble.
        const std::vector<std::uint8_t> held = frame_;
        ResetFrame();
        for (const std::uint8_t b : held) {
            TakeLoose(b, out);
        }
        TakeLoose(byte, out);
        return;
    }
    if (frame_.size() == kFramePreambleSize) {
        if (byte == kPreambleByte) {
            TakeLoose(kPreambleByte, out);  // the run's oldest FF; the last three stay
            return;
        }
        ReportLoose(loose_.size(), out);  // what lay before a frame can end no indicator frame
    }
    TakeFrameByte(byte, out);
}

void FrameDecoder::TakeLoose(std::uint8_t byte, std::vector<DecodedEvent>& out) {
    loose_.push_back(byte);
    const std::size_t held = loose_.size();
    std::size_t size = 0;
    if (byte == '=') {
        size = kProtocol1Size;
    } else if (byte == CR) {
        size = kProtocol2Size;
    } else if (byte == LF) {
        size = kProtocol3Size;
    }
    if (size != 0 && held >= size) {
        const std::span<const std::uint8_t> tail = std::span(loose_).last(size);
        if (auto reading = DecodeIndicatorFrame(tail)) {
            ReportLoose(held - size, out);
            out.push_back({loose_, std::move(*reading)});
            loose_.clear();
            return;
        }
    }
    if (held > kLooseLimit) {
        ReportLoose(held - (kLongestIndicatorFrame - 1), out);
    }
}

void FrameDecoder::TakeFrameByte(std::uint8_t byte, std::vector<DecodedEvent>& out) {
    frame_.push_back(byte);
    sums_.push_back(static_cast<std::uint8_t>(sums_.back() + byte));
    if (frame_.size() == kFrameHeaderSize) {
        CheckHeader(out);
        return;
    }
    if (frameLength_ == 0) {
        return;
    }
    NoteInnerHeader();
    if (FinishInnerFrame(out)) {
        return;
    }
    if (frame_.size() == frameLength_) {
        FinishFrame(out);
    }
}

void FrameDecoder::CheckHeader(std::vector<DecodedEvent>& out) {
    const std::uint8_t code = frame_[3];
    const std::size_t length = std::size_t{frame_[4]} << 8 | frame_[5];
    if (FrameLengthFits(code, length)) {
        frameLength_ = length;
        return;
    }
    // FF bytes at the end of the header may begin the next preamble: read them again.
    std::size_t reported = kFrameHeaderSize;
    while (reported > 4 && frame_[reported - 1] == kPreambleByte) {
        --reported;
    }
    const std::string detail =
        CodeLabel(code) + " cannot be " + std::to_string(length) + " bytes long";
    out.push_back({{frame_.begin(), frame_.begin() + static_cast<std::ptrdiff_t>(reported)},
                   StreamError{StreamFault::ImpossibleLength, detail}});
    input_.insert(input_.begin(), frame_.begin() + static_cast<std::ptrdiff_t>(reported),
                  frame_.end());
    ResetFrame();
}

void FrameDecoder::NoteInnerHeader() {
    // The newest position with a whole header behind it; positions below 4 cannot hold a
    // preamble, since the code at 3 is not FF.
    if (frame_.size() < 4 + kFrameHeaderSize) {
        return;
    }
    const std::size_t p = frame_.size() - kFrameHeaderSize;
    if (frame_[p] != kPreambleByte || frame_[p + 1] != kPreambleByte ||
        frame_[p + 2] != kPreambleByte) {
        return;
    }
    const std::uint8_t code = frame_[p + 3];
    const std::size_t length = std::size_t{frame_[p + 4]} << 8 | frame_[p + 5];
    if (!CommandName(code).empty() && FrameLengthFits(code, length)) {
        candidateStarts_.insert(p);
        candidateEnds_.emplace(p + length, p);
    }
}

bool FrameDecoder::FinishInnerFrame(std::vector<DecodedEvent>& out) {
    const std::size_t size = frame_.size();
    const auto [first, last] = candidateEnds_.equal_range(size);
    for (auto it = first; it != last; ++it) {  // in order of their starts
        if (SumOf(it->second, size - 1) == frame_[size - 1]) {
            CutFrameAt(it->second, out);
            return true;
        }
        candidateStarts_.erase(it->second);  // ended without a frame of its own
    }
    candidateEnds_.erase(first, last);
    return false;
}

void FrameDecoder::FinishFrame(std::vector<DecodedEvent>& out) {
    const bool checksumOk = SumOf(0, frame_.size() - 1) == frame_.back();
    if (!checksumOk && !candidateStarts_.empty()) {
        CutFrameAt(*candidateStarts_.begin(), out);
        return;
    }
    out.push_back({frame_, DecodeCommandFrame(frame_)});
    ResetFrame();
}

void FrameDecoder::CutFrameAt(std::size_t start, std::vector<DecodedEvent>& out) {
    const std::string detail = CodeLabel(frame_[3]) + " cut short after " + std::to_string(start) +
                               " of " + std::to_string(frameLength_) + " bytes";
    out.push_back({{frame_.begin(), frame_.begin() + static_cast<std::ptrdiff_t>(start)},
                   StreamError{StreamFault::TruncatedFrame, detail}});
    input_.insert(input_.begin(), frame_.begin() + static_cast<std::ptrdiff_t>(start),
                  frame_.end());
    ResetFrame();
}

void FrameDecoder::ReportLoose(std::size_t count, std::vector<DecodedEvent>& out) {
    count = std::min(count, loose_.size());
    if (count == 0) {
        return;
    }
    const auto end = loose_.begin() + static_cast<std::ptrdiff_t>(count);
    out.push_back(
        {{loose_.begin(), end},
         StreamError{StreamFault::Garbage, std::to_string(count) + " bytes outside any frame"}});
    loose_.erase(loose_.begin(), end);
}

void FrameDecoder::ResetFrame() {
    frame_.clear();
    sums_.assign(1, 0);
    frameLength_ = 0;
    candidateStarts_.clear();
    candidateEnds_.clear();
}

std::uint8_t FrameDecoder::SumOf(std::size_t begin, std::size_t end) const {
    return static_cast<std::uint8_t>(sums_[end] - sums_[begin]);
}

}  // namespace screensetup
