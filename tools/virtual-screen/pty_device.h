// The pseudo-terminal the virtual screen listens on. It keeps the master side and one
// descriptor of the slave side open for its whole life, so senders may open and close the
// slave device as often as they like without the master seeing a hang-up in between.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace screensetup::virtual_screen {

class PtyDevice {
  public:
    PtyDevice() = default;
    ~PtyDevice();
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    // Opens a fresh pseudo-terminal in raw mode; false with the reason in error.
    bool Open(std::string& error);

    int masterFd() const { return master_; }
    // The slave side as the virtual screen holds it: its line settings are the senders'.
    int slaveFd() const { return slave_; }
    const std::string& slavePath() const { return slavePath_; }

    // Reads what senders wrote, without waiting: the count read, 0 when nothing is
    // waiting, -1 on an error of the device.
    long Read(std::uint8_t* buffer, std::size_t size);

  private:
    void Close();

    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

}  // namespace screensetup::virtual_screen
