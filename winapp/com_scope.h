// COM on the panel's thread for the file dialogs and Windows' picture decoders.
#pragma once

#include <objbase.h>

namespace screensetup {

// COM as a single-threaded apartment for the scope's life; left as it was when the
// thread already has it.
class ApartmentScope {
  public:
    ApartmentScope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ApartmentScope() {
        if (initialised_) {
            CoUninitialize();
        }
    }
    ApartmentScope(const ApartmentScope&) = delete;
    ApartmentScope& operator=(const ApartmentScope&) = delete;

  private:
    bool initialised_;
};

}  // namespace screensetup
