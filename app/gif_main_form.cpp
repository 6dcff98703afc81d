/*
 * Builds the main window and keeps it in step with the TAnimationEditor it owns: the editor holds
 * the document, and the window mirrors it. The constructor creates the actions from the command
 * table, then the menus, toolbar, frames list, property panel, preview and status bar. It then
 * connects the editor's signals to the Sync methods and runs each of them once, so the widgets
 * start out matching the editor. The Sync methods write editor state into widgets under
 * QSignalBlocker, so those writes do not come back as user edits. Widget signals go the other way,
 * into the editor's handlers.
 */
#include "gif_main_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "bitmap_image.h"
#include "command_table.h"
#include "delay_spin_box.h"
#include "elided_label.h"
#include "form_position.h"
#include "gif/animation_edits.h"
#include "frames_list.h"
#include "gif_preview_form.h"
#include "gif_view.h"

namespace avuz {

namespace {

// Status panel widths in panel order. The array is sized by kStatusPanelCount, so any width left
// out would be 0. All panels but the last use these as fixed widths, and the last uses its value
// as a minimum.
constexpr int kPanelWidths[kStatusPanelCount] = {20, 225, 50};
// The bar is made 4 pixels taller than this, and the progress bar at most 4 pixels shorter.
constexpr int kStatusBarHeight = 19;
constexpr QSize kDefaultSize(940, 800);
const QString kFactsTip = "Frames, canvas size, the time of one pass, the loop count and the file's size on disk";

} // namespace

TfrmGifMain::TfrmGifMain(UserInterface& ui, QWidget* parent)
    : QMainWindow(parent), editor_(ui), formInfoFile_(FormInfoFile()) {
  setObjectName("frmGifMain");
  setWindowIcon(QIcon(":/avuzidar/avuzidar.png"));
  // Room for a 640 x 480 animation at its own size beside the panel.
  resize(kDefaultSize);
  setMinimumSize(535, 441);

  // The actions must exist first: the menus, toolbar and frames popup look them up by tag with
  // actions_.at, which throws for a tag that has no action.
  CreateActions();
  CreateMenus();
  CreateToolbar();

  lvFiles_ = new TFramesList(this);
  lvFiles_->setToolTip("The frames in playing order: select frames to see and edit them, right-click for commands");
  popupFrames_ = new QMenu(this);
  popupFrames_->setObjectName("popupFrames");
  AddItems(*popupFrames_, FramesPopupLayout());

  auto* central = new QWidget(this);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(CreatePropertyPanel());
  bottom->addWidget(CreatePreviewPage(), 1);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 4);
  // The preview gets the larger share of a tall window.
  layout->addWidget(lvFiles_, 1);
  layout->addLayout(bottom, 2);
  setCentralWidget(central);
  CreateStatusBar();

  // The connections are made once every widget exists, and the Sync calls follow so that the first
  // paint already shows the editor's state.
  ConnectEditor();
  SyncTitle();
  SyncRows();
  SyncControls();
  SyncCommandStates();
  SyncPreview();
  SyncStatus();
}

TfrmGifMain::~TfrmGifMain() {
  // The members, editor_ among them, are destroyed after this body and before QWidget deletes the
  // child views, so the playback view drops the editor's picture here first. previewWindow_ is a
  // QPointer, so a window that is already gone deletes nothing.
  imageGif_->SetPicture(nullptr);
  delete previewWindow_;
}

void TfrmGifMain::CreateActions() {
  for (const CommandInfo& command : CommandTable()) {
    auto* action = new QAction(command.caption, this);
    // Each action is named "mi" plus its tag and carries the tag as data, so it can be found
    // either way.
    action->setObjectName(QString("mi%1").arg(command.tag));
    action->setData(command.tag);
    const QString hint = CommandHint(command.caption);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    action->setShortcuts(CommandShortcuts(command));
    // Only commands whose icon name has a first character get an icon. A fallback of SP_CustomBase
    // means the theme icon gets no style icon behind it.
    if (*command.icon)
      action->setIcon(QIcon::fromTheme(command.icon, command.fallbackIcon == QStyle::SP_CustomBase
                                                         ? QIcon()
                                                         : style()->standardIcon(command.fallbackIcon)));
    action->setVisible(command.visible);
    // Every action runs through the editor's DispatchCommand. The tag is captured by value, so
    // each action keeps its own tag.
    connect(action, &QAction::triggered, this, [this, tag = command.tag] { editor_.DispatchCommand(tag); });
    // A later command with the same tag would replace the earlier entry in the map.
    actions_[command.tag] = action;
  }
}

