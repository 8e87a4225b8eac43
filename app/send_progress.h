// The window a long send shows: how many bytes of the frame have gone out.
#pragma once

#include <QDialog>

#include <cstddef>

class QLabel;
class QProgressBar;

namespace screensetup {

class SendProgress : public QDialog {
    Q_OBJECT

  public:
    explicit SendProgress(QWidget* parent);

    // Called after every piece of the frame.
    void ShowProgress(std::size_t written, std::size_t total);
    // Shows the window; a send still running after a while calls it.
    void Appear();

  protected:
    // The send runs to its end; the window cannot cut it short.
    void reject() override {}

  private:
    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
};

}  // namespace screensetup
