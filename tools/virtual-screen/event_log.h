// The virtual screen's log of frames: one row per event, newest at the bottom.
//
// It keeps up with a fast line: the columns are sized once, the rows are capped (the
// oldest go), the hex of a long frame is cut, and a run of identical indicator frames
// shares one row whose count grows ("indicator protocol 2 × 312") instead of adding a
// row ten times a second while the weight simulator streams.
#pragma once

#include <QTableWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "decoder/frame_decoder.h"

namespace screensetup::virtual_screen {

class EventLog : public QTableWidget {
  public:
    static constexpr int kMaxRows = 1000;        // older rows are dropped
    static constexpr int kMaxHexBytes = 512;     // of one frame; the rest is counted
    static constexpr int kRowsShownAtLeast = 6;  // however short the window

    explicit EventLog(QWidget* parent = nullptr);

    // Adds the event at the bottom, or counts it in the last row when it repeats the
    // indicator frame there. time is the event's stamp; line tells how its pieces came
    // over the line (settings, gaps, whether the pacing was right), empty when unknown.
    void Add(const DecodedEvent& event, const std::string& time, const std::string& line = {});

  private:
    void AddRow(const DecodedEvent& event, const std::string& time, const std::string& line);

    std::vector<std::uint8_t> lastReading_;  // bytes of the indicator frame in the last row
    int repeats_ = 0;                        // how many times it came in a row
};

}  // namespace screensetup::virtual_screen
