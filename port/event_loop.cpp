/*
 * Runs coroutine tasks on one thread, waking them for sockets, deadlines and a stop request. A
 * task that awaits a Wait either goes on at once with an early answer or is parked in a waiter
 * slot by Register. Turn finds the waits that are over, Finish stores their results and queues
 * their handles, and the handles are resumed at the end of the turn. The resumed Wait then
 * collects its result and gives the slot back. Because slots are reused, timers are matched to
 * waits by ticket as well as by slot.
 */
#include "port/event_loop.h"

#include <algorithm>
#include <functional>
#include <thread>

namespace screensetup {

// True lets the task go on without suspending, with the answer in earlyStatus_. The stop is tested
// first, so a stoppable wait reports Cancelled even if its socket is closed or its deadline past.
bool EventLoop::Wait::await_ready() {
    if (stoppable_ && loop_.StopRequested()) {
        earlyStatus_ = net::Status::Cancelled;
        return true;
    }
    const Deadline now = Clock::now();
    if (socket_ == nullptr) {
        earlyStatus_ = net::Status::Done;
        return until_ <= now;
    }
    if (!socket_->IsOpen()) {
        earlyStatus_ = net::Status::Closed;
        return true;
    }
    // A deadline already past still looks once; a write or a connect is looked at first,
    // as a socket almost always takes it at once (a connect on this machine).
    if (until_ <= now || wantWrite_) {
        net::Socket::Ready ready;
        const net::Result looked = socket_->Wait(wantWrite_, now, {}, ready);
        // TimedOut with the deadline still ahead only means not ready yet, and the task is parked.
        // With the deadline past it is the final answer.
        if (looked.ok() || looked.status != net::Status::TimedOut || until_ <= now) {
            earlyStatus_ = looked.status;
            earlyReady_ = ready;
            loop_.earlyDetail_ = looked.detail;
            return true;
        }
    }
    return false;
}

void EventLoop::Wait::await_suspend(std::coroutine_handle<> waiting) {
    slot_ = loop_.Register(*this, waiting);
}

EventLoop::WaitResult EventLoop::Wait::await_resume() {
    // No slot means the wait never suspended. The detail is shared by the whole loop, but nothing
    // else runs between await_ready and here, so it is still this wait's own.
    if (slot_ == kNoSlot) {
        WaitResult early{{earlyStatus_, {}}, earlyReady_};
        if (earlyStatus_ == net::Status::Failed) {
            early.result.detail = loop_.earlyDetail_;
        }
        return early;
    }
    // Moved out before the slot is freed, as the next Register may overwrite it.
    WaitResult result = std::move(loop_.waiters_[slot_].result);
    loop_.freeSlots_.push_back(slot_);
    slot_ = kNoSlot;
    return result;
}

std::size_t EventLoop::Register(const Wait& wait, std::coroutine_handle<> handle) {
    std::size_t slot = 0;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = waiters_.size();
        waiters_.emplace_back();
    }
    Waiter& waiter = waiters_[slot];
    waiter = Waiter{};
    waiter.handle = handle;
    waiter.socket = wait.socket_;
    waiter.wantWrite = wait.wantWrite_;
    waiter.connecting = wait.connecting_;
    waiter.stoppable = wait.stoppable_;
    waiter.pending = true;
    waiter.until = wait.until_;
    // If slot 3 finishes under ticket 7 and is reused under ticket 8, the old timer still says 7
    // and is recognised as stale.
    waiter.ticket = nextTicket_++;
    if (waiter.socket != nullptr) {
        waiter.socketIndex = sockets_.size();
        sockets_.push_back(slot);
    }
    timers_.push_back({waiter.until, waiter.ticket, slot});
    // std::greater puts the earliest deadline at the front; every push and pop must use the same
    // order.
    std::push_heap(timers_.begin(), timers_.end(), std::greater<>());
    return slot;
}

// Only queues the handle, so no task runs while the lists are being walked.
void EventLoop::Finish(std::size_t slot, net::Result result, net::Socket::Ready ready) {
    Waiter& waiter = waiters_[slot];
    waiter.pending = false;
    waiter.result = {std::move(result), ready};
    if (waiter.socketIndex != kNoSlot) {
        // Fills the gap with the last entry: finishing slot 4 in {4, 7, 9} leaves {9, 7}, and slot
        // 9 now has index 0. The index is cleared last, which also covers a slot that is itself
        // the last entry.
        const std::size_t last = sockets_.back();
        sockets_[waiter.socketIndex] = last;
        waiters_[last].socketIndex = waiter.socketIndex;
        sockets_.pop_back();
        waiter.socketIndex = kNoSlot;
    }
    woken_.push_back(waiter.handle);
}

