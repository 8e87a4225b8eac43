/*
 * Checks the telnet side of a networked serial port at three levels: escaping outgoing bytes,
 * splitting the incoming stream into events, and the client that negotiates options and sets the
 * line. The client does no input or output itself: its methods return the bytes to send, and
 * Receive takes what the server sent. The tests therefore feed it literal byte sequences and
 * compare the replies and the state it reports.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "port/telnet_codec.h"

namespace screensetup::telnet {
namespace {

using Client = Rfc2217Client;

// FF is also telnet's IAC, the byte that introduces a command, so a lone FF in the data would be
// taken for one. The three in the header grow the frame from 9 to 12 bytes.
TEST(EscapeData, DoublesTheFrameHeadersThreeFFsAndEveryOtherFF) {
    // The start of a link-settings frame: FF FF FF 87 00 09 02 00 8F.
    const Bytes frame{0xFF, 0xFF, 0xFF, 0x87, 0x00, 0x09, 0x02, 0x00, 0x8F};
    EXPECT_EQ(EscapeData(frame),
              (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x87, 0x00, 0x09, 0x02, 0x00, 0x8F}));
    // Unescaped, FF FE would read as IAC DONT and take the following byte as its option.
    EXPECT_EQ(EscapeData(Bytes{0x01, 0xFF, 0xFE, 0xFF}),
              (Bytes{0x01, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF}));
    EXPECT_EQ(EscapeData(Bytes{}), Bytes{});
}

TEST(ComPortCommand, WrapsTheValueInASubnegotiationWithItsFFsDoubled) {
    const std::uint8_t baud9600[] = {0x00, 0x00, 0x25, 0x80};
    EXPECT_EQ(ComPortCommand(COM_SET_BAUDRATE, baud9600),
              (Bytes{IAC, SB, 44, 1, 0x00, 0x00, 0x25, 0x80, IAC, SE}));
    // The FF inside the value is doubled, while the IAC before SE stays single; otherwise the
    // subnegotiation would not end there.
    const std::uint8_t withFF[] = {0x00, 0x00, 0x00, 0xFF};  // 255 baud
    EXPECT_EQ(ComPortCommand(COM_SET_BAUDRATE, withFF),
              (Bytes{IAC, SB, 44, 1, 0x00, 0x00, 0x00, 0xFF, 0xFF, IAC, SE}));
}

TEST(TelnetReader, SplitsDataNegotiationsSubnegotiationsAndCommandsWhereverTheReadsCut) {
    const Bytes stream{'a',  IAC,  IAC,  IAC, DO,  44,  IAC, SB,  44,  101, 0x00,
                       0x00, 0x02, 0x58, IAC, IAC, IAC, SE,  IAC, 241, 'b'};
    const std::vector<TelnetEvent> expected{
        {TelnetEvent::Kind::Data, 'a', 0, {}},
        {TelnetEvent::Kind::Data, 0xFF, 0, {}},
        {TelnetEvent::Kind::Negotiation, DO, 44, {}},
        {TelnetEvent::Kind::Subnegotiation, SB, 44, {101, 0x00, 0x00, 0x02, 0x58, 0xFF}},
        {TelnetEvent::Kind::Command, 241, 0, {}},
        {TelnetEvent::Kind::Data, 'b', 0, {}},
    };
    // Tries all 22 ways to split the 21 bytes in two, including an empty first or second part.
    // Some cuts fall between an IAC and the byte it governs or inside the subnegotiation, so the
    // reader has to carry its state from one Feed to the next.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        TelnetReader reader;
        std::vector<TelnetEvent> events = reader.Feed(std::span(stream).first(cut));
        const std::vector<TelnetEvent> rest = reader.Feed(std::span(stream).subspan(cut));
        events.insert(events.end(), rest.begin(), rest.end());
        EXPECT_EQ(events, expected) << "cut after " << cut << " bytes";
    }
}

TEST(TelnetReader, EndsASubnegotiationThatLacksItsSEAndBoundsItsLength) {
    TelnetReader reader;
    // IAC SB 44 ... IAC WILL 1: the WILL ends the subnegotiation and counts as itself.
    auto events = reader.Feed(Bytes{IAC, SB, 44, 107, 0x30, IAC, WILL, 1});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].payload, (Bytes{107, 0x30}));
    EXPECT_EQ(events[1], (TelnetEvent{TelnetEvent::Kind::Negotiation, WILL, 1, {}}));

    // The same reader goes on after the broken subnegotiation. The 10,000 payload bytes are cut at
    // the limit, but the event still arrives at IAC SE.
    Bytes endless{IAC, SB, 44};
    endless.insert(endless.end(), 10'000, 0x41);
    endless.insert(endless.end(), {IAC, SE});
    events = reader.Feed(endless);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].payload.size(), TelnetReader::kMaxSubnegotiation);
}

// Binary and suppress-go-ahead are asked for in both directions, option 44 just as something the
// client performs. Its state stays Pending until the server answers.
TEST(Rfc2217Client, StartsByAskingForBinarySuppressGoAheadAndTheComPortOption) {
    Client client;
    EXPECT_EQ(client.Start(),
              (Bytes{IAC, WILL, 0, IAC, DO, 0, IAC, WILL, 3, IAC, DO, 3, IAC, WILL, 44}));
    EXPECT_EQ(client.comPort(), Client::ComPort::Pending);
}

TEST(Rfc2217Client, AnswersTheServersRequestsOnceAndNeverAnswersAnAnswer) {
    // A reply is due when a request changes an option's state or has to be refused; answering mere
    // confirmations could keep both sides replying forever. In the last row the first WONT 0 gets
    // DONT 0 and the second gets nothing. WILL 44 is refused and leaves the state Pending, since
    // DO or DONT 44 is what decides it.
    const struct {
        const char* what;
        Bytes server;
        Bytes replies;
        Client::ComPort comPort;
    } cases[] = {
        {"acknowledgements need no reply",
         {IAC, DO, 0, IAC, WILL, 0, IAC, DO, 3, IAC, WILL, 3, IAC, DO, 44},
         {},
         Client::ComPort::Accepted},
        {"a repeated request changes nothing",
         {IAC, DO, 44, IAC, DO, 44},
         {},
         Client::ComPort::Accepted},
        {"options we do not perform are refused",
         {IAC, DO, 1, IAC, WILL, 1, IAC, DO, 24, IAC, WILL, 44},
         {IAC, WONT, 1, IAC, DONT, 1, IAC, WONT, 24, IAC, DONT, 44},
         Client::ComPort::Pending},
        {"a refused COM-PORT-OPTION", {IAC, DONT, 44}, {}, Client::ComPort::Refused},
        {"switching an agreed option off is confirmed",
         {IAC, WILL, 0, IAC, WONT, 0, IAC, WONT, 0},
         {IAC, DONT, 0},
         Client::ComPort::Pending},
    };
    for (const auto& c : cases) {
        Client client;
        client.Start();
        EXPECT_EQ(client.Receive(c.server), c.replies) << c.what;
        EXPECT_EQ(client.comPort(), c.comPort) << c.what;
    }
}

// Without a Start of its own the client has offered nothing yet, so DO 44 is a request that needs
// a WILL, and agreeing makes the option Accepted at once.
TEST(Rfc2217Client, AgreesToTheServersOwnOfferWhenItAsksFirst) {
    Client client;  // the server spoke before our Start went out
    EXPECT_EQ(client.Receive(Bytes{IAC, DO, 44, IAC, WILL, 0}), (Bytes{IAC, WILL, 44, IAC, DO, 0}));
    EXPECT_EQ(client.comPort(), Client::ComPort::Accepted);
}

TEST(Rfc2217Client, SetsBaudDataSizeParityStopSizeAndFlowControlAndDtrRtsOnlyWhenAsked) {
    Client client;
    const Bytes common{IAC, SB, 44, 1, 0x00, 0x00, 0x02, 0x58, IAC, SE,  // 600 baud
                       IAC, SB, 44, 2, 8,    IAC,  SE,                   // 8 data bits
                       IAC, SB, 44, 3, 1,    IAC,  SE,                   // no parity
                       IAC, SB, 44, 4, 1,    IAC,  SE,                   // one stop bit
                       IAC, SB, 44, 5, 1,    IAC,  SE};                  // no flow control
    EXPECT_EQ(client.SetLine(600, false), common);
    // The control commands for the modem lines come after the five common ones and leave those
    // unchanged.
    Bytes linesOff = common;
    linesOff.insert(linesOff.end(), {IAC, SB, 44, 5, 9, IAC, SE,     // DTR off
                                     IAC, SB, 44, 5, 12, IAC, SE});  // RTS off
    EXPECT_EQ(client.SetLine(600, true), linesOff);
}

// The server's answers to SET-BAUDRATE (101), SET-DATASIZE (102), SET-PARITY (103) and
// SET-STOPSIZE (104), each with its value.
Bytes Answers(Bytes baud, std::uint8_t dataSize, std::uint8_t parity, std::uint8_t stopSize) {
    // The baud bytes go in as given, with no FF doubled, so callers must pass values without FF.
    // Their number is free, which allows an answer of the wrong length.
    Bytes bytes;
    bytes.reserve(64);
    bytes.insert(bytes.end(), {IAC, SB, 44, 101});
    bytes.insert(bytes.end(), baud.begin(), baud.end());
    bytes.insert(bytes.end(), {IAC, SE,     IAC, SB, 44,  102, dataSize, IAC, SE,       IAC, SB, 44,
                               103, parity, IAC, SE, IAC, SB,  44,       104, stopSize, IAC, SE});
    return bytes;
}

// The answer to the baud rate alone is not enough; data size, parity and stop size are needed too.
// An empty mismatch text means that the four agree with what SetLine asked for.
TEST(Rfc2217Client, TakesTheLineAsSetOnceTheFourSettingsAreAnsweredAlike) {
    Client client;
    client.SetLine(600, true);
    EXPECT_FALSE(client.LineAnswered());
    // Part of the answers; no word on the control settings, which is not an error.
    client.Receive(Bytes{IAC, SB, 44, 101, 0x00, 0x00, 0x02, 0x58, IAC, SE});
    EXPECT_FALSE(client.LineAnswered());
    client.Receive(Answers({0x00, 0x00, 0x02, 0x58}, 8, 1, 1));
    EXPECT_TRUE(client.LineAnswered());
    EXPECT_EQ(client.LineMismatch(), "");
}

// A deviating answer still counts as an answer, so LineAnswered says nothing about agreement and
// LineMismatch has to be read as well. The last row holds 02 58, which is 600, but in two bytes
// instead of four, and is reported by its length.
TEST(Rfc2217Client, NamesTheSettingTheServerSetOtherwise) {
    const struct {
        Bytes answers;
        const char* mismatch;
    } cases[] = {
        {Answers({0x00, 0x00, 0x25, 0x80}, 8, 1, 1),
         "the server set 9600 baud instead of 600 baud"},
        {Answers({0x00, 0x00, 0x02, 0x58}, 7, 1, 1),
         "the server set 7 data bits instead of 8 data bits"},
        {Answers({0x00, 0x00, 0x02, 0x58}, 8, 3, 1),
         "the server set even parity instead of no parity"},
        {Answers({0x00, 0x00, 0x02, 0x58}, 8, 1, 9),
         "the server set stop size code 9 instead of one stop bit"},
        {Answers({0x02, 0x58}, 8, 1, 1),
         "the server answered with 2 bytes where 4 were due for 600 baud"},
    };
    for (const auto& c : cases) {
        Client client;
        client.SetLine(600, false);
        client.Receive(c.answers);
        EXPECT_TRUE(client.LineAnswered());
        EXPECT_EQ(client.LineMismatch(), c.mismatch);
    }
}

TEST(Rfc2217Client, CountsTheServersDataAndIgnoresItsNotifications) {
    Client client;
    client.SetLine(600, false);
    // NOTIFY-MODEMSTATE (107), a signature (100) and three data bytes, one of them FF.
    EXPECT_EQ(client.Receive(Bytes{IAC, SB, 44, 107, 0x30, IAC, SE, IAC, SB, 44, 100, 'x', IAC, SE,
                                   'o', IAC, IAC, 'k'}),
              Bytes{});
    // The doubled FF counts as one data byte, and the two subnegotiations count as none.
    EXPECT_EQ(client.dataBytesReceived(), 3u);
    EXPECT_FALSE(client.LineAnswered());
}

}  // namespace
}  // namespace screensetup::telnet
