// How long the panel takes to close while the weight simulator streams to a real
// pseudo-terminal (goal: the process can exit within 300 ms). Prints the median and the
// worst of RUNS closes. Run: QT_QPA_PLATFORM=offscreen build/bench/panel_close_timing [RUNS]
#include <pty.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/screen_setup_dlg.h"
#include "app/selector.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::vector<double> closes;
    for (int run = 0; run < runs; ++run) {
        int master = -1;
        int slave = -1;
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
            std::perror("openpty");
            return 1;
        }
        std::thread drain([master] {
            char buffer[512];
            while (read(master, buffer, sizeof buffer) > 0) {
            }
        });
        {
            screensetup::CScreenSetupDlg panel;
            panel.findChild<screensetup::Selector*>("1001")->setEditText(name);
            panel.show();
            panel.findChild<QPushButton*>("1022")->click();
            // Let it stream a few frames, landing the close anywhere within a frame's pause.
            QTest::qWait(250 + 37 * run % 100);
            const auto start = std::chrono::steady_clock::now();
            panel.close();
            closes.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        close(slave);
        close(master);
        drain.join();
    }
    std::sort(closes.begin(), closes.end());
    std::printf("%-40s %9.1f ms %10s\n", "panel close while streaming, median",
                closes[closes.size() / 2], "<= 300 ms");
    std::printf("%-40s %9.1f ms %10s\n", "panel close while streaming, worst", closes.back(),
                "<= 300 ms");
    return 0;
}