void TfrmGifMain::AddItems(QMenu& menu, const std::vector<int>& tags) {
  for (int tag : tags) {
    // A tag of 0 adds a separator, and any other tag must have an action, or at() throws.
    if (tag)
      menu.addAction(actions_.at(tag));
    else
      menu.addSeparator();
  }
}

void TfrmGifMain::CreateMenus() {
  recentMenu_ = new QMenu(this);
  recentMenu_->setObjectName("popupRecent");
  // Open Recent gets its submenu before the menu bar is built. SyncRecentFiles fills it now and
  // again whenever the editor reports a change.
  actions_.at(cmdOpenRecent)->setMenu(recentMenu_);
  SyncRecentFiles();
  for (const MenuLayout& layout : MainMenuLayout()) {
    QMenu* menu = menuBar()->addMenu(layout.title);
    AddItems(*menu, layout.tags);
  }
}

void TfrmGifMain::CreateToolbar() {
  QToolBar* toolbar = addToolBar("Toolbar");
  toolbar->setObjectName("ToolBar");
  toolbar->setMovable(false);
  toolbar->setIconSize(QSize(20, 20));

  auto* saveMenu = new QMenu(this);
  saveMenu->setObjectName("popupSave");
  AddItems(*saveMenu, SaveDropDownLayout());
  btnSave_ = new QToolButton(this);
  btnSave_->setObjectName("btnSave");
  btnSave_->setDefaultAction(actions_.at(cmdSave));
  // MenuButtonPopup keeps a click on the button running Save, while the arrow opens the save menu.
  btnSave_->setMenu(saveMenu);
  btnSave_->setPopupMode(QToolButton::MenuButtonPopup);

  for (int tag : ToolbarLayout()) {
    if (!tag)
      toolbar->addSeparator();
    else if (tag == cmdSave)
      toolbar->addWidget(btnSave_);
    else
      toolbar->addAction(actions_.at(tag));
  }
}

