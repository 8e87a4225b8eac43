// A port that cannot be opened: the stand-alone Windows panel build has no Win32 serial
// port yet, and every send ends with the model's "not sent" outcome naming the reason.
#include <memory>
#include <string>

#include "winapp/windows_port.h"

namespace screensetup {
namespace {

class PendingPort final : public SerialPort {
  public:
    PortError Open(const std::string& name) override {
        return MakePortError(PortErrorKind::Other, name, "not available in this build");
    }
    PortError Configure(const LineSettings&) override { return {}; }
    PortError Write(std::span<const std::uint8_t>) override { return {}; }
    void Close() override {}
    bool IsOpen() const override { return false; }
};

}  // namespace

PortFactory MakeWindowsPortFactory() {
    return [] { return std::make_unique<PendingPort>(); };
}

}  // namespace screensetup