void EventLoop::CancelStoppable() {
    for (std::size_t slot = 0; slot < waiters_.size(); ++slot) {
        if (waiters_[slot].pending && waiters_[slot].stoppable) {
            Finish(slot, {net::Status::Cancelled, {}});
        }
    }
}

void EventLoop::Turn() {
    const auto stale = [this](const Timer& timer) {
        const Waiter& waiter = waiters_[timer.slot];
        return !waiter.pending || waiter.ticket != timer.ticket;
    };
    const auto pop = [this] {
        std::pop_heap(timers_.begin(), timers_.end(), std::greater<>());
        timers_.pop_back();
    };
    // Done once only; stoppable waits begun later ask about the stop in await_ready.
    if (!stopSeen_ && stop_.stop_requested()) {
        stopSeen_ = true;
        waker_.Clear();
        CancelStoppable();
    } else {
        // Socket waits that ended early leave their deadlines behind: they wake no one.
        while (!timers_.empty() && stale(timers_.front())) {
            pop();
        }
        Deadline now = Clock::now();
        Deadline wake = timers_.empty() ? now + std::chrono::hours(1) : timers_.front().until;
        const bool wakeOnStop = !stopSeen_ && stop_.stop_possible();
        // Without a waker a stop cannot interrupt the sleep, so it is cut into ticks.
        if (wakeOnStop && !waker_.IsOpen()) {
            wake = std::min(wake, now + kStopTick);
        }
        if (!sockets_.empty() || (wakeOnStop && waker_.IsOpen())) {
            polled_.clear();
            for (const std::size_t slot : sockets_) {
                const Waiter& waiter = waiters_[slot];
                polled_.push_back({waiter.socket, waiter.wantWrite, waiter.connecting, {}});
            }
            // Finish reorders sockets_, so the poll results are matched against a copy in the
            // polled order.
            polledSlots_ = sockets_;
            const std::vector<std::size_t>& slots = polledSlots_;
            const net::Result polled = net::PollSockets(
                polled_, std::max<Clock::duration>(wake - now, {}), wakeOnStop ? &waker_ : nullptr);
            for (std::size_t i = 0; i < slots.size(); ++i) {
                const net::Socket::Ready ready = polled_[i].ready;
                if (!polled.ok()) {
                    Finish(slots[i], polled);
                } else if (ready.readable || ready.writable) {
                    Finish(slots[i], {}, ready);
                }
            }
        } else if (wake > now) {
            std::this_thread::sleep_until(wake);
        }
        now = Clock::now();
        while (!timers_.empty() && timers_.front().until <= now) {
            const Timer timer = timers_.front();
            pop();
            // A wait whose socket became ready this turn is already stale here, so readiness wins
            // over an expired deadline.
            if (!stale(timer)) {
                const bool socket = waiters_[timer.slot].socket != nullptr;
                Finish(timer.slot, {socket ? net::Status::TimedOut : net::Status::Done, {}});
            }
        }
    }
    // Taken out first, so that the list being walked stays unchanged whatever the resumed tasks
    // do.
    std::vector<std::coroutine_handle<>> woken;
    woken.swap(woken_);
    for (const std::coroutine_handle<> handle : woken) {
        handle.resume();
    }
    woken.clear();
    if (woken_.empty()) {
        woken_.swap(woken);  // keeps the memory for the next turn
    }
}

void EventLoop::Run(std::vector<Task<Nothing>>& tasks) {
    struct WakeOnStop {
        net::Waker* waker;
        void operator()() const { waker->Wake(); }
    };
    // Wakes the poll from whichever thread requests the stop, and is unregistered when Run
    // returns.
    const std::stop_callback<WakeOnStop> wakeOnStop(stop_, WakeOnStop{&waker_});
    std::size_t ended = 0;
    for (Task<Nothing>& task : tasks) {
        task.Start(ended);
    }
    while (ended < tasks.size()) {
        Turn();
    }
    // Errors wait until every task has ended; the first in task order is thrown and later ones are
    // dropped.
    for (const Task<Nothing>& task : tasks) {
        if (const std::exception_ptr error = task.error()) {
            std::rethrow_exception(error);
        }
    }
}

}  // namespace screensetup