QWidget* TfrmGifMain::CreatePropertyPanel() {
  pnlProperties_ = new QWidget(this);
  pnlProperties_->setObjectName("pnlProperties");

  grpFrame_ = new QGroupBox("Frame Properties", pnlProperties_);
  lblDelay_ = new QLabel("&Delay:", grpFrame_);
  spinDelay_ = new TDelaySpinBox(grpFrame_);
  spinDelay_->setObjectName("spinDelay");
  spinDelay_->setDecimals(2);
  spinDelay_->setSingleStep(0.1);
  // The delay ranges from 0 to kMaxDelaySeconds in steps of 0.1, shown with two decimals.
  spinDelay_->setRange(0, kMaxDelaySeconds);
  lblDelay_->setBuddy(spinDelay_);
  lblSeconds_ = new QLabel("Seconds", grpFrame_);
  lblDisposal_ = new QLabel("Di&sposal:", grpFrame_);
  cboDisposal_ = new QComboBox(grpFrame_);
  cboDisposal_->setObjectName("cboDisposal");
  cboDisposal_->addItems({"None", "Don't Remove", "Background", "Previous"});
  const char* const disposalTips[] = {
      "None: nothing is specified; the browser keeps the frame",
      "Don't Remove: the frame stays, the next one is drawn over it",
      "Background: the frame's area is cleared to the background before the next frame",
      "Previous: the picture from before the frame is restored before the next frame",
  };
  // The four tips match the four items added above, in the same order.
  for (int i = 0; i < 4; ++i)
    cboDisposal_->setItemData(i, disposalTips[i], Qt::ToolTipRole);
  cboDisposal_->setToolTip("What happens to the frame when the next one is shown");
  spinDelay_->setToolTip("How long the frame is shown, in seconds; browsers show 0 and 0.01 as 0.1");
  lblDisposal_->setBuddy(cboDisposal_);
  auto* frameLayout = new QGridLayout(grpFrame_);
  frameLayout->addWidget(lblDelay_, 0, 0);
  frameLayout->addWidget(spinDelay_, 0, 1);
  frameLayout->addWidget(lblSeconds_, 0, 2);
  frameLayout->addWidget(lblDisposal_, 1, 0);
  frameLayout->addWidget(cboDisposal_, 1, 1, 1, 2);

  auto* grpAnimation = new QGroupBox("Animation Properties", pnlProperties_);
  optLoopForever_ = new QRadioButton("Loop &Forever", grpAnimation);
  optLoopForever_->setObjectName("optLoopForever");
  // Alt+F belongs to the File menu; two owners would leave it to neither.
  optLoopForever_->setShortcut(QKeySequence());
  optLoopSpecified_ = new QRadioButton("&Play", grpAnimation);
  optLoopSpecified_->setObjectName("optLoopSpecified");
  spinPlayTimes_ = new QSpinBox(grpAnimation);
  spinPlayTimes_->setObjectName("spinPlayTimes");
  // The play count starts at 1: zero plays is expressed by Loop Forever, not by this box.
  spinPlayTimes_->setRange(1, kMaxPlayCount);
  lblTimes_ = new QLabel("Time(s)", grpAnimation);
  optLoopForever_->setToolTip("The animation plays again and again");
  optLoopSpecified_->setToolTip("The animation plays this many times, then stops on its last frame");
  spinPlayTimes_->setToolTip("How many times the animation plays");
  chkAnimationTrans_ = new QCheckBox("Use Image Transparency", grpAnimation);
  chkAnimationTrans_->setToolTip("The transparent colour of each frame lets the page show through");
  chkAnimationTrans_->setObjectName("chkAnimationTrans");
  lblTransColor_ = new QLabel("Transparent Color:", grpAnimation);
  shpTransColor_ = new QFrame(grpAnimation);
  shpTransColor_->setObjectName("shpTransColor");
  shpTransColor_->setFrameShape(QFrame::Box);
  shpTransColor_->setFixedSize(24, 16);
  shpTransColor_->setAutoFillBackground(true);
  btnSelectTransColor_ = new QPushButton("Select &Color...", grpAnimation);
  btnSelectTransColor_->setObjectName("btnSelectTransColor");
  btnSelectTransColor_->setToolTip("Select Color From Image");
  auto* animationLayout = new QGridLayout(grpAnimation);
  animationLayout->addWidget(optLoopForever_, 0, 0, 1, 3);
  animationLayout->addWidget(optLoopSpecified_, 1, 0);
  animationLayout->addWidget(spinPlayTimes_, 1, 1);
  animationLayout->addWidget(lblTimes_, 1, 2);
  animationLayout->addWidget(chkAnimationTrans_, 2, 0, 1, 3);
  animationLayout->addWidget(lblTransColor_, 3, 0);
  animationLayout->addWidget(shpTransColor_, 3, 1, Qt::AlignLeft);
  animationLayout->addWidget(btnSelectTransColor_, 4, 0, 1, 3);

  auto* layout = new QVBoxLayout(pnlProperties_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(grpFrame_);
  layout->addWidget(grpAnimation);
  layout->addStretch();

  // valueChanged also fires on calls to setValue, which is why SyncControls blocks this box while
  // it writes.
  connect(spinDelay_, &QDoubleSpinBox::valueChanged, this, [this](double value) { editor_.spinDelayChange(value); });
  // Every choice counts, also of the item shown: with several frames
  // selected it shows only the last one's disposal.
  connect(cboDisposal_, &QComboBox::activated, this, [this](int index) { editor_.cboDisposalChange(index); });
  // Both buttons report the same thing, whether Loop Forever is checked after the click. clicked
  // fires only on user action, not on setChecked.
  connect(optLoopForever_, &QRadioButton::clicked, this,
          [this] { editor_.optLoopForeverClick(optLoopForever_->isChecked()); });
  connect(optLoopSpecified_, &QRadioButton::clicked, this,
          [this] { editor_.optLoopForeverClick(optLoopForever_->isChecked()); });
  connect(spinPlayTimes_, &QSpinBox::valueChanged, this, [this](int value) { editor_.spinPlayTimesChange(value); });
  // toggled also fires on setChecked, and SyncControls blocks it for that reason.
  connect(chkAnimationTrans_, &QCheckBox::toggled, this, [this](bool checked) { editor_.chkAnimationTransClick(checked); });
  connect(btnSelectTransColor_, &QPushButton::clicked, this, [this] { editor_.btnSelectTransColorClick(); });
  return pnlProperties_;
}

QWidget* TfrmGifMain::CreatePreviewPage() {
  pcPreview_ = new QTabWidget(this);
  pcPreview_->setObjectName("pcPreview");
  auto* tsPreview = new QWidget(pcPreview_);
  tsPreview->setObjectName("tsPreview");

  auto* panel = new QFrame(tsPreview);
  panel->setObjectName("pnlPreview");
  panel->setFrameShape(QFrame::Box);
  panel->setLineWidth(1);
  panel->setBackgroundRole(QPalette::Base);
  panel->setAutoFillBackground(true);
  imgPreview_ = new TGifView(panel);
  imgPreview_->setObjectName("imgPreview");
  imageGif_ = new TGifView(panel);
  imageGif_->setObjectName("ImageGIF");
  imageGif_->hide();
  auto* panelLayout = new QGridLayout(panel);
  panelLayout->setContentsMargins(1, 1, 1, 1);
  panelLayout->addWidget(imgPreview_, 0, 0);
  // Both views share one grid cell, and SyncPreview keeps exactly one of them visible.
  panelLayout->addWidget(imageGif_, 0, 0);

  auto* pageLayout = new QVBoxLayout(tsPreview);
  pageLayout->setContentsMargins(2, 2, 2, 2);
  pageLayout->addWidget(panel);
  // The same caption is the fallback in SyncPreview when the editor gives none.
  pcPreview_->addTab(tsPreview, "Preview - Frame 1");
  return pcPreview_;
}

void TfrmGifMain::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar");
  bar->setFixedHeight(kStatusBarHeight + 4);
  for (int i = 0; i < kStatusPanelCount; ++i) {
    auto* panel = new QLabel(bar);
    panel->setObjectName(QString("StatusPanel%1").arg(i));
    if (i + 1 < kStatusPanelCount) {
      panel->setFixedWidth(kPanelWidths[i]);
    } else {
      // The last panel carries the messages of long operations: it grows
      // to show them whole.
      panel->setMinimumWidth(kPanelWidths[i]);
      // Fixed horizontally, yet the label's size hint follows its text, so the panel widens for a
      // long message instead of stretching into spare room.
      panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }
    panel->setFrameShape(QFrame::StyledPanel);
    bar->addWidget(panel);
    statusPanels_[std::size_t(i)] = panel;
  }
  prgBar_ = new QProgressBar(bar);
  prgBar_->setObjectName("prgBar");
  prgBar_->setRange(0, 100);
  prgBar_->setMaximumHeight(kStatusBarHeight - 4);
  prgBar_->setTextVisible(false);
  prgBar_->hide();
  // With stretch 1 the progress bar takes the room left between the panels and the facts label. It
  // stays hidden until the editor reports progress.
  bar->addWidget(prgBar_, 1);
  lblFacts_ = new TElidedLabel(bar);
  lblFacts_->setObjectName("lblFacts");
  // As a permanent widget the facts label sits at the right end, where status messages do not
  // cover it.
  bar->addPermanentWidget(lblFacts_);
}

