// The panel with a screen on the network typed into its port selector: the Set button
// reaches the server, and a name that names nothing or a server that is not there shows
// in the status line while the panel carries on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>

#include <thread>

#include "app/control_ids.h"
#include "app/screen_setup_dlg.h"
#include "app/selector.h"
#include "link/hex.h"
#include "tests/network/network_fixture.h"
#include "tests/support/qt_application.h"

namespace screensetup::testing {
namespace {

using namespace std::chrono_literals;

const auto* const kApp = ::testing::AddGlobalTestEnvironment(new QtApplication<QApplication>);

TEST(PanelOnTheNetwork, SendsToATypedNetworkPortAndSaysWhatIsWrongWithOthers) {
    TcpTestServer server;
    const std::string reachable = "tcp://127.0.0.1:" + std::to_string(server.port());
    const std::string refused = "tcp://127.0.0.1:" + std::to_string(FreeLocalPort());
    const struct {
        std::string typed;
        std::string status;
    } cases[] = {
        {reachable, "link settings sent (9 bytes) to " + reachable},
        {"tcp://scale", "link settings not sent: not a port name: tcp://scale (no port number)"},
        {"rfc2217://scale:0",
         "link settings not sent: not a port name: rfc2217://scale:0 (port 0 cannot be connected "
         "to)"},
        {"serial://scale:4001",
         "link settings not sent: not a port name: serial://scale:4001 (unknown scheme \"serial\": "
         "use tcp:// or "
         "rfc2217://)"},
        {refused, "link settings not sent: " + refused + ": connection refused"},
    };
    CScreenSetupDlg panel;
    for (const auto& c : cases) {
        panel.findChild<Selector*>(ControlName(IDC_PORT))
            ->setEditText(QString::fromStdString(c.typed));
        panel.findChild<QPushButton*>(ControlName(IDC_SET_LINK_SETTINGS))->click();
        // The click starts the send; the status tells once it has ended.
        for (int waited = 0; panel.Sending() && waited < 60000; waited += 5) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_FALSE(panel.Sending());
        EXPECT_EQ(panel.StatusText().toStdString(), c.status);
    }
    EXPECT_EQ(FormatHex(server.Received(9, 5s)), "FF FF FF 87 00 09 00 00 8D");
}

}  // namespace
}  // namespace screensetup::testing
