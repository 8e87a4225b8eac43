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
// Loose bytes beyond this are reported as garbage, keeping only what could still be the
// start of an indicator frame; a stream of noise then gives a few events, not one per byte.
constexpr std::size_t kLooseLimit = 256;

constexpr std::size_t kPictureFrameLength = 136;
constexpr std::size_t kPictureSize = 128;
// A cut leaves the bytes before the new frame in place until they are this many and
// more than half of what is held: then they are dropped in one move.
constexpr std::size_t kDropAtLeast = 4096;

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

bool IsColumnDotLit(std::span<const std::uint8_t> columnBytes, std::size_t column, int row) {
    if (row < 0 || row >= 16 || column >= columnBytes.size() / 2) {
        return false;
    }
    return (columnBytes[2 * column + (row >= 8 ? 1 : 0)] & (1u << (row % 8))) != 0;
}

// ---- FrameDecoder ----
//
// Bytes outside frames collect in loose_, where indicator frames are recognised by their
// last byte. Three FF bytes followed by anything but FF begin a frame (a longer run of FF
// is a preamble preceded by loose FFs). Once the header has come, the frame runs to its
// stated length. Because a sender can stop mid-frame and start the next frame, every
// preamble inside a frame with a known code and a length that fits it is noted as a
// candidate: a candidate that completes with a good checksum before the outer frame ends
// shows that the outer frame was cut short; so does an outer frame that completes with a
// bad checksum while a candidate is still open.
//
// A cut makes the candidate the frame in progress without reading its bytes again: every
// candidate inside it that has ended was already found without a good checksum, and the
// ones still open stay open. So each byte is taken once, and each candidate is noted and
// settled once, whatever the input.

std::vector<DecodedEvent> FrameDecoder::Feed(std::span<const std::uint8_t> bytes) {
    std::vector<DecodedEvent> out;
    for (const std::uint8_t byte : bytes) {
        Take(byte, out);
    }
    return out;
}

std::vector<DecodedEvent> FrameDecoder::Flush() {
    std::vector<DecodedEvent> out;
    // An event per inner header, the frame that is left and the loose bytes: a run of
    // headers can leave thousands, which would otherwise be moved at every growth.
    out.reserve(candidates_.size() + 2);
    while (FrameSize() > kFramePreambleSize) {
        if (!candidates_.empty()) {
            const auto [start, end] = *candidates_.begin();
            candidates_.erase(candidates_.begin());
            candidateEnds_.erase({end, start});
            CutFrameAt(start, end, out);
            continue;
        }
        std::string detail =
            CodeLabel(At(start_ + 3)) +
            (frameLength_ == 0 ? " cut short in its header"
                               : " cut short after " + std::to_string(FrameSize()) + " of " +
                                     std::to_string(frameLength_) + " bytes");
        out.push_back(
            {BytesOf(start_, End()), StreamError{StreamFault::TruncatedFrame, std::move(detail)}});
        ResetFrame();
    }
    const std::vector<std::uint8_t> preamble = BytesOf(start_, End());  // unfinished, if any
    loose_.insert(loose_.end(), preamble.begin(), preamble.end());
    ResetFrame();
    ReportLoose(loose_.size(), out);
    return out;
}