void TfrmGifMain::ConnectEditor() {
  connect(&editor_, &TAnimationEditor::titleChanged, this, &TfrmGifMain::SyncTitle);
  connect(&editor_, &TAnimationEditor::rowsChanged, this, &TfrmGifMain::SyncRows);
  connect(&editor_, &TAnimationEditor::rowChanged, this, &TfrmGifMain::SyncRow);
  connect(&editor_, &TAnimationEditor::selectionChanged, this, &TfrmGifMain::SyncSelection);
  connect(&editor_, &TAnimationEditor::controlsChanged, this, &TfrmGifMain::SyncControls);
  connect(&editor_, &TAnimationEditor::commandStatesChanged, this, &TfrmGifMain::SyncCommandStates);
  connect(&editor_, &TAnimationEditor::previewChanged, this, &TfrmGifMain::SyncPreview);
  connect(&editor_, &TAnimationEditor::previewWindowChanged, this, &TfrmGifMain::SyncPreviewWindow);
  connect(&editor_, &TAnimationEditor::statusChanged, this, &TfrmGifMain::SyncStatus);
  // Closing goes through close(), so closeEvent and the editor's CloseQuery still decide.
  connect(&editor_, &TAnimationEditor::closeRequested, this, &QWidget::close);
  connect(&editor_, &TAnimationEditor::zoomRequested, this, &TfrmGifMain::ZoomPreview);
  connect(&editor_, &TAnimationEditor::recentFilesChanged, this, &TfrmGifMain::SyncRecentFiles);
  // Both slots run in connection order: the menu is rebuilt first, then the command states, since
  // Open Recent's enabled state may change with the list.
  connect(&editor_, &TAnimationEditor::recentFilesChanged, this, &TfrmGifMain::SyncCommandStates);

  connect(lvFiles_, &QTreeWidget::itemSelectionChanged, this, &TfrmGifMain::lvFilesSelectionChanged);
  connect(lvFiles_, &TFramesList::mousePressed, this, &TfrmGifMain::lvFilesMouseDown);
  connect(lvFiles_, &TFramesList::contextMenuKeyPressed, popupFrames_, [this](const QPoint& at) { popupFrames_->popup(at); });
  connect(lvFiles_, &TFramesList::rowsDropped, this, [this](int target) {
    editor_.MoveSelectedFramesTo(target);
    // The command states and facts are refreshed right after the move.
    SyncCommandStates();
  });
  connect(lvFiles_, &TFramesList::filesDropped, this, [this](const QStringList& files, int target) {
    // A GIF opens as anywhere on the window; pictures become frames there.
    const bool anyGif =
        std::any_of(files.begin(), files.end(), [](const QString& file) { return file.endsWith(".gif", Qt::CaseInsensitive); });
    if (anyGif)
      editor_.FilesDropped(files);
    else
      editor_.PicturesDropped(files, target);
    SyncCommandStates();
  });
  connect(lvFiles_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { editor_.lvFilesDblClick(lvFiles_->indexOfTopLevelItem(item)); });
}

