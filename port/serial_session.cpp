#include "port/serial_session.h"

#include <algorithm>
#include <span>
#include <utility>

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

SessionOutcome SerialSession::Run(const SessionRequest& request, const FrameBuilder& build,
                                  const ProgressCallback& progress) {
    // An editable baud selector with typed text has no item; without a rate there is
    // nothing sensible to open the port with.
    if (request.pcBaudIndex < 0 ||
        static_cast<std::size_t>(request.pcBaudIndex) >= BaudRateTable.size()) {
        SessionOutcome outcome;
        outcome.stage = SessionOutcome::Stage::Refused;
        outcome.refusal = "no PC baud rate chosen";
        return outcome;
    }

    if (PortError error = port_.Open(request.portName)) {
        port_.Close();
        return NotSent(SessionOutcome::Stage::NotOpened, std::move(error));
    }
    const LineSettings settings{BaudRateTable[static_cast<std::size_t>(request.pcBaudIndex)],
                                request.modemLinesOff};
    if (PortError error = port_.Configure(settings)) {
        port_.Close();
        return NotSent(SessionOutcome::Stage::NotConfigured, std::move(error));
    }

    FrameOutcome built = build ? build() : FrameOutcome::Refused("no frame to send");
    if (!built.sent()) {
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
    for (const WritePiece& piece : PlanWrites(frame)) {
        // A plan never reaches past its frame; the clamp keeps that true whatever it says.
        const std::size_t offset = std::min(piece.offset, bytes.size());
        const std::size_t length = std::min(piece.length, bytes.size() - offset);
        if (PortError error = port_.Write(bytes.subspan(offset, length))) {
            port_.Close();
            outcome.stage = SessionOutcome::Stage::WriteFailed;
            outcome.error = std::move(error);
            return outcome;
        }
        outcome.bytesWritten += length;
        if (progress) {
            progress(outcome.bytesWritten, outcome.frameLength);
        }
        if (piece.pauseAfter.count() > 0) {
            pause_.Sleep(piece.pauseAfter);
        }
    }
    port_.Close();
    outcome.stage = SessionOutcome::Stage::Sent;
    return outcome;
}

}  // namespace screensetup
