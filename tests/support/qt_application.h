// One Qt application object for a whole test program, as the front ends have one:
// QSerialPort is at home with it, and widgets need it. Windows go to the offscreen
// platform unless the environment chose another. Register it once per program:
//   const auto* const kApp = ::testing::AddGlobalTestEnvironment(
//       new testing::QtApplication<QCoreApplication>);
#pragma once

#include <gtest/gtest.h>

#include <QtGlobal>

#include <memory>

namespace screensetup::testing {

template <class Application>
class QtApplication : public ::testing::Environment {
  public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        app_ = std::make_unique<Application>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    char name_[8] = "tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<Application> app_;
};

}  // namespace screensetup::testing
