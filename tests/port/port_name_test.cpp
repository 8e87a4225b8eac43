/*
 * Checks how COM names map to the platform's device names and how port errors read to the
 * operator. The preprocessor picks one of the two MapPortName tests, as the expected devices
 * differ between Windows and other systems; the error messages are checked on both.
 */
#include <gtest/gtest.h>

#include <string>

#include "port/serial_port.h"

namespace screensetup {
namespace {

#if !defined(_WIN32)
TEST(MapPortName, ComNamesBecomeLinuxSerialDevicesAndAnythingElseStaysAsTyped) {
    // COM ports count from 1 and ttyS devices from 0, so COM12 becomes ttyS11. A name must match
    // as a whole, in any case, with no spaces, sign, leading zero or trailing text.
    const struct {
        std::string typed;
        std::string device;
    } cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"com12", "/dev/ttyS11"},
        {"Com30", "/dev/ttyS29"},
        {"COM31", "/dev/ttyS30"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/pts/3", "/dev/pts/3"},
        {"COM0", "COM0"},  // there is no port 0
        {"COM", "COM"},
        {"COM01", "COM01"},
        {"COM1 ", "COM1 "},
        {" COM1", " COM1"},
        {"COM-1", "COM-1"},
        {"COM1x", "COM1x"},
        {"COMX", "COMX"},
        {"COM99999999999999999999", "COM99999999999999999999"},  // no wrap-around
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MapPortName(c.typed), c.device) << '"' << c.typed << '"';
    }
}
#else
TEST(MapPortName, ComNamesBecomeWindowsDeviceNamesForEveryNumberAndAnythingElseStaysAsTyped) {
    // Unlike on Linux the number is kept: com12 becomes \\.\COM12, in capitals. A name that
    // already has the prefix does not get a second one.
    const struct {
        std::string typed;
        std::string device;
    } cases[] = {
        {"COM1", "\\\\.\\COM1"},
        {"com12", "\\\\.\\COM12"},
        {"COM31", "\\\\.\\COM31"},  // beyond COM9 only the device namespace reaches
        {"COM256", "\\\\.\\COM256"},
        {"\\\\.\\COM3", "\\\\.\\COM3"},
        {"COM0", "COM0"},
        {"COM01", "COM01"},
        {"COM1 ", "COM1 "},
        {"COM1x", "COM1x"},
        {"COM99999999999999999999", "COM99999999999999999999"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MapPortName(c.typed), c.device) << '"' << c.typed << '"';
    }
}
#endif

TEST(MakePortError, TellsTheOperatorWhatIsWrongWithTheDeviceAsTyped) {
    EXPECT_EQ(MakePortError(PortErrorKind::Busy, "/dev/ttyUSB0").message, "/dev/ttyUSB0 is busy");
    EXPECT_EQ(MakePortError(PortErrorKind::NotFound, "COM30").message, "COM30: no such device");
    EXPECT_EQ(MakePortError(PortErrorKind::DeviceLost, "/dev/ttyUSB0").message,
              "/dev/ttyUSB0: the device was disconnected");
    const PortError denied = MakePortError(PortErrorKind::PermissionDenied, "/dev/ttyS0");
    EXPECT_EQ(denied.kind, PortErrorKind::PermissionDenied);
    // Only this part of the message is fixed, so more text may follow it.
    EXPECT_NE(denied.message.find("/dev/ttyS0: permission denied: add your user to the group "
                                  "that owns the device"),
              std::string::npos)
        << denied.message;
    // A detail text takes the place of the standard wording after the name.
    EXPECT_EQ(MakePortError(PortErrorKind::WriteFailed, "/dev/pts/4", "write timed out").message,
              "/dev/pts/4: write timed out");
    // A PortError converts to true only when there is an error, so None must give false.
    EXPECT_FALSE(MakePortError(PortErrorKind::None, "COM1"));
}

}  // namespace
}  // namespace screensetup