// Editor to widgets ----------------------------------------------------------------

void TfrmGifMain::SyncTitle() { setWindowTitle(editor_.Title()); }

void TfrmGifMain::SyncRows() {
  // Items are reused and only the count is adjusted. With 5 items and 3 rows, the last two are
  // deleted and the first three rewritten. Signals are blocked so the rebuild does not report a
  // selection back to the editor.
  const QSignalBlocker blocker(lvFiles_);
  const auto& rows = editor_.Rows();
  while (lvFiles_->topLevelItemCount() > int(rows.size()))
    delete lvFiles_->takeTopLevelItem(lvFiles_->topLevelItemCount() - 1);
  while (lvFiles_->topLevelItemCount() < int(rows.size()))
    lvFiles_->addTopLevelItem(new QTreeWidgetItem);
  for (int i = 0; i < int(rows.size()); ++i)
    SyncRow(i);
  SyncSelection();
}

void TfrmGifMain::SyncRow(int index) {
  const auto& rows = editor_.Rows();
  QTreeWidgetItem* item = lvFiles_->topLevelItem(index);
  // An index beyond either the list's items or the editor's rows is ignored.
  if (!item || index >= int(rows.size()))
    return;
  const TFrameRow& row = rows[std::size_t(index)];
  item->setText(0, row.caption);
  item->setText(1, row.sizeText);
  item->setText(2, row.delayText);
  item->setIcon(0, TFramesList::ThumbnailIcon(row.thumbnail));
}

