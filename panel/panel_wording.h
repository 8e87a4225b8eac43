// How the panel words what happened, in its language: the outcome of each command, the
// port's failures, how a simulator run ended, the text preview's figures. Every text comes
// from panel/ui_texts.h; the front ends show these lines as they are.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "panel/ui_texts.h"
#include "picture/picture_fault.h"
#include "port/serial_port.h"
#include "port/serial_session.h"
#include "simulator/weight_simulator.h"
#include "text/text_frame.h"

namespace screensetup {

// pattern with %1 ... %9 replaced by the arguments in order, all at once, so an
// argument that holds "%2" stays as it is. A number without an argument stays as written.
std::string FillText(std::string_view pattern, std::initializer_list<std::string_view> arguments);

// A text of the table, and a text the panel adds to it, in a language.
std::string UiText(int language, int index);
std::string UiText(int language, PanelText text);

// How one send ended, as the session runner saw it.
struct SendResult {
    SessionOutcome outcome;
    bool portSetUp = false;  // the port opened and took its line settings
    bool cancelled = false;  // stopped by Cancel before the whole frame had left
};

// The status line after a command named by its text index (UI_TEXT_NAME_...):
// "clock sent (13 bytes) to COM1", "not sent: day 31 is not in month 4".
std::string DescribeSend(int language, int commandName, const SendResult& sent,
                         const std::string& portName);
// The progress window's line: "sent 1,024 of 8,023 bytes".
std::string ProgressLine(int language, std::size_t written, std::size_t total);
// Why a port could not be used: the port layer's reason, or in Chinese its kind.
std::string PortFailureText(int language, const PortError& error, const std::string& portName);
// A refusal of the core ("spacing 65 exceeds 64") in a language: a refusal of a known form
// is said again with its figures, any other kept as written.
std::string RefusalText(int language, const std::string& refusal);
// How a run of the weight simulator ended: "sent 59 frames to /dev/pts/0".
std::string DescribeSimulation(int language, const SimulationOutcome& outcome,
                               const std::string& portName);

// The text preview's line: "frame of 23 bytes, 3 characters in no font file", or why the
// message cannot be sent. Line breaks no font file holds are told apart, as the gap they
// leave: "frame of 385 bytes; the line break is sent as 16 blank columns".
std::string TextPreviewLine(int language, const TextFrameOutcome& built);
// What a sent message drew blank, after the status: " (2 characters in no font file, sent
// blank)", then the line breaks' gap as in the preview. Empty when every character had its
// glyph.
std::string SentBlankNote(int language, const TextFrameOutcome& built);
// An import refused before any file is read: "not imported: contrast 0 is outside 1-250".
std::string ImportRefusal(int language, std::string_view refusal);
// Why a picture file was not imported, naming it: "not imported: logo.png is not a
// picture file". The particulars of an unsupported or damaged file stay as the reader
// words them.
std::string PictureRefusal(int language, std::string_view fileName, const PictureFault& fault);

}  // namespace screensetup
