// The virtual screen's two ways of writing a decoded event: one JSON object per line for
// scripts (--headless), and short texts for the window's log of frames.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "decoder/frame_decoder.h"
#include "tools/virtual-screen/piece_timing.h"

namespace screensetup::virtual_screen {

// One line, no line end: {"time":...,"kind":"command"|"indicator"|"error", ...,"hex":...}.
// Commands carry "command", "code", "length", "checksum_ok", "checksum",
// "expected_checksum" and their decoded "fields"; readings "protocol", "reading",
// "negative" and "decimals"; errors "error" and "detail". With timing, also "pieces"
// (each piece's "offset", "length", arrival "time" and "after_ms" since the piece
// before), "line" ({"baud","data_bits","parity","stop_bits"}, for a terminal device) and
// "pacing" ("ok" or "too fast: ...").
std::string FormatEventJson(const DecodedEvent& event, std::string_view time,
                            const EventTiming* timing = nullptr);

// One line for bytes a sender sent that were never decoded (a sender turned away, or
// still waiting when the screen stopped):
// {"time":...,"kind":"dropped","sender":"127.0.0.1:40312","bytes":N,"detail":"..."}.
std::string FormatDroppedJson(std::string_view time, std::string_view sender, std::size_t bytes,
                              std::string_view why);

// The timing in a few words for the log: "600 8N1; +0, +2,640 ms; pacing ok".
std::string DescribeTiming(const EventTiming& timing);

// The event's name for the log: the command name, "indicator protocol 2", "truncated frame".
std::string DescribeKind(const DecodedEvent& event);

// The decoded fields in a few words: "9600 baud (index 4), parity index 2".
std::string DescribeFields(const DecodedEvent& event);

// Rows of wire columns as text, top row first, '#' for a lit dot and '.' for a dark one.
std::vector<std::string> DrawColumns(std::span<const std::uint8_t> columnBytes);

// The local time with milliseconds, as the events are stamped: "2024-05-06T12:30:45.123".
std::string LocalTimeText();

}  // namespace screensetup::virtual_screen
