/*
 * Declares the main window, which holds its TAnimationEditor by value and raw pointers to child
 * widgets made in the constructor. The accessors hand out those widgets and actions by reference.
 * Each one dereferences a pointer set during construction, so it is valid only once the
 * constructor has returned. previewWindow_ is a QPointer because the preview window is destroyed
 * with deleteLater, and a guarded pointer reads null once it is gone.
 */
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <map>
#include <vector>

#include "animation_editor.h"
#include "gif_preview_form.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace avuz {

class TDelaySpinBox;
class TFramesList;
class TGifView;
class UserInterface;

// The main window: wires menus, toolbar, the frames list, the property
// panel, the preview and the status bar to the editor.
class TfrmGifMain final : public QMainWindow {
  Q_OBJECT

public:
  explicit TfrmGifMain(UserInterface& ui, QWidget* parent = nullptr);
  ~TfrmGifMain() override;

  TAnimationEditor& Editor() { return editor_; }
  // Throws std::out_of_range for a tag with no action.
  QAction* Action(int tag) const { return actions_.at(tag); }
  // Where the window geometry is kept; tests point it elsewhere.
  void SetFormInfoFile(const QString& file) { formInfoFile_ = file; }

  TFramesList& FramesList() const { return *lvFiles_; }
  QMenu& FramesPopup() const { return *popupFrames_; }
  QToolButton& SaveDropDown() const { return *btnSave_; }
  QTabWidget& PreviewPages() const { return *pcPreview_; }
  TGifView& StillPreview() const { return *imgPreview_; }
  TGifView& PlaybackPreview() const { return *imageGif_; }
  TfrmGifPreview* PreviewWindow() const { return previewWindow_; }
  QProgressBar& ProgressBar() const { return *prgBar_; }
  // at() checks the index against kStatusPanelCount and throws when it is out of range.
  QLabel& StatusPanel(int index) const { return *statusPanels_.at(std::size_t(index)); }

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void CreateActions();
  // Tag 0 is a separator.
  void AddItems(QMenu& menu, const std::vector<int>& tags);
  void CreateMenus();
  void CreateToolbar();
  QWidget* CreatePropertyPanel();
  QWidget* CreatePreviewPage();
  void CreateStatusBar();
  void ConnectEditor();

  void SyncTitle();
  void SyncRows();
  void ZoomPreview(int step, double zoom);
  void SyncRecentFiles();
  void SyncRow(int index);
  void SyncSelection();
  void SyncControls();
  void SyncCommandStates();
  void SyncPreview();
  void SyncPreviewWindow();
  void SyncStatus();

  void lvFilesSelectionChanged();
  void lvFilesMouseDown(Qt::MouseButton button, const QPoint& globalPosition);

  // The editor holds the document and state that the widgets mirror. As a member, it is destroyed
  // after the destructor body but before the child widgets.
  TAnimationEditor editor_;
  QString formInfoFile_;
  // Set on the first showEvent, so the saved position is applied only once.
  bool shownBefore_ = false;

  // One action per command tag, filled by CreateActions and looked up by tag everywhere else.
  std::map<int, QAction*> actions_;
  QToolButton* btnSave_ = nullptr;
  QMenu* popupFrames_ = nullptr;

  TFramesList* lvFiles_ = nullptr;
  QWidget* pnlProperties_ = nullptr;
  QGroupBox* grpFrame_ = nullptr;
  QLabel* lblDelay_ = nullptr;
  TDelaySpinBox* spinDelay_ = nullptr;
  QLabel* lblSeconds_ = nullptr;
  QLabel* lblDisposal_ = nullptr;
  QComboBox* cboDisposal_ = nullptr;
  QRadioButton* optLoopForever_ = nullptr;
  QRadioButton* optLoopSpecified_ = nullptr;
  QSpinBox* spinPlayTimes_ = nullptr;
  QLabel* lblTimes_ = nullptr;
  QCheckBox* chkAnimationTrans_ = nullptr;
  QLabel* lblTransColor_ = nullptr;
  QFrame* shpTransColor_ = nullptr;
  QPushButton* btnSelectTransColor_ = nullptr;

  QTabWidget* pcPreview_ = nullptr;
  TGifView* imgPreview_ = nullptr;
  TGifView* imageGif_ = nullptr;
  // Null when there is no preview window, or once the window has been destroyed.
  QPointer<TfrmGifPreview> previewWindow_;

  // Panel i shows the editor's StatusText(i), and the last panel grows to fit long messages.
  std::array<QLabel*, kStatusPanelCount> statusPanels_{};
  QLabel* lblFacts_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  QProgressBar* prgBar_ = nullptr;
};

} // namespace avuz
