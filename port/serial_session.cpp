#include "port/serial_session.h"

#include <algorithm>
#include <span>
#include <utility>

#include "link/number_text.h"
#include "link/pacing.h"

namespace screensetup {
namespace {

SessionOutcome NotSent(SessionOutcome::Stage stage, PortError error) {
    SessionOutcome outcome;
    outcome.stage = stage;
    outcome.error = std::move(error);
    return outcome;
}

}  // namespace

std::string SessionOutcome::Describe(const std::string& portName) const {
    switch (stage) {
        case Stage::Sent:
            return "sent " + std::to_string(bytesWritten) + " bytes to " + portName;
        case Stage::Refused:
            return "not sent: " + refusal;
        case Stage::Cancelled:
            return "cancelled after " + FormatCount(bytesWritten) + " of " +
                   FormatCount(frameLength) + " bytes";
        case Stage::WriteFailed:
            return "failed after " + std::to_string(bytesWritten) + " of " +
                   std::to_string(frameLength) + " bytes: " + error.message;
        case Stage::NotOpened:
        case Stage::NotConfigured:
            break;
    }
    // A name that names no port is the operator's slip, said as it is.
    if (error.kind == PortErrorKind::BadName) {
        return error.message;
    }
    return "not sent: " + error.message;
}

PortError SerialSession::Transmit(std::span<const std::uint8_t> bytes, const WritePiece& piece) {
    const Pause::Clock::time_point began = pause_.Now();
    if (PortError error = port_.Write(bytes)) {
        return error;
    }
    if (PortError error = port_.Drain()) {
        return error;
    }
    // Adapters and pseudo-terminals report drained before the last bit is out.
    pause_.SleepUntil(began + piece.lineTime);
    port_.PieceTransmitted({bytes, began, piece.lineTime, piece.pauseAfter});
    return {};
}

SessionOutcome SerialSession::Run(const SessionRequest& request, const FrameBuilder& build,
                                  const ProgressCallback& progress, std::stop_token stop) {
    // An editable baud selector with typed text has no item; without a rate there is
    // nothing sensible to open the port with.
    if (request.pcBaudIndex < 0 ||
        static_cast<std::size_t>(request.pcBaudIndex) >= BaudRateTable.size()) {
        SessionOutcome outcome;
        outcome.stage = SessionOutcome::Stage::Refused;
        outcome.refusal = "no PC baud rate chosen";
        return outcome;
    }

    // A stop that ends the port's own waits (a connect, a negotiation) ends the session
    // the way a stop before the first piece does: nothing sent, of the frame's length.
    const auto cancelled = [&] {
        SessionOutcome outcome;
        outcome.stage = SessionOutcome::Stage::Cancelled;
        if (build) {
            const FrameOutcome built = build();
            outcome.frameLength = built.built() ? built.frame.size() : 0;
        }
        return outcome;
    };
    port_.CancelOn(stop);
    if (PortError error = port_.Open(request.portName)) {
        port_.Close();
        if (stop.stop_requested()) {
            return cancelled();
        }
        return NotSent(SessionOutcome::Stage::NotOpened, std::move(error));
    }
    const LineSettings settings{BaudRateTable[static_cast<std::size_t>(request.pcBaudIndex)],
                                request.modemLinesOff};
    if (PortError error = port_.Configure(settings)) {
        port_.Close();
        if (stop.stop_requested()) {
            return cancelled();
        }
        return NotSent(SessionOutcome::Stage::NotConfigured, std::move(error));
    }

    FrameOutcome built = build ? build() : FrameOutcome::Refused("no frame to send");
    if (!built.built()) {
        port_.Close();
        SessionOutcome outcome;
        outcome.stage = SessionOutcome::Stage::Refused;
        outcome.refusal = std::move(built.refusal);
        return outcome;
    }

    const CommandFrame& frame = built.frame;
    SessionOutcome outcome;
    outcome.frameLength = frame.size();
    const std::span<const std::uint8_t> bytes(frame);
    const PiecePlan plan = PlanWrites(frame, settings.Format());
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const WritePiece& piece = plan[i];
        const bool last = i + 1 == plan.size();
        if (stop.stop_requested()) {
            break;
        }
        // A plan never reaches past its frame; the clamp keeps that true whatever it says.
        const std::size_t offset = std::min(piece.offset, bytes.size());
        const std::size_t length = std::min(piece.length, bytes.size() - offset);
        if (PortError error = Transmit(bytes.subspan(offset, length), piece)) {
            port_.Close();
            // A port ends a write the line does not take once stop is requested: the
            // piece did not go out, and the frame ends cancelled.
            if (stop.stop_requested()) {
                outcome.stage = SessionOutcome::Stage::Cancelled;
                return outcome;
            }
            outcome.stage = SessionOutcome::Stage::WriteFailed;
            outcome.error = std::move(error);
            return outcome;
        }
        outcome.bytesWritten += length;
        if (progress) {
            progress(outcome.bytesWritten, outcome.frameLength);
        }
        if (piece.pauseAfter.count() == 0) {
            continue;
        }
        // The pause after the last piece is the screen's, owed to whatever comes next:
        // the frame is whole, so a stop no longer cuts it short.
        if (last) {
            pause_.Sleep(piece.pauseAfter);
        } else if (!pause_.SleepUnlessStopped(piece.pauseAfter, stop)) {
            break;
        }
    }
    port_.Close();
    outcome.stage = outcome.bytesWritten == outcome.frameLength ? SessionOutcome::Stage::Sent
                                                                : SessionOutcome::Stage::Cancelled;
    return outcome;
}

}  // namespace screensetup
