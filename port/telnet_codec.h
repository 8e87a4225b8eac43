// The Telnet side of a network port: what goes on the wire to a Telnet server with the
// COM-PORT-OPTION (RFC 2217), and what its answers mean. Pure bytes in, bytes out; the
// socket belongs to the caller.
//
//   EscapeData            data bytes as Telnet carries them (every 0xFF doubled)
//   ComPortCommand        one IAC SB COM-PORT-OPTION ... IAC SE
//   TelnetReader          splits what a server sends into data and commands
//   Rfc2217Client         negotiation and the line settings, as a client holds them
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace screensetup::telnet {

using Bytes = std::vector<std::uint8_t>;

// Telnet commands (RFC 854).
inline constexpr std::uint8_t IAC = 255;
inline constexpr std::uint8_t DONT = 254;
inline constexpr std::uint8_t DO = 253;
inline constexpr std::uint8_t WONT = 252;
inline constexpr std::uint8_t WILL = 251;
inline constexpr std::uint8_t SB = 250;
inline constexpr std::uint8_t SE = 240;

// Options this client takes part in.
inline constexpr std::uint8_t OPTION_BINARY = 0;             // RFC 856: no CR/NUL handling
inline constexpr std::uint8_t OPTION_SUPPRESS_GO_AHEAD = 3;  // RFC 858
inline constexpr std::uint8_t OPTION_COM_PORT = 44;          // RFC 2217

// COM-PORT-OPTION commands from the client; the server answers with the code + 100.
inline constexpr std::uint8_t COM_SET_BAUDRATE = 1;
inline constexpr std::uint8_t COM_SET_DATASIZE = 2;
inline constexpr std::uint8_t COM_SET_PARITY = 3;
inline constexpr std::uint8_t COM_SET_STOPSIZE = 4;
inline constexpr std::uint8_t COM_SET_CONTROL = 5;
inline constexpr std::uint8_t COM_SERVER_OFFSET = 100;

inline constexpr std::uint8_t COM_PARITY_NONE = 1;
inline constexpr std::uint8_t COM_STOPSIZE_1 = 1;
inline constexpr std::uint8_t COM_CONTROL_NO_FLOW_CONTROL = 1;
inline constexpr std::uint8_t COM_CONTROL_DTR_OFF = 9;
inline constexpr std::uint8_t COM_CONTROL_RTS_OFF = 12;

// bytes with every 0xFF doubled, as Telnet carries data and subnegotiation values.
Bytes EscapeData(std::span<const std::uint8_t> bytes);

// IAC SB COM-PORT-OPTION command value... IAC SE, the value escaped.
Bytes ComPortCommand(std::uint8_t command, std::span<const std::uint8_t> value);

// One piece of what a server sent.
struct TelnetEvent {
    enum class Kind {
        Data,            // one data byte (IAC IAC is one 0xFF)
        Negotiation,     // IAC WILL/WONT/DO/DONT option
        Subnegotiation,  // IAC SB option payload... IAC SE
        Command,         // any other IAC command (NOP, GA, BRK ...)
    };
    Kind kind = Kind::Data;
    std::uint8_t code = 0;    // the data byte, WILL/WONT/DO/DONT, or the command
    std::uint8_t option = 0;  // for Negotiation and Subnegotiation
    Bytes payload;            // for Subnegotiation, unescaped, at most kMaxSubnegotiation

    bool operator==(const TelnetEvent&) const = default;
};

// Reads a server's stream in whatever pieces it arrives; a sequence cut between two
// reads is completed by the next.
class TelnetReader {
  public:
    // A subnegotiation longer than this is cut to it: no COM-PORT-OPTION answer is
    // longer, and a server must not make the client hold unbounded data.
    static constexpr std::size_t kMaxSubnegotiation = 64;

    // Takes what the reader finds as it goes: runs of data bytes as they lie in the input
    // (IAC IAC as a run of one 0xFF), every other event whole. Nothing is kept between
    // calls but a sequence cut short, so a stream of any length is read in bounded memory.
    class Sink {
      public:
        virtual void Data(std::span<const std::uint8_t> bytes) = 0;
        virtual void Event(const TelnetEvent& event) = 0;

      protected:
        ~Sink() = default;
    };
    void Feed(std::span<const std::uint8_t> bytes, Sink& sink);

    // The same as events, one Data event a byte: for tests and the fuzzer.
    std::vector<TelnetEvent> Feed(std::span<const std::uint8_t> bytes);

  private:
    enum class State { Data, Command, Option, Sub, SubOption, SubCommand };
    State state_ = State::Data;
    std::uint8_t verb_ = 0;
    TelnetEvent sub_;
};

// What the server made of one line setting.
struct ComPortAnswer {
    std::uint8_t command = 0;  // COM_SET_...
    Bytes value;
};

// The client's half of the negotiation: asks for binary transmission, no go-ahead and
// the COM-PORT-OPTION; answers the server's requests so neither side waits; and keeps the
// server's answers to the line settings.
class Rfc2217Client {
  public:
    enum class ComPort { Pending, Accepted, Refused };

    // The opening requests: WILL/DO BINARY, WILL/DO SUPPRESS-GO-AHEAD, WILL COM-PORT-OPTION.
    Bytes Start();

    // Takes what the server sent and returns the replies it needs (may be empty). Data
    // bytes are counted and dropped: a screen sends nothing the client needs.
    Bytes Receive(std::span<const std::uint8_t> bytes);
    // The same, the replies appended to replies.
    void Receive(std::span<const std::uint8_t> bytes, Bytes& replies);

    // The commands that set the remote line as a local one is set: baudRate, 8 data bits,
    // no parity, one stop bit, no flow control, and with modemLinesOff DTR and RTS off.
    Bytes SetLine(std::uint32_t baudRate, bool modemLinesOff);

    ComPort comPort() const { return comPort_; }
    // True once the server has answered the baud rate, data size, parity and stop size
    // asked for by SetLine. The control settings need no answer: a device without modem
    // lines has nothing to say about them.
    bool LineAnswered() const;
    // Why the server's answers differ from what was asked, e.g. "the server set 9600
    // baud instead of 600"; empty while they agree.
    std::string LineMismatch() const;
    std::size_t dataBytesReceived() const { return dataBytes_; }

  private:
    // Appends the reply a request needs, if any, to replies.
    void Negotiate(std::uint8_t verb, std::uint8_t option, Bytes& replies);
    void TakeAnswer(const TelnetEvent& event);

    struct OptionState {
        bool enabled = false;
        bool asked = false;  // we sent WILL (local side) or DO (remote side), no answer yet
    };
    std::array<OptionState, 256> local_{};   // options we perform (WILL/WONT)
    std::array<OptionState, 256> remote_{};  // options the server performs (DO/DONT)

    TelnetReader reader_;
    ComPort comPort_ = ComPort::Pending;
    std::vector<ComPortAnswer> asked_;
    std::vector<ComPortAnswer> answers_;
    std::size_t dataBytes_ = 0;
};

}  // namespace screensetup::telnet
