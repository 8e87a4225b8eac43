#include "tools/virtual-screen/json_events.h"

#include "tools/virtual-screen/event_format.h"

namespace screensetup::virtual_screen {

bool FoldingJsonWriter::Write(const Line& line, std::size_t repeats) {
    if (!ok_) {
        return false;
    }
    std::string text = line.text;
    if (repeats > 1 && !text.empty() && text.back() == '}') {
        text.insert(text.size() - 1, ",\"repeated\":" + std::to_string(repeats));
    }
    ok_ = writeLine_(text);
    return ok_;
}

// Writes the group folded, then the start of a time that did not come whole, line by line.
bool FoldingJsonWriter::WriteGroup() {
    for (const Line& line : group_) {
        Write(line, repeats_);
    }
    for (std::size_t i = 0; i < position_; ++i) {
        Write(group_[i], 1);
    }
    group_.clear();
    repeats_ = 0;
    position_ = 0;
    return ok_;
}

bool FoldingJsonWriter::TakeError(Line line) {
    if (!group_.empty()) {
        if (line.key == group_[position_].key) {
            if (++position_ == group_.size()) {
                ++repeats_;
                position_ = 0;
            }
            return ok_;
        }
        WriteGroup();
    }
    pending_.push_back(std::move(line));
    // Does what is held end in a group that came twice in a row?
    for (std::size_t size = 1; size <= kMaxGroup && 2 * size <= pending_.size(); ++size) {
        const std::size_t first = pending_.size() - 2 * size;
        bool twice = true;
        for (std::size_t i = 0; i < size && twice; ++i) {
            twice = pending_[first + i].key == pending_[first + size + i].key;
        }
        if (!twice) {
            continue;
        }
        for (std::size_t i = 0; i < first; ++i) {
            Write(pending_[i], 1);
        }
        group_.assign(pending_.begin() + static_cast<std::ptrdiff_t>(first),
                      pending_.begin() + static_cast<std::ptrdiff_t>(first + size));
        repeats_ = 2;
        position_ = 0;
        pending_.clear();
        return ok_;
    }
    // Longer than two of the longest group: the oldest can fold no more.
    while (pending_.size() >= 2 * kMaxGroup) {
        Write(pending_.front(), 1);
        pending_.pop_front();
    }
    return ok_;
}

bool FoldingJsonWriter::Add(const DecodedEvent& event, std::string_view time,
                            const EventTiming* timing) {
    if (event.kind() != DecodedKind::Error) {
        return Flush() && Write({{}, FormatEventJson(event, time, timing)}, 1);
    }
    // Two error events are the same when their fault, detail and bytes are: the line is
    // written only for the first of a run.
    const StreamError& error = *event.error();
    std::string key(event.bytes.begin(), event.bytes.end());
    key += '\0';
    key += std::to_string(static_cast<int>(error.fault));
    key += '\0';
    key += error.detail;
    const bool repeats = !group_.empty() && key == group_[position_].key;
    return TakeError(
        {std::move(key), repeats ? std::string() : FormatEventJson(event, time, timing)});
}

bool FoldingJsonWriter::Flush() {
    if (!group_.empty()) {
        WriteGroup();
    }
    for (const Line& line : pending_) {
        Write(line, 1);
    }
    pending_.clear();
    return ok_;
}

}  // namespace screensetup::virtual_screen
