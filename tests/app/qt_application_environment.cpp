#include <QApplication>
#include <QStandardPaths>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One QApplication for every test, offscreen, with its settings in Qt's
// test folder rather than the user's.
class QtApplicationEnvironment final : public ::testing::Environment {
public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QStandardPaths::setTestModeEnabled(true);
    app_ = std::make_unique<QApplication>(argc_, argv_);
    QApplication::setOrganizationName("Velmaro Software");
    QApplication::setApplicationName("RED Avuzidar");
  }

  void TearDown() override { app_.reset(); }

private:
  int argc_ = 1;
  char name_[16] = "test_app";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace
