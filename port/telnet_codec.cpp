/*
 * Encodes what a client sends to a Telnet serial server and interprets what comes back, without
 * doing any I/O. Received bytes pass through a resumable state machine that hands data runs and
 * commands to a sink; the client's sink counts data, answers option requests and stores replies to
 * line settings. Start's requests must be recorded before the server's replies are read, because
 * the replies are recognised by those marks. SetLine then records what was asked, and the two
 * query methods compare that record with the stored replies.
 */
#include "port/telnet_codec.h"

#include <algorithm>
#include <cstring>

namespace screensetup::telnet {
namespace {

bool PerformedByUs(std::uint8_t option) {
    return option == OPTION_BINARY || option == OPTION_SUPPRESS_GO_AHEAD ||
           option == OPTION_COM_PORT;
}

// The serial option is absent here: the client performs it and the server merely agrees with DO,
// so a server offering WILL for it is refused with DONT.
bool PerformedByServer(std::uint8_t option) {
    return option == OPTION_BINARY || option == OPTION_SUPPRESS_GO_AHEAD;
}

Bytes Negotiation(std::uint8_t verb, std::uint8_t option) {
    return {IAC, verb, option};
}

void Append(Bytes& to, const Bytes& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Reads the bytes most significant first: {0, 0, 2, 88} gives 2 * 256 + 88 = 600. An empty value
// gives 0, and beyond four bytes the earliest ones are shifted out.
std::uint32_t BigEndian(const Bytes& value) {
    std::uint32_t number = 0;
    for (const std::uint8_t byte : value) {
        number = number << 8 | byte;
    }
    return number;
}

// Stop size is the default case, so any other command added to asked_ needs its own case or it
// will be worded as a stop size. The range checks matter because the number can come from the
// server and is used as an array index.
std::string Describe(std::uint8_t command, const Bytes& value) {
    const std::uint32_t number = BigEndian(value);
    switch (command) {
        case COM_SET_BAUDRATE:
            return std::to_string(number) + " baud";
        case COM_SET_DATASIZE:
            return std::to_string(number) + " data bits";
        case COM_SET_PARITY: {
            constexpr const char* kParities[] = {"no parity", "odd parity", "even parity",
                                                 "mark parity", "space parity"};
            return number >= 1 && number <= 5 ? kParities[number - 1]
                                              : "parity code " + std::to_string(number);
        }
        default: {
            constexpr const char* kStopSizes[] = {"one stop bit", "two stop bits", "1.5 stop bits"};
            return number >= 1 && number <= 3 ? kStopSizes[number - 1]
                                              : "stop size code " + std::to_string(number);
        }
    }
}

}  // namespace

// Doubling keeps a 0xFF in the data from being read as the start of a command: {1, 255, 2} becomes
// {1, 255, 255, 2}. The reserved eighth is only a starting capacity; input with more 0xFF bytes
// makes the vector grow.
Bytes EscapeData(std::span<const std::uint8_t> bytes) {
    Bytes escaped;
    escaped.reserve(bytes.size() + bytes.size() / 8);
    for (const std::uint8_t byte : bytes) {
        escaped.push_back(byte);
        if (byte == IAC) {
            escaped.push_back(IAC);
        }
    }
    return escaped;
}

// Only the value is escaped, as the framing IACs must stay single to be recognised. Setting 600
// baud gives 255 250 44 1, then 0 0 2 88, then 255 240.
Bytes ComPortCommand(std::uint8_t command, std::span<const std::uint8_t> value) {
    Bytes bytes{IAC, SB, OPTION_COM_PORT, command};
    Append(bytes, EscapeData(value));
    bytes.push_back(IAC);
    bytes.push_back(SE);
    return bytes;
}

void TelnetReader::Feed(std::span<const std::uint8_t> bytes, Sink& sink) {
    static constexpr std::uint8_t kEscapedIac[] = {IAC};
    // Handles the byte after an IAC. It is shared by the Command state and by a subnegotiation
    // that ends without SE, and it sets the next state in every branch.
    const auto command = [&](std::uint8_t byte) {
        if (byte == IAC) {
            sink.Data(kEscapedIac);
            // The four verbs are consecutive, WILL 251 to DONT 254, so one range test covers them.
            // The verb is kept in a member because its option byte may arrive in a later call.
            state_ = State::Data;
        } else if (byte >= WILL && byte <= DONT) {
            verb_ = byte;
            state_ = State::Option;
        } else if (byte == SB) {
            state_ = State::SubOption;
        } else {
            sink.Event({TelnetEvent::Kind::Command, byte, 0, {}});
            state_ = State::Data;
        }
    };
    const std::uint8_t* at = bytes.data();
    const std::uint8_t* const end = at + bytes.size();
    while (at != end) {
        // Data and the body of a subnegotiation run up to the next IAC: found a run at a
        // time, not a byte at a time.
        if (state_ == State::Data || state_ == State::Sub) {
            const auto* iac = static_cast<const std::uint8_t*>(
                std::memchr(at, IAC, static_cast<std::size_t>(end - at)));
            const std::uint8_t* const runEnd = iac != nullptr ? iac : end;
            if (state_ == State::Data) {
                if (runEnd != at) {
                    sink.Data({at, runEnd});
                }
                if (iac != nullptr) {
                    state_ = State::Command;
                }
            } else {
                // The payload never exceeds the limit, so this subtraction cannot wrap. Bytes past
                // the limit are dropped but still scanned, so the closing IAC is found and the
                // stream stays in step.
                const std::size_t room = kMaxSubnegotiation - sub_.payload.size();
                const std::size_t kept = std::min(room, static_cast<std::size_t>(runEnd - at));
                sub_.payload.insert(sub_.payload.end(), at, at + kept);
                if (iac != nullptr) {
                    state_ = State::SubCommand;
                }
            }
            // Steps over the IAC itself, which the state change above already accounts for;
            // without one, the input is used up and the state carries over to the next call.
            at = iac != nullptr ? iac + 1 : end;
            continue;
        }
        const std::uint8_t byte = *at++;
        switch (state_) {
            case State::Command:
                command(byte);
                break;
            case State::Option:
                sink.Event({TelnetEvent::Kind::Negotiation, verb_, byte, {}});
                state_ = State::Data;
                break;
            case State::SubOption:
                sub_.kind = TelnetEvent::Kind::Subnegotiation;
                sub_.code = SB;
                sub_.option = byte;
                sub_.payload.clear();
                state_ = State::Sub;
                break;
            case State::SubCommand:
                if (byte == IAC) {  // an escaped 0xFF inside the subnegotiation
                    if (sub_.payload.size() < kMaxSubnegotiation) {
                        sub_.payload.push_back(IAC);
                    }
                    state_ = State::Sub;
                } else {
                    // SE ends it; any other command ends it too (the server left out the
                    // SE) and is then taken as the command it is.
                    sink.Event(sub_);
                    // The state is reset before command runs, since command may move it on: after
                    // an unfinished subnegotiation, IAC WILL must leave the reader waiting for an
                    // option byte.
                    state_ = State::Data;
                    if (byte != SE) {
                        command(byte);
                    }
                }
                break;
            case State::Data:
            case State::Sub:
                break;  // read as runs above
        }
    }
}

std::vector<TelnetEvent> TelnetReader::Feed(std::span<const std::uint8_t> bytes) {
    struct Collect : Sink {
        std::vector<TelnetEvent> events;
        void Data(std::span<const std::uint8_t> data) override {
            for (const std::uint8_t byte : data) {
                events.push_back({TelnetEvent::Kind::Data, byte, 0, {}});
            }
        }
        void Event(const TelnetEvent& event) override { events.push_back(event); }
    } collect;
    Feed(bytes, collect);
    // events is a member of a local object, so a plain return would copy it.
    return std::move(collect.events);
}

Bytes Rfc2217Client::Start() {
    Bytes bytes;
    for (const std::uint8_t option : {OPTION_BINARY, OPTION_SUPPRESS_GO_AHEAD}) {
        // Marking the option as asked makes Negotiate take the server's agreement as an answer and
        // send nothing back. Unmarked, a DO would be met with a second WILL.
        local_[option].asked = true;
        remote_[option].asked = true;
        Append(bytes, Negotiation(WILL, option));
        Append(bytes, Negotiation(DO, option));
    }
    local_[OPTION_COM_PORT].asked = true;
    Append(bytes, Negotiation(WILL, OPTION_COM_PORT));
    return bytes;
}

Bytes Rfc2217Client::Receive(std::span<const std::uint8_t> bytes) {
    Bytes replies;
    Receive(bytes, replies);
    return replies;
}

// The reader is a member, so a command split between two calls is still answered once its last
// byte arrives. Replies are appended in the order the requests were read.
void Rfc2217Client::Receive(std::span<const std::uint8_t> bytes, Bytes& replies) {
    struct Answer : TelnetReader::Sink {
        Rfc2217Client& client;
        Bytes& replies;
        Answer(Rfc2217Client& c, Bytes& r) : client(c), replies(r) {}
        void Data(std::span<const std::uint8_t> data) override { client.dataBytes_ += data.size(); }
        void Event(const TelnetEvent& event) override {
            switch (event.kind) {
                case TelnetEvent::Kind::Negotiation:
                    client.Negotiate(event.code, event.option, replies);
                    break;
                case TelnetEvent::Kind::Subnegotiation:
                    if (event.option == OPTION_COM_PORT) {
                        client.TakeAnswer(event);
                    }
                    break;
                case TelnetEvent::Kind::Data:
                case TelnetEvent::Kind::Command:
                    break;  // NOP, go-ahead, break from the far side: nothing to do
            }
        }
    } answer(*this, replies);
    reader_.Feed(bytes, answer);
}

// Each side's option is switched only by a request that changes it, and a request we
// made is answered, never answered back, so two sides cannot loop (RFC 854's rules).
void Rfc2217Client::Negotiate(std::uint8_t verb, std::uint8_t option, Bytes& replies) {
    const bool asksUs = verb == DO || verb == DONT;
    OptionState& state = asksUs ? local_[option] : remote_[option];
    const bool supported = asksUs ? PerformedByUs(option) : PerformedByServer(option);
    const bool wantsOn = verb == DO || verb == WILL;
    const std::uint8_t agree = asksUs ? WILL : DO;
    const std::uint8_t refuse = asksUs ? WONT : DONT;

    const auto reply = [&](std::uint8_t answer) {
        replies.insert(replies.end(), {IAC, answer, option});
    };
    const bool wasAsked = state.asked;
    state.asked = false;
    if (wantsOn) {
        if (!supported) {
            reply(refuse);
            return;
        }
        if (asksUs && option == OPTION_COM_PORT) {
            comPort_ = ComPort::Accepted;
        }
        if (!state.enabled) {
            state.enabled = true;
            if (!wasAsked) {
                reply(agree);
            }
        }
        return;
    }
    // Recorded outside the enabled test below, because a server that declines the opening request
    // sends DONT while the option is still off. A later DO or DONT overrides the earlier verdict.
    if (asksUs && option == OPTION_COM_PORT) {
        comPort_ = ComPort::Refused;
    }
    if (state.enabled) {
        state.enabled = false;
        reply(refuse);
    }
}

void Rfc2217Client::TakeAnswer(const TelnetEvent& event) {
    if (event.payload.empty() || event.payload[0] <= COM_SERVER_OFFSET) {
        return;  // a client's command or the server's signature: not an answer
    }
    const std::uint8_t command = event.payload[0] - COM_SERVER_OFFSET;
    Bytes value(event.payload.begin() + 1, event.payload.end());
    const auto same = [command](const ComPortAnswer& a) { return a.command == command; };
    // A newer answer replaces the older one for the same command, so at most one per command is
    // held. Code 101 is stored as command 1, the form in which asked_ holds it.
    answers_.erase(std::remove_if(answers_.begin(), answers_.end(), same), answers_.end());
    answers_.push_back({command, std::move(value)});
}

Bytes Rfc2217Client::SetLine(std::uint32_t baudRate, bool modemLinesOff) {
    asked_ = {
        {COM_SET_BAUDRATE,
         {static_cast<std::uint8_t>(baudRate >> 24), static_cast<std::uint8_t>(baudRate >> 16),
          static_cast<std::uint8_t>(baudRate >> 8), static_cast<std::uint8_t>(baudRate)}},
        {COM_SET_DATASIZE, {8}},
        {COM_SET_PARITY, {COM_PARITY_NONE}},
        {COM_SET_STOPSIZE, {COM_STOPSIZE_1}},
    };
    // Answers to an earlier SetLine must not count for the new settings, or LineAnswered could be
    // true before the server has replied.
    answers_.clear();
    Bytes bytes;
    for (const ComPortAnswer& setting : asked_) {
        Append(bytes, ComPortCommand(setting.command, setting.value));
    }
    // Each control value travels in its own command. None is entered in asked_, so LineAnswered
    // does not wait for them.
    std::vector<std::uint8_t> controls{COM_CONTROL_NO_FLOW_CONTROL};
    if (modemLinesOff) {
        controls.push_back(COM_CONTROL_DTR_OFF);
        controls.push_back(COM_CONTROL_RTS_OFF);
    }
    for (const std::uint8_t control : controls) {
        const std::uint8_t value[] = {control};
        Append(bytes, ComPortCommand(COM_SET_CONTROL, value));
    }
    return bytes;
}

// Checks only that an answer exists, not that it agrees; LineMismatch does that. Before SetLine
// has run, asked_ is empty and the result is true.
bool Rfc2217Client::LineAnswered() const {
    return std::all_of(asked_.begin(), asked_.end(), [this](const ComPortAnswer& setting) {
        return std::any_of(answers_.begin(), answers_.end(),
                           [&](const ComPortAnswer& a) { return a.command == setting.command; });
    });
}

// Reports the first difference in the order asked. Settings without an answer are skipped, so an
// empty result means agreement only once LineAnswered is true.
std::string Rfc2217Client::LineMismatch() const {
    for (const ComPortAnswer& setting : asked_) {
        for (const ComPortAnswer& answer : answers_) {
            if (answer.command != setting.command || answer.value == setting.value) {
                continue;
            }
            // Length is checked first because the numbers alone can look equal: a two-byte {2, 88}
            // also reads as 600, and the message would say 600 baud instead of 600 baud.
            if (answer.value.size() != setting.value.size()) {
                return "the server answered with " + std::to_string(answer.value.size()) +
                       " bytes where " + std::to_string(setting.value.size()) + " were due for " +
                       Describe(setting.command, setting.value);
            }
            return "the server set " + Describe(answer.command, answer.value) + " instead of " +
                   Describe(setting.command, setting.value);
        }
    }
    return {};
}

}  // namespace screensetup::telnet
