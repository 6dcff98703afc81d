#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "command_table.h"
#include "common/color_value.h"
#include "edit_history.h"
#include "gif/gif_types.h"
#include "optimize/composed_frame_cursor.h"
#include "preview_playback.h"
#include "saved_size_estimate.h"

namespace avuz {

class DocumentSnapshot;
class TGIFImage;
class TGIFSubImage;
class UserInterface;

// One row of the frames list; row i always stands for frame i.
struct TFrameRow {
  // "Frame 3 - walk.gif"
  QString caption;
  // "120 x 80"
  QString sizeText;
  // "0.10 s"
  QString delayText;
  // A small picture of the frame, made when there is time; null until then.
  QImage thumbnail;
  // The file the frame came from, "walk.gif".
  QString source;
  // 1 when the frame was given a transparent colour of its own.
  std::uint8_t ownTransparency = 0;
  bool selected = false;
};

// What the property panel shows; the window mirrors these values.
struct TPropertyControls {
  double delaySeconds = 0;
  // The selected frames have different delays: the box shows none.
  bool delayMixed = false;
  // "None", "Don't Remove", "Background", "Previous"; -1 shows no item
  // (also when the selected frames differ).
  int disposalIndex = -1;
  bool loopForever = true;
  int playTimes = 1;
  bool imageTransparency = false;
  // The transparent-colour swatch; none shows no colour.
  std::optional<TColor> transparentColor;
  int transparentIndex = 0;
};

inline constexpr int kStatusPanelCount = 3;
inline constexpr double kMaxDelaySeconds = 655.35;

// The editor without its widgets: the document with its file name, flags
// and edit history, the frame rows, the property values, the previews, and
// every command and control handler. The main window wires widgets to it;
// the tests drive it directly.
class TAnimationEditor : public QObject {
  Q_OBJECT

public:
  explicit TAnimationEditor(UserInterface& ui, QObject* parent = nullptr);
  ~TAnimationEditor() override;

  TGIFImage& Document() { return *document_; }
  const QString& FileName() const { return fileName_; }
  bool Modified() const { return modified_; }
  bool HasContent() const { return hasContent_; }
  bool Playing() const { return playback_.Playing(); }
  QString Title() const;
  const QString& LastFolder() const { return lastFolder_; }
  const QString& PendingDropFile() const { return pendingDropFile_; }
  const std::vector<TFrameRow>& Rows() const { return rows_; }
  int SelectedCount() const;
  // -1 when no row is selected.
  int FirstSelected() const;
  const TPropertyControls& Controls() const { return controls_; }
  // The document-wide "Use Image Transparency" switch the box reflects.
  bool DocumentTransparent() const { return documentTransparent_; }

  // Whether the state allows the command, and whether it can run at all
  // (some commands have no implementation yet and stay disabled).
  bool CommandAllowed(int tag) const;
  bool CommandAvailable(int tag) const { return FindCommand(tag).Built(); }
  bool CommandEnabled(int tag) const { return CommandAvailable(tag) && CommandAllowed(tag); }
  // The item's text: Undo and Redo name the step they take back or again.
  QString CommandCaption(int tag) const;
  // The property panel and the preview page.
  bool PropertiesEnabled() const { return hasContent_; }
  // The delay and disposal labels and controls.
  bool FramePropertiesEnabled() const { return SelectedCount() > 0; }

  // The selected frame as a still picture, and the playback picture shown
  // instead while playing.
  const QImage& StillImage() const { return stillImage_; }
  bool PlaybackVisible() const { return playback_.Playing(); }
  TGifPicture& PlaybackPicture() { return playback_.Picture(); }
  QString PreviewCaption() const;
  TPreviewWindowState PreviewWindowState() const { return playback_.WindowState(); }
  TGifPicture& PreviewWindowPicture() { return playback_.WindowPicture(); }

  QString StatusText(int panel) const { return statusTexts_.at(std::size_t(panel)); }
  bool ProgressVisible() const { return progressVisible_; }
  int ProgressPercent() const { return progressPercent_; }
  QTimer& DelayedFileOpenTimer() { return timerDelayedFileOpen_; }

  // Runs the command, then refreshes the command states and the floating
  // preview, whatever the command did.
  void DispatchCommand(int tag);
  // Reads a GIF file into the document; the document changes only when
  // the whole file was read.
  bool OpenAnimationFile(const QString& path);
  void SetStatusText(const QString& text, int panel);
  void ShowProgress(TProgressStage stage, int percent);