void TfrmGifMain::SyncSelection() {
  const QSignalBlocker blocker(lvFiles_);
  const auto& rows = editor_.Rows();
  const int count = std::min(int(rows.size()), lvFiles_->topLevelItemCount());
  // Runs of rows in one call: selected row by row, the selection model keeps
  // a range per row and every further row costs all of them.
  QItemSelection selection;
  const QAbstractItemModel* model = lvFiles_->model();
  for (int first = 0; first < count; ++first) {
    if (!rows[std::size_t(first)].selected)
      continue;
    int last = first;
    while (last + 1 < count && rows[std::size_t(last + 1)].selected)
      ++last;
    selection.select(model->index(first, 0), model->index(last, 0));
    // first jumps to the run's end, and the loop's ++first then skips the unselected row after it.
    // For rows 1, 2, 3 and 5 selected, this yields the ranges 1 to 3 and 5 to 5.
    first = last;
  }
  // ClearAndSelect replaces the whole selection, so rows the editor no longer marks are dropped
  // too.
  lvFiles_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  if (const int first = editor_.FirstSelected(); first >= 0)
    lvFiles_->setCurrentItem(lvFiles_->topLevelItem(first), 0, QItemSelectionModel::NoUpdate);
}

void TfrmGifMain::SyncControls() {
  const TPropertyControls& controls = editor_.Controls();
  {
    const QSignalBlocker delay(spinDelay_), disposal(cboDisposal_), loopForever(optLoopForever_),
        specified(optLoopSpecified_), times(spinPlayTimes_), transparency(chkAnimationTrans_);
    // Blanking the box reads its empty text as 0: the value comes after.
    spinDelay_->SetMixed(controls.delayMixed);
    spinDelay_->setValue(controls.delaySeconds);
    cboDisposal_->setCurrentIndex(controls.disposalIndex);
    optLoopForever_->setChecked(controls.loopForever);
    optLoopSpecified_->setChecked(!controls.loopForever);
    spinPlayTimes_->setValue(controls.playTimes);
    chkAnimationTrans_->setChecked(controls.imageTransparency);
  }
  // The enabled states are set outside the blocker scope because they emit no value signals.
  spinPlayTimes_->setEnabled(!controls.loopForever);
  lblTimes_->setEnabled(!controls.loopForever);
  lblTransColor_->setEnabled(editor_.TransparentColorEnabled());
  shpTransColor_->setEnabled(editor_.TransparentColorEnabled());
  QPalette swatch = shpTransColor_->palette();
  swatch.setColor(QPalette::Window, controls.transparentColor ? ToQColor(*controls.transparentColor)
                                                              : palette().color(QPalette::Window));
  shpTransColor_->setPalette(swatch);
  shpTransColor_->setToolTip(controls.transparentColor ? QString("Index %1").arg(controls.transparentIndex) : QString());
  btnSelectTransColor_->setEnabled(editor_.TransparentColorEnabled());
}

void TfrmGifMain::ZoomPreview(int step, double zoom) {
  // With step 0 the given zoom is applied as it is. Otherwise zoom is replaced by the next level
  // above or below the visible view's shown scale. The 1.001 factor keeps a scale that equals a
  // level within rounding from counting as past it. At 1.0, a step up gives 1.5 and a step down
  // 2/3. At 16, a step up finds no level and keeps 16.
  if (step != 0) {
    static constexpr double kLevels[] = {0.125, 0.25, 1.0 / 3, 0.5, 2.0 / 3, 1, 1.5, 2, 3, 4, 6, 8, 12, 16};
    const double now = imgPreview_->isVisible() ? imgPreview_->ShownScale() : imageGif_->ShownScale();
    zoom = now;
    if (step > 0) {
      for (double level : kLevels)
        if (level > now * 1.001) {
          zoom = level;
          break;
        }
    } else {
      for (auto it = std::rbegin(kLevels); it != std::rend(kLevels); ++it)
        if (*it < now / 1.001) {
          zoom = *it;
          break;
        }
    }
  }
  imgPreview_->SetZoom(zoom);
  // Both views get the zoom, so switching between still and playback keeps the scale.
  imageGif_->SetZoom(zoom);
}

