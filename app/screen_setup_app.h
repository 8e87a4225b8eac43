// The application: reads the command line, then runs the panel until it is closed (or
// renders it to a file for --screenshot).
#pragma once

#include <QApplication>

namespace screensetup {

class CScreenSetupApp : public QApplication {
    Q_OBJECT

  public:
    CScreenSetupApp(int& argc, char** argv);

    // The process's exit code: 0 after the panel or a written screenshot, 1 when the
    // screenshot cannot be written or the demo's virtual screen cannot start, 2 for a
    // wrong command line.
    int InitInstance();
};

}  // namespace screensetup
