/*
 * Tests how editor settings are read and written in the platform's native store, how form geometry
 * is kept in an INI file, and how saved window bounds are fitted onto the screen.
 * SettingsStoreTest works on the "Settings" group of the same store the editor reads, writing raw
 * text so the readers' handling of numbers, flags and malformed values can be checked. The IniFile
 * tests use a temporary directory, and FitIntoWorkAreaTest runs a table of rectangles against a
 * fixed 1000x700 area. FormPositionTest saves and loads a QWidget named "frmGifMain" under the
 * "frmGifMainPosition" section and compares results with the primary screen's available geometry.
 */
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "app_fixtures.h"
#include "form_position.h"
#include "program_folder.h"
#include "settings_store.h"

namespace avuz {
namespace {

// The store the editor uses, read and written here behind its back.
QSettings Store() { return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Velmaro Software", "RED Avuzidar"); }

class SettingsStoreTest : public ::testing::Test {
protected:
  // Removing the group both before and after each test means a failed test leaves nothing behind,
  // and no test depends on the order they run in.
  void SetUp() override { Store().remove("Settings"); }
  void TearDown() override { Store().remove("Settings"); }
  // Stores text rather than a number, so values such as "lots" or " 1" reach the reader exactly as
  // a hand edit would leave them.
  void Put(const QString& name, const QString& text) { Store().setValue("Settings/" + name, text); }
};

// Nothing stored gives the default 2. A stored "0" gives 0, so a stored zero wins over the
// default. "lots" and "" do not parse, so their defaults 256 and 0 come back.
TEST_F(SettingsStoreTest, NumbersFallBackToTheirDefaults) {
  EXPECT_EQ(ReadSettingNumber(kPaletteTypeValue, 2), 2);
  Put(kPaletteTypeValue, "0");
  EXPECT_EQ(ReadSettingNumber(kPaletteTypeValue, 2), 0);
  Put(kMaxColorCountValue, "64");
  EXPECT_EQ(ReadSettingNumber(kMaxColorCountValue, 256), 64);
  Put(kMaxColorCountValue, "lots");
  EXPECT_EQ(ReadSettingNumber(kMaxColorCountValue, 256), 256);
  Put(kDitherMethodValue, "");
  EXPECT_EQ(ReadSettingNumber(kDitherMethodValue, 0), 0);
}

// Once a value is stored the default no longer applies. Every text other than exactly "1",
// including " 1" with a leading space and "11", reads false even when the default is true.
TEST_F(SettingsStoreTest, FlagsAreTrueOnlyForOne) {
  EXPECT_FALSE(ReadSettingFlag(kClipDefaultValue, false));
  EXPECT_TRUE(ReadSettingFlag(kClipDefaultValue, true));
  for (const char* text : {"0", "", "yes", "true", "11", " 1"}) {
    Put(kClipFrameValue, text);
    EXPECT_FALSE(ReadSettingFlag(kClipFrameValue, true)) << text;
  }
  Put(kClipFrameValue, "1");
  EXPECT_TRUE(ReadSettingFlag(kClipFrameValue, false));
}

// The flag is stored as the string "1" or "0", and the same flag reader reads the "1" back as
// true.
TEST_F(SettingsStoreTest, FlagsAreWrittenAsStrings) {
  WriteSettingFlag(kPaletteDefaultsValue, true);
  EXPECT_EQ(Store().value(QString("Settings/") + kPaletteDefaultsValue).toString(), "1");
  EXPECT_TRUE(ReadSettingFlag(kPaletteDefaultsValue, false));
  WriteSettingFlag(kPaletteDefaultsValue, false);
  EXPECT_EQ(Store().value(QString("Settings/") + kPaletteDefaultsValue).toString(), "0");
}

// A missing file, a missing key and a missing section all give the caller's default. Negative
// values such as -30 round-trip unchanged.
TEST(IniFile, IntegersRoundTripAndMissingOnesDefault) {
  QTemporaryDir dir;
  const QString file = dir.filePath("forminfo.ini");
  EXPECT_EQ(ReadIniInteger(file, "frmGifMainPosition", "Left", -1), -1);
  EXPECT_TRUE(WriteIniInteger(file, "frmGifMainPosition", "Left", 120));
  EXPECT_TRUE(WriteIniInteger(file, "frmGifMainPosition", "Top", -30));
  EXPECT_EQ(ReadIniInteger(file, "frmGifMainPosition", "Left", -1), 120);
  EXPECT_EQ(ReadIniInteger(file, "frmGifMainPosition", "Top", -1), -30);
  EXPECT_EQ(ReadIniInteger(file, "OtherPosition", "Left", 7), 7);

  // A folder that cannot exist: the write fails quietly.
  QFile plain(dir.filePath("plain"));
  // A plain file named "plain" makes "plain/forminfo.ini" a path beneath a file, so the write
  // cannot succeed and WriteIniInteger must report false.
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  EXPECT_FALSE(WriteIniInteger(dir.filePath("plain/forminfo.ini"), "frmGifMainPosition", "Left", 1));
}

// ProgramFolder ends in a slash, so appending the file name directly gives the geometry file's
// path.
TEST(IniFile, TheGeometryFileLivesBesideAWritableProgram) {
  EXPECT_EQ(FormInfoFile(), ProgramFolder() + "forminfo.ini");
  EXPECT_TRUE(ProgramFolder().endsWith('/'));
}

struct FitCase {
  const char* name;
  QRect bounds;
  QRect fitted;
};

class FitIntoWorkAreaTest : public ::testing::TestWithParam<FitCase> {};

// Each rectangle is moved into the area and its size is kept. PastTheRightEdge: 800+500=1300
// overshoots 1000 by 300, so x becomes 500. PastTheBottom: 500+400=900 overshoots 700, so y
// becomes 300. A rectangle larger than the area is only pinned to the origin.
TEST_P(FitIntoWorkAreaTest, MovesWithoutResizing) {
  const QRect area(0, 0, 1000, 700);
  EXPECT_EQ(FitIntoWorkArea(area, GetParam().bounds), GetParam().fitted);
}

// The lambda turns each case's name into the test's suffix, so a failure names the rectangle.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, FitIntoWorkAreaTest,
    ::testing::Values(FitCase{"Inside", {100, 100, 500, 400}, {100, 100, 500, 400}},
                      FitCase{"PastTheRightEdge", {800, 100, 500, 400}, {500, 100, 500, 400}},
                      FitCase{"PastTheBottom", {100, 500, 500, 400}, {100, 300, 500, 400}},
                      FitCase{"LeftOfTheArea", {-50, -20, 500, 400}, {0, 0, 500, 400}},
                      FitCase{"LargerThanTheArea", {300, 200, 1200, 900}, {0, 0, 1200, 900}},
                      FitCase{"ExactlyTheArea", {0, 0, 1000, 700}, {0, 0, 1000, 700}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each test gets its own temporary ini file. workArea is read from the primary screen, so the
// expectations follow whatever machine the tests run on.
class FormPositionTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  QString file = dir.filePath("forminfo.ini");
  QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();

  // -999 stands for a key that was never written, so it can be told apart from a saved 0.
  int Saved(const char* key) { return ReadIniInteger(file, "frmGifMainPosition", key, -999); }
  static std::unique_ptr<QWidget> Form() {
    auto form = std::make_unique<QWidget>();
    form->setObjectName("frmGifMain");
    return form;
  }
};

// Geometry (40,50,300,200) is stored as Left 40, Top 50, Right 40+300=340 and Bottom 50+200=250,
// with State 0 for a normal window. Loading it into a fresh form returns true and gives back the
// same rectangle.
TEST_F(FormPositionTest, SavesStateAndBoundsAndLoadsThemBack) {
  auto form = Form();
  form->setGeometry(40, 50, 300, 200);
  SaveFormPosition(*form, file);
  EXPECT_EQ(Saved("State"), 0);
  EXPECT_EQ(Saved("Left"), 40);
  EXPECT_EQ(Saved("Top"), 50);
  EXPECT_EQ(Saved("Right"), 340);
  EXPECT_EQ(Saved("Bottom"), 250);

  auto next = Form();
  next->setGeometry(0, 0, 100, 100);
  EXPECT_TRUE(LoadFormPosition(*next, file));
  EXPECT_EQ(next->geometry(), QRect(40, 50, 300, 200));
}

// Without a file, LoadFormPosition returns false and placement is left to the caller.
// CenterOnWorkArea gives equal margins, halved with integer division.
TEST_F(FormPositionTest, WithoutASavedPlaceTheFormIsCentred) {
  auto form = Form();
  form->resize(200, 100);
  EXPECT_FALSE(LoadFormPosition(*form, file));
  CenterOnWorkArea(*form);
  EXPECT_EQ(form->x(), workArea.x() + (workArea.width() - 200) / 2);
  EXPECT_EQ(form->y(), workArea.y() + (workArea.height() - 100) / 2);
}

TEST_F(FormPositionTest, ASavedPlacePartlyOffTheScreenIsFitted) {
  // Left is 50 pixels short of the area's right edge and the width is 300, so 250 pixels hang off.
  // The form is moved left to end at the area's right edge, keeping its top and size.
  WriteIniInteger(file, "frmGifMainPosition", "Left", workArea.right() - 50);
  WriteIniInteger(file, "frmGifMainPosition", "Top", 10);
  WriteIniInteger(file, "frmGifMainPosition", "Right", workArea.right() - 50 + 300);
  WriteIniInteger(file, "frmGifMainPosition", "Bottom", 210);
  auto form = Form();
  ASSERT_TRUE(LoadFormPosition(*form, file));
  EXPECT_EQ(form->geometry(), QRect(workArea.x() + workArea.width() - 300, 10, 300, 200));
}

TEST_F(FormPositionTest, ASavedPlaceLargerThanTheScreenShrinksToIt) {
  // Saved on a larger screen: the whole window, its edges included, must be
  // reachable on this one.
  WriteIniInteger(file, "frmGifMainPosition", "Left", workArea.x() + 50);
  // The saved width is the area's width plus 600. It shrinks to the area's width at the area's
  // left edge, while the top and the height of 300 are kept.
  WriteIniInteger(file, "frmGifMainPosition", "Top", workArea.y() + 40);
  WriteIniInteger(file, "frmGifMainPosition", "Right", workArea.x() + 50 + workArea.width() + 600);
  WriteIniInteger(file, "frmGifMainPosition", "Bottom", workArea.y() + 40 + 300);
  auto form = Form();
  ASSERT_TRUE(LoadFormPosition(*form, file));
  EXPECT_EQ(form->geometry(), QRect(workArea.x(), workArea.y() + 40, workArea.width(), 300));
}

TEST_F(FormPositionTest, TinySavedExtentsKeepTheCurrentSize) {
  // The saved width is 30-20=10. It is not used, and the form keeps its current width of 250,
  // while the saved height 230-30=200 and the position are taken.
  WriteIniInteger(file, "frmGifMainPosition", "Left", 20);
  WriteIniInteger(file, "frmGifMainPosition", "Top", 30);
  WriteIniInteger(file, "frmGifMainPosition", "Right", 30);
  WriteIniInteger(file, "frmGifMainPosition", "Bottom", 230);
  auto form = Form();
  form->setGeometry(0, 0, 250, 150);
  ASSERT_TRUE(LoadFormPosition(*form, file));
  EXPECT_EQ(form->geometry(), QRect(20, 30, 250, 200));
}

// Hand-edited or written by something else: whatever it holds, the window
// ends on the screen with a usable size.
TEST_F(FormPositionTest, ADamagedPlaceStillPutsTheWindowOnTheScreen) {
  struct Case {
    const char* left;
    const char* top;
    const char* right;
    const char* bottom;
  };
  // The cases are edges near the int limits, reversed edges, a non-numeric Top and a negative
  // height. Only the end placement is checked; whether the load reports success is ignored.
  for (const Case& c : {Case{"2147483000", "10", "-2147483000", "300"},
                        Case{"-2147483000", "-2147483000", "2147483000", "2147483000"},
                        Case{"2147483647", "2147483647", "2147483647", "2147483647"},
                        Case{"100", "text", "500", "400"}, Case{"100", "100", "50", "-400"}}) {
    // Writing through QSettings directly lets non-numeric text reach the loader. sync flushes the
    // file before LoadFormPosition reads it.
    QSettings ini(file, QSettings::IniFormat);
    ini.setValue("frmGifMainPosition/Left", c.left);
    ini.setValue("frmGifMainPosition/Top", c.top);
    ini.setValue("frmGifMainPosition/Right", c.right);
    ini.setValue("frmGifMainPosition/Bottom", c.bottom);
    ini.sync();
    auto form = Form();
    form->setGeometry(0, 0, 250, 150);
    LoadFormPosition(*form, file);
    EXPECT_TRUE(workArea.contains(form->geometry())) << c.left << " " << c.top << " " << c.right << " " << c.bottom
                                                     << ": " << form->geometry().x() << "," << form->geometry().y()
                                                     << " " << form->width() << "x" << form->height();
  }
}

// showMaximized takes effect through the window system, so PumpUntil waits until the form reports
// maximised. The saved state is 1, and the extents are the 320x240 normal bounds rather than the
// maximised ones.
TEST_F(FormPositionTest, AMaximisedFormStoresItsNormalBounds) {
  auto form = Form();
  form->setGeometry(60, 70, 320, 240);
  form->show();
  form->showMaximized();
  ASSERT_TRUE(test::PumpUntil([&] { return form->isMaximized(); }, 2000));
  SaveFormPosition(*form, file);
  EXPECT_EQ(Saved("State"), 1);
  EXPECT_EQ(Saved("Right") - Saved("Left"), 320);
  EXPECT_EQ(Saved("Bottom") - Saved("Top"), 240);
}

} // namespace
} // namespace avuz
