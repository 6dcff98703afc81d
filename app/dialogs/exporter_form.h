#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "imaging/export_settings.h"
#include "optimize/frame_export.h"
#include "user_interface.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QStackedWidget;

namespace avuz {

// Exports the frames the user selects as GIF, JPEG or BMP files, one file
// per frame named from the file name chosen on OK.
class TfrmExporter final : public QDialog {
  Q_OBJECT

public:
  TfrmExporter(UserInterface& ui, const UserInterface::ExporterRequest& request, QWidget* parent = nullptr);

  // Shows the picture of the list's current item.
  void lbExportClick();
  // A format radio button (tags 0 GIF, 1 JPEG, 2 BMP) shows its panel.
  void optFormatClick(int tag);
  // A GIF palette radio button, by its tag.
  void optGIFPaletteClick(int tag);
  void chkJProgressClick();
  // Asks for the file name and writes the selected frames; a cancelled
  // save dialog keeps the form open.
  void btnOkClick();

  // What the controls say now.
  ExportFormat Format() const;
  FrameExportOptions Options() const;
  // Indices of the selected list entries, in list order.
  std::vector<int> SelectedFrames() const;
  // The save dialog's filter for the format.
  static QString FilterFor(ExportFormat format);

  QListWidget* lbExport;
  QScrollArea* sbPreview;
  QLabel* imgPreview;
  QRadioButton* optGIF;
  QRadioButton* optJpeg;
  QRadioButton* optBitmap;
  QStackedWidget* panels;
  QWidget* pnlGIF;
  QRadioButton* optGIFNetscape;
  QRadioButton* optGIFGray;
  QRadioButton* optGIFMonochrome;
  QRadioButton* optGIFWindows;
  QComboBox* cbGIFColors;
  QRadioButton* optGIFWinSys20;
  QCheckBox* chkGIFOptimized;
  QWidget* pnlJPEG;
  QCheckBox* chkJProgress;
  QCheckBox* chkJSmooth;
  QCheckBox* chkJGrayscale;
  QRadioButton* optJBestQuality;
  QRadioButton* optJSpdQuality;
  QSlider* trackbar;
  QWidget* pnlBitmap;
  QCheckBox* chkBMono;
  QProgressBar* Progress;
  QPushButton* btnOk;
  QPushButton* btnCancel;

  // Esc and the close button do nothing while the files are written.
  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  // The frames whose files may be written under the chosen name: when some
  // exist, the user says whether to replace them; none when cancelled.
  std::optional<std::vector<int>> FramesToWrite(const std::vector<int>& frames, const QString& path,
                                                ExportFormat format);
  // Writes the frames on a thread of its own while the window runs.
  FrameExportResult ExportOnWorker(const std::vector<int>& frames, const std::string& chosenName,
                                   const FrameExportOptions& options);

  UserInterface& ui_;
  UserInterface::ExporterRequest request_;
  int gifPaletteChoice_ = 0;
  bool previewShown_ = false;
  int previewRow_ = -1;
  bool exporting_ = false;
};

} // namespace avuz