void TfrmGifMain::SyncRecentFiles() {
  recentMenu_->clear();
  // Shown as named: an ampersand is no mnemonic, and a long name keeps its
  // start and end within a menu that fits a small screen.
  constexpr int kLongestItem = 480;
  for (const QString& file : editor_.RecentFiles()) {
    // Only the file name is shown, cut in the middle to at most 480 pixels. The tip and status tip
    // carry the full path.
    QString shown = recentMenu_->fontMetrics().elidedText(QFileInfo(file).fileName(), Qt::ElideMiddle, kLongestItem);
    QAction* item = recentMenu_->addAction(shown.replace('&', "&&"));
    item->setToolTip(file);
    item->setStatusTip(file);
    // The full path is captured by value, so each item opens its own file even after the list
    // changes.
    connect(item, &QAction::triggered, this, [this, file] { editor_.OpenRecentFile(file); });
  }
}

void TfrmGifMain::SyncCommandStates() {
  const QString facts = editor_.DocumentFacts();
  lblFacts_->setText(facts);
  const QString& warnings = editor_.ReadWarnings();
  // The status bar may show the facts cut short: the tip has them whole.
  lblFacts_->setToolTip((facts.isEmpty() ? QString() : facts + "\n\n") + kFactsTip +
                        (warnings.isEmpty() ? QString() : "\nRead with warnings: " + warnings));
  // Set on every call: the action mirrors the editor's show-composed flag rather than toggling on
  // its own.
  actions_.at(cmdShowComposed)->setCheckable(true);
  actions_.at(cmdShowComposed)->setChecked(editor_.ShowComposed());
  for (const auto& [tag, action] : actions_) {
    action->setEnabled(editor_.CommandEnabled(tag));
    // Undo and Redo take their text from the editor each time, since the caption varies with the
    // command to be undone or redone.
    if (tag == cmdUndo || tag == cmdRedo) {
      action->setText(editor_.CommandCaption(tag));
      action->setToolTip(CommandHint(action->text()));
      action->setStatusTip(action->toolTip());
    }
  }
  // The save button stays usable when only Save As is possible, because its menu still offers it.
  btnSave_->setEnabled(editor_.CommandEnabled(cmdSave) || editor_.CommandEnabled(cmdSaveAs));
  pnlProperties_->setEnabled(editor_.PropertiesEnabled());
  pcPreview_->setEnabled(editor_.PropertiesEnabled());
  const bool frameProperties = editor_.FramePropertiesEnabled();
  // The frame widgets are switched apart from the panel: the animation settings may be usable
  // while the frame ones are not.
  for (QWidget* widget : {static_cast<QWidget*>(lblDelay_), static_cast<QWidget*>(spinDelay_),
                          static_cast<QWidget*>(lblSeconds_), static_cast<QWidget*>(lblDisposal_),
                          static_cast<QWidget*>(cboDisposal_)})
    widget->setEnabled(frameProperties);
}

void TfrmGifMain::SyncPreview() {
  imgPreview_->SetImage(editor_.StillImage());
  const bool playing = editor_.PlaybackVisible();
  // The playback view points at the editor's picture only while playback is visible. Otherwise it
  // gets nullptr and lets go of it.
  imageGif_->SetPicture(playing ? &editor_.PlaybackPicture() : nullptr);
  imageGif_->setVisible(playing);
  imgPreview_->setVisible(!playing);
  pcPreview_->setTabText(0, editor_.PreviewCaption().isEmpty() ? QString("Preview - Frame 1")
                                                                : editor_.PreviewCaption());
}

