// The frames screenctl can build, with the options that feed each one. The same
// requests serve `screenctl frame` (print) and `screenctl send` (write to a port).
#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "link/command_frame.h"
#include "picture/picture_fault.h"
#include "tools/screenctl/whole_number_check.h"

namespace screensetup::screenctl {

enum class FrameKind { Link, Clock, Mode, Language, Text, Picture, Logo, NoSignal, Indicator };

struct FrameRequest {
    // link
    int screenBaud = 0;
    int screenParity = 0;
    // clock
    std::optional<std::string> date;
    std::optional<std::string> time;
    // mode (defaults: the panel's start-up values)
    std::string speed = "2";
    int delay = 2;
    int unit = 1;
    std::string spacing = "64";
    int direction = 0;
    bool showDate = false;
    bool showTime = false;
    bool showCalendar = false;
    // language
    int language = 1;
    // text
    std::string text;
    std::optional<std::string> fonts;
    // picture, logo, no-signal
    std::optional<std::string> picture;  // any picture file (--picture, --bmp)
    bool fit = false;                    // scale it to 64 x 16
    std::string contrast = "100";
    std::string fineness = "3";
    int pictureMode = 0;
    // indicator
    int protocol = 0;
    int reading = 0;
};

// Adds the options of kind to command, stored into request.
void AddFrameOptions(CLI::App& command, FrameKind kind, FrameRequest& request);

// The frame, or why nothing is sent. Notes for the user (a picture that a mode does not
// send, characters no font file holds) go to notes, one per line.
FrameOutcome BuildRequestedFrame(FrameKind kind, const FrameRequest& request, std::string& notes);

// "logo.png: 128 × 32 is larger than 64 × 16 (--fit scales it down)".
std::string PictureRefusal(const std::string& file, const PictureFault& fault);

// A folder on the command line must exist: CLI::ExistingDirectory's check and words, with
// the name taken as UTF-8 on every system (CLI11's own check reads it in the system's
// code page on Windows, where a Chinese name is never found).
CLI::Validator ExistingFolderCheck();
// The same for a file that must exist (CLI::ExistingFile).
CLI::Validator ExistingFileCheck();

// Names as the command line spells them ("no-signal").
const char* FrameKindName(FrameKind kind);

// One line for --help: what the frame sets on the screen.
const char* FrameDescription(FrameKind kind);

}  // namespace screensetup::screenctl
