// One thread serving many network connections: coroutines (Task) wait on it for a time or
// for a socket, and it wakes each when its time has come or its socket is ready, polling
// every waiting socket at once (poll on POSIX, WSAPoll on Windows). The deadlines are kept
// in a heap and the thread sleeps until the nearest one; a stop wakes it at once (through
// a net::Waker) and ends every wait that may be cut short.
#pragma once

#include <chrono>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "port/net_socket.h"
#include "port/task.h"

namespace screensetup {

class EventLoop {
  public:
    using Clock = net::Clock;
    using Deadline = net::Deadline;

    // How often the loop looks at stop when the system gave it no Waker.
    static constexpr std::chrono::milliseconds kStopTick{10};

    explicit EventLoop(std::stop_token stop = {}) : stop_(std::move(stop)) {}
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    bool StopRequested() const { return stop_.stop_requested(); }

    // What a wait ended with: Done (at its time, or with its socket ready), TimedOut (a
    // socket not ready by its deadline), Cancelled (stop, for a wait that may be cut short).
    struct WaitResult {
        net::Result result;
        net::Socket::Ready ready;
    };

    // Awaited, suspends the coroutine until its wait is over.
    class Wait {
      public:
        bool await_ready();
        void await_suspend(std::coroutine_handle<> waiting);
        WaitResult await_resume();

      private:
        friend class EventLoop;
        Wait(EventLoop& loop, net::Socket* socket, bool wantWrite, bool connecting, Deadline until,
             bool stoppable)
            : loop_(loop),
              socket_(socket),
              wantWrite_(wantWrite),
              connecting_(connecting),
              until_(until),
              stoppable_(stoppable) {}

        EventLoop& loop_;
        net::Socket* socket_;
        bool wantWrite_;
        bool connecting_;
        Deadline until_;
        bool stoppable_;
        std::size_t slot_ = kNoSlot;
        // The result of a wait that did not suspend; its detail is kept by the loop, so that
        // the awaiter holds nothing to destroy.
        net::Status earlyStatus_ = net::Status::Done;
        net::Socket::Ready earlyReady_;
    };

    // Until when; Done then, or Cancelled at a stop when stoppable.
    Wait Sleep(Deadline until, bool stoppable) {
        return Wait(*this, nullptr, false, false, until, stoppable);
    }
    // Until socket can be read (or has ended) or, with wantWrite, written to; with
    // connecting, until its connect is over. A deadline already past looks once.
    Wait Ready(net::Socket& socket, bool wantWrite, Deadline until, bool stoppable,
               bool connecting = false) {
        return Wait(*this, &socket, wantWrite, connecting, until, stoppable);
    }

    // Runs every task to its end, on the calling thread; rethrows the first one's exception.
    void Run(std::vector<Task<Nothing>>& tasks);

  private:
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

    struct Waiter {
        std::coroutine_handle<> handle;
        net::Socket* socket = nullptr;
        bool wantWrite = false;
        bool connecting = false;
        bool stoppable = false;
        bool pending = false;
        Deadline until;
        std::uint64_t ticket = 0;
        std::size_t socketIndex = kNoSlot;  // in sockets_
        WaitResult result;
    };
    struct Timer {
        Deadline until;
        std::uint64_t ticket;
        std::size_t slot;
        // The earliest on top of the heap; ties in the order they were made.
        bool operator>(const Timer& other) const {
            return until != other.until ? until > other.until : ticket > other.ticket;
        }
    };

    std::size_t Register(const Wait& wait, std::coroutine_handle<> handle);
    // Ends slot's wait with result; its coroutine goes on at the end of the turn.
    void Finish(std::size_t slot, net::Result result, net::Socket::Ready ready = {});
    void Turn();
    void CancelStoppable();

    std::stop_token stop_;
    bool stopSeen_ = false;
    net::Waker waker_;
    std::vector<Waiter> waiters_;
    std::vector<std::size_t> freeSlots_;
    std::vector<std::size_t> sockets_;  // the slots waiting on a socket
    std::vector<Timer> timers_;         // a heap
    std::uint64_t nextTicket_ = 1;
    std::vector<std::coroutine_handle<>> woken_;  // to go on at the end of this turn
    std::vector<net::PollEntry> polled_;
    std::vector<std::size_t> polledSlots_;  // the slot of each of polled_
    std::string earlyDetail_;               // of the last wait that did not suspend
};

}  // namespace screensetup