// Absent destroys the window and Shown shows it. Any other state keeps the window alive but
// hidden.
void TfrmGifMain::SyncPreviewWindow() {
  const TPreviewWindowState state = editor_.PreviewWindowState();
  if (state == TPreviewWindowState::Absent) {
    if (previewWindow_) {
      // It may be inside its own close event: deleted later, but it lets go
      // of the editor's picture now, which may be gone by then.
      previewWindow_->ImagePreview().SetPicture(nullptr);
      previewWindow_->hide();
      previewWindow_->deleteLater();
    }
    // Also clears a QPointer whose window was already destroyed elsewhere.
    previewWindow_ = nullptr;
    return;
  }
  if (!previewWindow_) {
    previewWindow_ = new TfrmGifPreview(editor_.PreviewWindowPicture());
    connect(previewWindow_, &TfrmGifPreview::closed, this, [this] { editor_.PreviewWindowClosed(); });
  }
  // The window is told the picture changed each time, whether it was just made or already existed.
  previewWindow_->PictureChanged();
  previewWindow_->setVisible(state == TPreviewWindowState::Shown);
}

void TfrmGifMain::SyncStatus() {
  // Panel i shows the editor's StatusText(i), so the panel order must match the editor's.
  for (int i = 0; i < kStatusPanelCount; ++i)
    statusPanels_[std::size_t(i)]->setText(editor_.StatusText(i));
  // While a message runs the facts give it their room.
  lblFacts_->setVisible(editor_.StatusText(kStatusPanelCount - 1).trimmed().isEmpty());
  prgBar_->setValue(editor_.ProgressPercent());
  prgBar_->setVisible(editor_.ProgressVisible());
  // Long operations run on this thread: show the change now.
  if (isVisible()) {
    prgBar_->repaint();
    statusBar()->repaint();
  }
}

// Widgets to editor --------------------------------------------------------------------

void TfrmGifMain::lvFilesSelectionChanged() {
  // Only the differences from the editor's flags are sent, deselections first. If the editor has
  // rows 0 and 1 selected and the list now has 1 and 2, row 0 is deselected and row 2 selected.
  const auto& rows = editor_.Rows();
  std::vector<int> selected, deselected;
  for (int i = 0; i < lvFiles_->topLevelItemCount() && i < int(rows.size()); ++i) {
    const bool now = lvFiles_->topLevelItem(i)->isSelected();
    if (now != rows[std::size_t(i)].selected)
      (now ? selected : deselected).push_back(i);
  }
  editor_.lvFilesSelectItems(deselected, false);
  editor_.lvFilesSelectItems(selected, true);
}

void TfrmGifMain::lvFilesMouseDown(Qt::MouseButton button, const QPoint& globalPosition) {
  // The editor hears of the press first, and only then does a right press open the popup, at the
  // screen point of the press.
  editor_.lvFilesMouseDown();
  if (button == Qt::RightButton)
    popupFrames_->popup(globalPosition);
}

// Window events ------------------------------------------------------------------------

void TfrmGifMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The rest runs only on the first show.
  if (shownBefore_)
    return;
  shownBefore_ = true;
  // The saved place is taken once; a window that jumped back after every
  // dialog would fight the user.
  if (!LoadFormPosition(*this, formInfoFile_))
    CenterOnWorkArea(*this);
  SyncCommandStates();
  // The window takes dropped files only from its first show on.
  setAcceptDrops(true);
}

void TfrmGifMain::closeEvent(QCloseEvent* event) {
  // When the editor refuses, the window stays open and nothing is saved.
  if (!editor_.CloseQuery()) {
    event->ignore();
    return;
  }
  editor_.Closing();
  // The position is written after the editor's Closing, while the window still has its geometry.
  SaveFormPosition(*this, formInfoFile_);
  event->accept();
}

void TfrmGifMain::dragEnterEvent(QDragEnterEvent* event) {
  // The same test as the frames list uses. Other drags are not accepted and are refused.
  if (event->mimeData()->hasUrls() && (event->possibleActions() & (Qt::CopyAction | Qt::LinkAction)))
    event->acceptProposedAction();
}

void TfrmGifMain::dropEvent(QDropEvent* event) {
  QStringList files;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile())
      files.append(url.toLocalFile());
  event->acceptProposedAction();
  // Every local path goes to the editor, which also gets the list when it is empty.
  editor_.FilesDropped(files);
}

} // namespace avuz