  // The commands, as the command table runs them.
  void NewAnimation();
  void OpenAnimation();
  bool SaveAnimation();
  bool SaveAnimationAs();
  // Writes the animation as a Flash movie and shows the HTML that embeds it.
  void SaveAsFlash();
  void RequestClose() { emit closeRequested(); }
  void RemoveFrames();
  // The selected frames move one place, as blocks.
  void MoveFrame(bool up);
  // The selected frames move in front of the row now at target (dragged).
  void MoveSelectedFramesTo(int target);
  void SelectAllFrames();
  void Undo();
  void Redo();
  void TogglePreviewWindow();
  void StartPlayback();
  void StopPlayback();
  void GotoFirstFrame();
  void ShowHelp();
  void ShowAbout();
  void ShowSupport();
  // The preview's zoom: step +1 in, -1 out; SetPreviewZoom 0 fits, 1 is
  // the picture's own size. The window's preview carries them out.
  void ZoomPreview(int step) { emit zoomRequested(step, 0); }
  void SetPreviewZoom(double zoom) { emit zoomRequested(0, zoom); }
  // The files opened or saved last, newest first, and opening one of them.
  const QStringList& RecentFiles() const { return recentFiles_; }
  void OpenRecentFile(const QString& path);
  // The still preview shows the frame alone, or as it appears at that
  // moment when played (composed over the frames before it); remembered.
  bool ShowComposed() const { return showComposed_; }
  void ToggleComposedStill();
  // Frames, size, one pass's time, loop count and size on disk.
  QString DocumentFacts() const;
  // What the reader tolerated in the file opened, until it is saved.
  const QString& ReadWarnings() const { return readWarnings_; }
  void ShowHtmlCode();
  void ExportFrames();
  // The optimization wizard; its copy replaces the document as one step.
  void ShowOptimizeWizard();
  // Insert Frame: the pictures chosen become frames after the selected
  // frame, as one undoable step.
  void InsertFrames();
  // Pictures dropped on the frames list in front of row (the row count for
  // the end) become frames there, through the same steps as Insert Frame.
  void PicturesDropped(const QStringList& files, int row);
  // Tools: the stored palette settings and frame-size answer.
  void ShowPaletteDefaults();
  void ShowFrameSizeDefaults();
  // Asks for an AVI file and imports it.
  void ImportAvi();
  // The video becomes the document, untitled and modified, in one step that
  // Undo takes back; a failure or Cancel leaves the document as it was.
  void ImportAviFile(const QString& path);

  // The one way to change the document: stops playback, runs change (which
  // may change the document, the rows and the transparency switch), and
  // when anything changed marks the document modified, records the step as
  // label for Undo, brings rows, panel and previews in step and plays again
  // if it was playing.
  // A value typed digit by digit or stepped in a box is one step: such edits
  // merge with the step before when it has the same label and selection. An
  // edit made while change runs is part of this one.
  enum class EditMerge { Never, Typed };
  void Edit(const QString& label, const std::function<void()>& change, EditMerge merge = EditMerge::Never);

  // The user changed a control.
  void lvFilesSelectItem(int row, bool selected);
  // Several rows at once, in order, as one by one.
  void lvFilesSelectItems(const std::vector<int>& rows, bool selected);
  void lvFilesMouseDown();
  void lvFilesDblClick(int row);
  void spinDelayChange(double seconds);
  void cboDisposalChange(int index);
  void optLoopForeverClick(bool loopForever);
  void spinPlayTimesChange(int times);
  void chkAnimationTransClick(bool checked);
  // The Select Color button: the whole animation's transparent colour when
  // the first selected frame is frame 0, else that frame's own.
  void btnSelectTransColorClick();
  void PickGlobalTransparentColor();
  void PickFrameTransparentColor();
  // The swatch, its label and the Select Color button.
  bool TransparentColorEnabled() const { return controls_.imageTransparency; }

  // The window's events.
  void FilesDropped(const QStringList& files);
  void timerDelayedFileOpenTimer();
  // False keeps the window open.
  bool CloseQuery();
  void Closing();
  void PreviewWindowClosed();

signals:
  void titleChanged();
  // Rows added, removed or renamed.
  void rowsChanged();
  // One row's texts or thumbnail changed.
  void rowChanged(int row);
  void selectionChanged();
  void controlsChanged();
  void commandStatesChanged();
  void previewChanged();
  void previewWindowChanged();
  void statusChanged();
  void closeRequested();
  // Zoom by step, or to zoom when step is 0.
  void zoomRequested(int step, double zoom);
  void recentFilesChanged();

private:
  // What Undo and Redo bring back of a row; its texts follow from these.
  struct RowState {
    QString source;
    std::uint8_t ownTransparency = 0;
    bool selected = false;
    bool operator==(const RowState&) const = default;
  };
  // Consecutive states share their rows when the rows did not change.
  struct EditorState {
    std::shared_ptr<const DocumentSnapshot> document;
    std::shared_ptr<const std::vector<RowState>> rows;
    bool documentTransparent = false;
    // An edit that replaces the whole animation (an import) changes it.
    QString fileName;
  };