void FrameDecoder::Take(std::uint8_t byte, std::vector<DecodedEvent>& out) {
    if (FrameSize() < kFramePreambleSize) {
        if (byte == kPreambleByte) {
            Push(byte);
            return;
        }
        // The FF bytes so far began no preamble.
        const std::size_t held = FrameSize();
        ResetFrame();
        for (std::size_t i = 0; i < held; ++i) {
            TakeLoose(kPreambleByte, out);
        }
        TakeLoose(byte, out);
        return;
    }
    if (FrameSize() == kFramePreambleSize) {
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
    const std::size_t size = IndicatorFrameSizeEndingWith(byte);
    if (size != 0 && held >= size) {
        if (auto reading = DecodeIndicatorFrame(std::span(loose_).last(size))) {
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
    Push(byte);
    if (FrameSize() == kFrameHeaderSize) {
        CheckHeader(out);
        return;
    }
    if (frameLength_ == 0) {
        return;
    }
    NoteInnerHeader();
    FinishInnerFrames(out);
    if (FrameSize() == frameLength_) {
        FinishFrame(out);
    }
}

void FrameDecoder::CheckHeader(std::vector<DecodedEvent>& out) {
    const std::uint8_t code = At(start_ + 3);
    const std::size_t length = std::size_t{At(start_ + 4)} << 8 | At(start_ + 5);
    if (FrameLengthFits(code, length)) {
        frameLength_ = length;
        return;
    }
    // FF bytes at the end of the header may begin the next preamble: take them again.
    std::size_t reported = kFrameHeaderSize;
    while (reported > 4 && At(start_ + reported - 1) == kPreambleByte) {
        --reported;
    }
    const std::string detail =
        CodeLabel(code) + " cannot be " + std::to_string(length) + " bytes long";
    out.push_back(
        {BytesOf(start_, start_ + reported), StreamError{StreamFault::ImpossibleLength, detail}});
    const std::size_t again = kFrameHeaderSize - reported;  // at most two FF bytes
    ResetFrame();
    for (std::size_t i = 0; i < again; ++i) {
        Take(kPreambleByte, out);
    }
}

void FrameDecoder::NoteInnerHeader() {
    // The newest position with a whole header behind it; positions below 4 cannot hold a
    // preamble, since the code at 3 is not FF.
    if (FrameSize() < 4 + kFrameHeaderSize) {
        return;
    }
    const std::size_t p = End() - kFrameHeaderSize;
    if (At(p) != kPreambleByte || At(p + 1) != kPreambleByte || At(p + 2) != kPreambleByte) {
        return;
    }
    const std::uint8_t code = At(p + 3);
    const std::size_t length = std::size_t{At(p + 4)} << 8 | At(p + 5);
    if (!CommandName(code).empty() && FrameLengthFits(code, length)) {
        candidates_.emplace(p, p + length);
        candidateEnds_.emplace(p + length, p);
    }
}

void FrameDecoder::FinishInnerFrames(std::vector<DecodedEvent>& out) {
    // Those ending here, in order of their starts. Each one with a good checksum cuts the
    // frame before it; the last such one then ends here as a whole frame.
    const std::size_t end = End();
    for (auto it = candidateEnds_.lower_bound({end, 0});
         it != candidateEnds_.end() && it->first == end;
         it = candidateEnds_.lower_bound({end, 0})) {
        const std::size_t start = it->second;
        candidateEnds_.erase(it);
        candidates_.erase(start);
        if (SumOf(start, end - 1) == At(end - 1)) {
            CutFrameAt(start, end, out);
        }
    }
}

void FrameDecoder::FinishFrame(std::vector<DecodedEvent>& out) {
    const bool checksumOk = SumOf(start_, End() - 1) == At(End() - 1);
    if (!checksumOk && !candidates_.empty()) {
        const auto [start, end] = *candidates_.begin();
        candidates_.erase(candidates_.begin());
        candidateEnds_.erase({end, start});
        CutFrameAt(start, end, out);
        return;
    }
    std::vector<std::uint8_t> frame = BytesOf(start_, End());
    DecodedCommand command = DecodeCommandFrame(frame);
    out.push_back({std::move(frame), std::move(command)});
    ResetFrame();
}

void FrameDecoder::CutFrameAt(std::size_t start, std::size_t end, std::vector<DecodedEvent>& out) {
    std::string detail = CodeLabel(At(start_ + 3)) + " cut short after " +
                         std::to_string(start - start_) + " of " + std::to_string(frameLength_) +
                         " bytes";
    out.push_back(
        {BytesOf(start_, start), StreamError{StreamFault::TruncatedFrame, std::move(detail)}});
    start_ = start;
    frameLength_ = end - start;
    // Candidates that began before the new frame are no part of it.
    while (!candidates_.empty() && candidates_.begin()->first < start) {
        const auto [s, e] = *candidates_.begin();
        candidateEnds_.erase({e, s});
        candidates_.erase(candidates_.begin());
    }
    const std::size_t before = start_ - dropped_;
    if (before >= kDropAtLeast && before > held_.size() / 2) {
        held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(before));
        sums_.erase(sums_.begin(), sums_.begin() + static_cast<std::ptrdiff_t>(before));
        dropped_ = start_;
    }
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
    held_.clear();
    sums_.assign(1, 0);
    dropped_ = 0;
    start_ = 0;
    frameLength_ = 0;
    candidates_.clear();
    candidateEnds_.clear();
}

void FrameDecoder::Push(std::uint8_t byte) {
    held_.push_back(byte);
    sums_.push_back(static_cast<std::uint8_t>(sums_.back() + byte));
}

std::uint8_t FrameDecoder::SumOf(std::size_t begin, std::size_t end) const {
    return static_cast<std::uint8_t>(sums_[end - dropped_] - sums_[begin - dropped_]);
}

std::vector<std::uint8_t> FrameDecoder::BytesOf(std::size_t begin, std::size_t end) const {
    return {held_.begin() + static_cast<std::ptrdiff_t>(begin - dropped_),
            held_.begin() + static_cast<std::ptrdiff_t>(end - dropped_)};
}

}  // namespace screensetup
