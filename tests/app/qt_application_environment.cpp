#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One QApplication for every test, offscreen, with the user's settings in a
// folder of this process's own: ctest runs tests side by side.
class QtApplicationEnvironment final : public ::testing::Environment {
public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    configDir_ = std::make_unique<QTemporaryDir>();
    setenv("XDG_CONFIG_HOME", configDir_->path().toLocal8Bit().constData(), 1);
    app_ = std::make_unique<QApplication>(argc_, argv_);
    QApplication::setOrganizationName("Velmaro Software");
    QApplication::setApplicationName("RED Avuzidar");
  }

  void TearDown() override {
    app_.reset();
    configDir_.reset();
  }

private:
  int argc_ = 1;
  char name_[16] = "test_app";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QTemporaryDir> configDir_;
  std::unique_ptr<QApplication> app_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace
