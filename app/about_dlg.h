// The About box: the icon, the program's name and version, and a button that closes it.
#pragma once

#include <QDialog>

namespace screensetup {

class CAboutDlg : public QDialog {
    Q_OBJECT

  public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace screensetup
