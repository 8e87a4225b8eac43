// A pause that holds the thread taking it until the test lets it go, so that a test can
// look at a send in the middle of a pause however slowly the machine runs, and never
// depends on how long a sleep turns out to be.
#pragma once

#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>

#include "port/serial_port.h"

namespace screensetup::testing {

class HeldPause : public Pause {
  public:
    // Lets every pause go, so that no thread stays held past the test.
    ~HeldPause() override { ReleaseAll(); }

    void Sleep(std::chrono::milliseconds) override {
        std::unique_lock lock(mutex_);
        const int mine = entered_++;
        changed_.notify_all();
        changed_.wait(lock, [&] { return mine < released_; });
    }

    // The line-time floor passes at once: only the pauses are held, so a test at 600 baud
    // does not wait out seconds of line time per piece.
    void SleepUntil(Clock::time_point) override {}

    // Pauses begun so far, held or let go.
    int Entered() const {
        std::lock_guard lock(mutex_);
        return entered_;
    }
    // Lets the next count pauses end, the held ones first.
    void Release(int count = 1) {
        std::lock_guard lock(mutex_);
        released_ += count;
        changed_.notify_all();
    }
    // Every pause ends at once, now and from now on.
    void ReleaseAll() {
        std::lock_guard lock(mutex_);
        released_ = INT_MAX;
        changed_.notify_all();
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int entered_ = 0;
    int released_ = 0;
};

}  // namespace screensetup::testing
