// The whole panel on a real serial device: a pseudo-terminal whose master side reads what
// the Set buttons send through QSerialPort, with the real pauses.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "app/screen_setup_dlg.h"
#include "app/selector.h"
#include "link/hex.h"
#include "tests/panel/panel_fixture.h"
#include "tests/support/pty.h"

namespace screensetup::testing {
namespace {

TEST(PanelOnAPseudoTerminal, SetButtonsReachTheDevice) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    CScreenSetupDlg panel;  // the real port and the real pauses
    panel.findChild<Selector*>(ControlName(IDC_PORT))
        ->setEditText(QString::fromStdString(pty.path()));
    panel.findChild<QLineEdit*>(ControlName(IDC_DATE))->setText("14-05-06");
    panel.findChild<QLineEdit*>(ControlName(IDC_TIME))->setText("12:30:45");

    panel.findChild<QPushButton*>(ControlName(IDC_SET_LINK_SETTINGS))->click();
    WaitForSend(panel);
    panel.findChild<QPushButton*>(ControlName(IDC_SET_CLOCK))->click();
    WaitForSend(panel);
    panel.findChild<QPushButton*>(ControlName(IDC_SET_PICTURE_MESSAGE))
        ->click();  // no picture: 7 bytes, then 500 ms
    WaitForSend(panel);

    EXPECT_EQ(FormatHex(pty.Read(9 + 13 + 7)),
              "FF FF FF 87 00 09 00 00 8D "
              "FF FF FF 88 00 0D 0E 05 06 0C 1E 2D 02 "
              "FF FF FF 82 00 07 86");
    EXPECT_EQ(panel.StatusText().toStdString(),
              "picture message sent without a picture: import one to send it (7 bytes to " +
                  pty.path() + ")");
}

}  // namespace
}  // namespace screensetup::testing
