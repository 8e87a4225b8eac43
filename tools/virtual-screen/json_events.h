// The JSON lines of --headless, with runs of garbage folded: a sender that repeats the
// same bad bytes gets its error lines once with "repeated": N instead of N times, as the
// window's log counts a repeated indicator frame in one row.
//
// What folds is a run of one error event, or of a group of up to kMaxGroup error events
// in the same order ("FF FF FF 88 FF FF" over and over is an impossible length and then
// two bytes of garbage, again and again): each line of the group is written once, as it
// first came, with "repeated": N, the number of times the whole group came in a row. An
// event of any other kind, the end of the run, or Flush writes what is held.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "decoder/frame_decoder.h"
#include "tools/virtual-screen/piece_timing.h"

namespace screensetup::virtual_screen {

class FoldingJsonWriter {
  public:
    static constexpr std::size_t kMaxGroup = 4;

    // writeLine writes one line and says whether it could.
    explicit FoldingJsonWriter(std::function<bool(const std::string&)> writeLine)
        : writeLine_(std::move(writeLine)) {}

    // Writes the event's line, or holds it while it may be part of a run. False once a
    // line could not be written.
    bool Add(const DecodedEvent& event, std::string_view time, const EventTiming* timing);
    // Writes every held line, a folded group with its count.
    bool Flush();
    bool holding() const { return !pending_.empty() || !group_.empty(); }

  private:
    struct Line {
        std::string key;   // the event without its time and timing
        std::string text;  // its line as it came
    };
    bool Write(const Line& line, std::size_t repeats);
    bool WriteGroup();
    bool TakeError(Line line);

    std::function<bool(const std::string&)> writeLine_;
    std::deque<Line> pending_;  // error lines not yet written nor folded, oldest first
    std::deque<Line> group_;    // the group being folded, as it first came
    std::size_t repeats_ = 0;   // whole times the group came
    std::size_t position_ = 0;  // how far into the group the next time has come
    bool ok_ = true;
};

}  // namespace screensetup::virtual_screen
