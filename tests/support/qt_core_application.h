// A QCoreApplication for the whole test program, as the front ends have one: QSerialPort
// is at home with an application object. Include it in one file of a test program.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

namespace screensetup::testing {

class QtCoreApplication : public ::testing::Environment {
  public:
    void SetUp() override { app_ = std::make_unique<QCoreApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    char name_[16] = "tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> app_;
};

inline const auto* const kQtCoreApplication =
    ::testing::AddGlobalTestEnvironment(new QtCoreApplication);

}  // namespace screensetup::testing
