// A pseudo-terminal for tests: the test holds the master side and reads what the code
// under test writes to the slave device, which it opens by its path.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace screensetup::testing {

class Pty {
  public:
    // The test keeps a slave descriptor of its own, so the master does not see a hang-up
    // between the code's opens; the code under test opens the device by its path.
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool ok() const { return master_ >= 0 && !path_.empty(); }
    const std::string& path() const { return path_; }

    // Reads until count bytes have come or nothing more comes for quiet.
    std::vector<std::uint8_t> Read(std::size_t count,
                                   std::chrono::milliseconds quiet = std::chrono::seconds(2));
    // Waits up to timeout until bytes are there to read, reading none of them.
    bool WaitForData(std::chrono::milliseconds timeout);
    void CloseMaster();
    // Writes to the device until the master side holds all it takes, as a far side that
    // stopped reading leaves it: what the code under test writes next waits. Returns how
    // many bytes that took.
    std::size_t FillUntilFull();

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

}  // namespace screensetup::testing