  // Runs a handler; what it throws is shown in the application's error box.
  void Guarded(const std::function<void()>& action);
  void ShowApplicationError(const QString& message);
  void InstallDocument(std::unique_ptr<TGIFImage> document);
  TColor BackgroundForPlayback() const;
  EditorState CaptureState(const EditorState* previous) const;
  void RestoreState(const EditorState& state);
  // A frame shown gets a control block that plays as none does, and Save
  // tidies the document; neither is a step: the state the history stands at
  // takes them, so that Undo and Redo come back to the document as it was
  // left.
  void KeepChangesMadeOutsideSteps();
  // Rows, previews, commands and, with showPanel, the property panel show
  // the document after it changed under them.
  void DocumentReplaced(bool showPanel);

  // The converted animation, saved and read back, replaces the document.
  void InstallImportedAnimation(TGIFImage& converted);
  bool ConfirmSaveChanges();
  void ResetDocument();
  // Builds the animation from the wizard's answers.
  void RunNewAnimationWizard();
  // One import pass as one undoable step: after the selection (no row),
  // in front of a row (dropped), or appended (the wizard).
  enum class ImportPlace { AfterSelection, AtRow, Append };
  void ImportPictures(const QStringList& paths, ImportPlace place, int row = 0);
  bool WriteAnimationFile(const QString& path);
  void UpdateTitle();
  void RememberFile(const QString& path);
  // Open, Insert Frame and Import AVI start next in the folder of path.
  void RememberFolderOf(const QString& path);
  // Where the save and export dialogs start: beside the animation's file.
  QString SaveFolder() const;
  void UpdateCommandStates();
  CommandState CurrentCommandState() const;

  void RebuildFrameRows();
  // Captions and sizes follow the rows' places and frames.
  void RefreshRowTexts();
  void SelectRow(int row, bool selected);
  // The rows change together; the panel and the still show the last.
  void SelectRows(const std::vector<int>& rows, bool selected);
  // A frame without a graphic control block gets one that plays the same.
  void GiveControlBlock(TGIFSubImage& frame);
  void RowSelectionChanged(int row, bool selected);
  // The panel shows the first selected frame again.
  void ShowSelectedFrame();
  // Selected frames that differ leave the delay or disposal box blank.
  void ShowMixedValues();
  // The still preview shows the frame as it is now.
  void RenderStill(int row);
  QString StillCaption() const;
  // Gives the first row without a thumbnail one, and goes on later.
  void MakeNextThumbnail();
  // The size if saved now is measured after edits; a saved or untouched
  // document has its size on disk.
  void UpdateSavedSizeEstimate();
  void MeasureSavedSize();
  void SetDelayControl(double seconds);
  void SetDisposalControl(int index);
  void SetTransparencyControl(bool checked);
  void ShowLoopCount();
  // The panel shows the disposal a transparent-colour pick gave.
  void ShowPickedDisposal();
  void TransparencyChanged();
  std::vector<bool> Selection() const;
  void ReorderSelected(const std::vector<int>& order);
  // Applies edit to every selected frame as one undoable step.
  void EditSelectedFrames(const QString& label, const std::function<void(TGIFSubImage&)>& edit,
                          EditMerge merge = EditMerge::Never);
  void LoopChanged();

  void PlaybackChanged();
  void RefreshPreviewWindow();

  UserInterface& ui_;
  std::unique_ptr<TGIFImage> document_;
  QString fileName_;
  bool modified_ = false;
  bool hasContent_ = false;
  QString lastFolder_;
  QString pendingDropFile_;
  std::vector<TFrameRow> rows_;
  TPropertyControls controls_;
  bool documentTransparent_ = false;
  EditHistory<EditorState> history_;
  QStringList recentFiles_;
  bool showComposed_ = false;

  // Raised while the program itself sets these controls, so that their
  // change handlers do nothing.
  bool delayFlag_ = false;
  bool disposalFlag_ = false;
  bool transparencyFlag_ = false;
  // An import pass is running: it shows the progress itself.
  bool importing_ = false;
  // An edit's change is running: edits within it join its step.
  bool editing_ = false;

  // A mouse press in the frames list decides Remove until the next refresh.
  std::optional<bool> removeAllowedByPress_;

  QImage stillImage_;
  // Where the composed still stands: dropped with every change of the
  // document.
  ComposedFrameCursor composedStill_;
  QString stillCaption_;
  int stillRow_ = -1; // the frame the still shows
  QString readWarnings_; // what the reader tolerated in the file opened
  PreviewPlayback playback_;

  std::array<QString, kStatusPanelCount> statusTexts_;
  bool progressVisible_ = false;
  int progressPercent_ = 0;
  QTimer timerDelayedFileOpen_;
  QTimer thumbnailTimer_;
  // Edits in quick succession are measured once, after the last.
  QTimer savedSizeTimer_;
  TSavedSizeEstimate savedSize_;
};

} // namespace avuz
