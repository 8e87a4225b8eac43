// SerialSession::Run as a coroutine on an EventLoop, for a LoopNetworkPort.
#include <algorithm>
#include <utility>

#include "link/pacing.h"
#include "port/loop_network_port.h"

namespace screensetup {
namespace {

SessionOutcome NotSent(SessionOutcome::Stage stage, PortError error) {
    SessionOutcome outcome;
    outcome.stage = stage;
    outcome.error = std::move(error);
    return outcome;
}

}  // namespace

Task<SessionOutcome> RunLoopSession(EventLoop& loop, LoopNetworkPort& port, SessionRequest request,
                                    FrameBuilder build, ProgressCallback progress,
                                    PieceTracer trace) {
    using Clock = EventLoop::Clock;
    if (request.pcBaudIndex < 0 ||
        static_cast<std::size_t>(request.pcBaudIndex) >= BaudRateTable.size()) {
        SessionOutcome outcome;
        outcome.stage = SessionOutcome::Stage::Refused;
        outcome.refusal = "no PC baud rate chosen";
        co_return outcome;
    }
    // A stop that ends the port's own waits ends the session as a stop before the first
    // piece does: nothing sent, of the frame's length.
    const auto cancelled = [&build] {
        SessionOutcome outcome;
        outcome.stage = SessionOutcome::Stage::Cancelled;
        if (build) {
            const FrameOutcome built = build();
            outcome.frameLength = built.built() ? built.frame.size() : 0;
        }
        return outcome;
    };
    if (PortError error = co_await port.Open(request.portName)) {
        co_await port.Close();
        if (loop.StopRequested()) {
            co_return cancelled();
        }
        co_return NotSent(SessionOutcome::Stage::NotOpened, std::move(error));
    }
    const LineSettings settings{BaudRateTable[static_cast<std::size_t>(request.pcBaudIndex)],
                                request.modemLinesOff};
    if (PortError error = co_await port.Configure(settings)) {
        co_await port.Close();
        if (loop.StopRequested()) {
            co_return cancelled();
        }
        co_return NotSent(SessionOutcome::Stage::NotConfigured, std::move(error));
    }

    FrameOutcome built = build ? build() : FrameOutcome::Refused("no frame to send");
    if (!built.built()) {
        co_await port.Close();
        SessionOutcome outcome;
        outcome.stage = SessionOutcome::Stage::Refused;
        outcome.refusal = std::move(built.refusal);
        co_return outcome;
    }

    const CommandFrame& frame = built.frame;
    SessionOutcome outcome;
    outcome.frameLength = frame.size();
    const std::span<const std::uint8_t> bytes(frame);
    const PiecePlan plan = PlanWrites(frame, settings.Format());
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const WritePiece& piece = plan[i];
        const bool last = i + 1 == plan.size();
        if (loop.StopRequested()) {
            break;
        }
        const std::size_t offset = std::min(piece.offset, bytes.size());
        const std::size_t length = std::min(piece.length, bytes.size() - offset);
        const std::span<const std::uint8_t> pieceBytes = bytes.subspan(offset, length);
        // Written, then not counted as out before its line time has passed since the write
        // began.
        const Clock::time_point began = Clock::now();
        if (PortError error = co_await port.Write(pieceBytes)) {
            co_await port.Close();
            // A piece that did not go out once stop is requested ends the frame cancelled.
            if (loop.StopRequested()) {
                outcome.stage = SessionOutcome::Stage::Cancelled;
                co_return outcome;
            }
            outcome.stage = SessionOutcome::Stage::WriteFailed;
            outcome.error = std::move(error);
            co_return outcome;
        }
        co_await loop.Sleep(began + piece.lineTime, false);
        if (trace) {
            trace(request.portName, {pieceBytes, began, piece.lineTime, piece.pauseAfter});
        }
        outcome.bytesWritten += length;
        if (progress) {
            progress(outcome.bytesWritten, outcome.frameLength);
        }
        if (piece.pauseAfter.count() == 0) {
            continue;
        }
        // The pause after the last piece is the screen's, owed to whatever comes next: the
        // frame is whole, so a stop no longer cuts it short. It counts from the moment the
        // piece has left the line (the port's line time, which began with its write).
        const Clock::time_point pauseEnd =
            std::max(port.LineEnd(), began + piece.lineTime) + piece.pauseAfter;
        if (last) {
            co_await loop.Sleep(pauseEnd, false);
        } else {
            const EventLoop::WaitResult paused = co_await loop.Sleep(pauseEnd, true);
            if (!paused.result.ok() || loop.StopRequested()) {
                break;
            }
        }
    }
    co_await port.Close();
    outcome.stage = outcome.bytesWritten == outcome.frameLength ? SessionOutcome::Stage::Sent
                                                                : SessionOutcome::Stage::Cancelled;
    co_return outcome;
}

}  // namespace screensetup
