/*
 * Lets the user choose the transparent colour of one frame, either from a 16-column grid of
 * swatches of the frame's colour table or by clicking a pixel in a preview of the frame. The
 * constructor renders the frame once, copies its pixel indices and its local or global table into
 * a private table, and starts from the frame's own transparent index when it has one. Mouse and
 * key events reach the form through TPaintBox, and each choice sets selectedIndex_ and
 * selectedColor_, moves the red TPicker frame and repaints the preview with that colour replaced
 * by the window background.
 */
#include "palette_form.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "bitmap_image.h"
#include "gif/gif_color_map.h"
#include "gif/gif_graphic_control.h"
#include "gif/gif_image.h"
#include "gif/gif_sub_image.h"

namespace avuz {

namespace {

constexpr int kCell = 15;
constexpr int kColumns = 16;
constexpr int kGridLeft = 8;
constexpr int kGridTop = 48;
// The grid box is 242 pixels square: one pixel of edge, sixteen cells of kCell, one pixel of edge.
constexpr int kGridExtent = 242;
// Clicks count from the grid's inner edge.
constexpr int kClickOrigin = 3;
// A coordinate of 243 passes this limit but gives (243 - 3) / 15 = 16, which CellAt then rejects
// as past the last column.
constexpr int kClickLimit = 243;
constexpr int kPreviewWidth = 265;
constexpr int kPreviewHeight = 241;
constexpr int kScrollMargin = 10;
constexpr int kButtonStrip = 39;
constexpr int kGap = 8;

// The dialog's own copy of the table shown: it belongs to no image.
class TWorkingColorMap final : public TGIFColorMap {
public:
  // Its overrides report no usage, a histogram of Count() zeros, and ignore diagnostics, index
  // remapping and change notices.
  void Diagnose(int, const std::string&) const override {}
  void CountUsage(std::vector<std::uint32_t>& histogram, const std::atomic<bool>*) const override {
    histogram.assign(std::size_t(Count()), 0);
  }
  void RemapIndices(std::span<const std::uint8_t>, const std::atomic<bool>*) override {}
  void ContentsChanged() override {}
};

// A paint box whose painting and clicks the form handles.
class TPaintBox final : public QWidget {
public:
  // Only the grid tracks the mouse with no button held, so its cursor can change over swatches.
  TPaintBox(TfrmPalette& form, QWidget* parent, bool grid) : QWidget(parent), form_(form), grid_(grid) {
    setMouseTracking(grid);
    // The swatches can be chosen from the keyboard too.
    if (grid)
      setFocusPolicy(Qt::StrongFocus);
  }

protected:
  void paintEvent(QPaintEvent* event) override {
    if (grid_)
      form_.PaintPalette(*this, event->rect());
    else
      form_.PaintImage(*this);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton)
      return;
    const QPoint at = event->position().toPoint();
    // The grid and the picture each pass the click to their own handler on the form, in the box's
    // own coordinates.
    grid_ ? form_.pbPaletteMouseDown(at.x(), at.y()) : form_.pbImageMouseDown(at.x(), at.y());
  }
  void keyPressEvent(QKeyEvent* event) override {
    // Keys the form does not use, and every key on the picture box, go on to the default handling.
    if (!grid_ || !form_.pbPaletteKeyDown(event->key()))
      QWidget::keyPressEvent(event);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (grid_)
      form_.pbPaletteMouseMove(event->position().toPoint().x(), event->position().toPoint().y());
  }

private:
  TfrmPalette& form_;
  bool grid_;
};

// The selection frame: a hollow square in a red pen two pixels wide.
class TPicker final : public QFrame {
public:
  using QFrame::QFrame;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(QPen(Qt::red, 2));
    painter.setBrush(Qt::NoBrush);
    // The one-pixel inset keeps the two-pixel pen wholly inside the frame's kCell square.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
};

// A dark top and left edge with a light bottom and right edge make the area look pressed in.
void DrawSunkenEdge(QPainter& painter, const QRect& area, const QPalette& colors) {
  painter.setPen(colors.color(QPalette::Dark));
  painter.drawLine(area.topLeft(), area.topRight());
  painter.drawLine(area.topLeft(), area.bottomLeft());
  painter.setPen(colors.color(QPalette::Light));
  painter.drawLine(area.bottomLeft(), area.bottomRight());
  painter.drawLine(area.topRight(), area.bottomRight());
}

// A two-pixel sunken rule reaching from kGap to kGap short of the right edge of a dialog width
// wide.
QFrame* Line(QWidget* parent, int top, int width) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(kGap, top, width - 2 * kGap, 2);
  return line;
}

} // namespace

TfrmPalette::TfrmPalette(TGIFImage& document, int frame, int index, TColor color, QWidget* parent)
    : QDialog(parent), selectedIndex_(index), selectedColor_(color) {
  setWindowTitle("Transparent Color");
  // The dialog is 8 + 242 + 8 + 265 + 8 = 531 pixels wide and 48 + 242 + 8 + 39 + 8 = 345 high.
  const int width = kGridLeft + kGridExtent + kGap + kPreviewWidth + kGap;
  const int height = kGridTop + kGridExtent + kGap + kButtonStrip + kGap;
  setFixedSize(width, height);

  lblCaption = new QLabel("Select a color from the color swatches or click on the image.", this);
  lblCaption->setObjectName("lblCaption");
  lblCaption->setGeometry(kGap, 12, width - 2 * kGap, 20);
  Line(this, 38, width);
  pbPalette = new TPaintBox(*this, this, true);
  pbPalette->setObjectName("pbPalette");
  pbPalette->setGeometry(kGridLeft, kGridTop, kGridExtent, kGridExtent);
  sbPreview = new QScrollArea(this);
  sbPreview->setObjectName("sbPreview");
  sbPreview->setGeometry(kGridLeft + kGridExtent + kGap, kGridTop, kPreviewWidth, kPreviewHeight);
  sbPreview->setWidgetResizable(false);
  // The paint box sits on a plain holder so it can be placed inside a larger scrollable area,
  // sized further below.
  auto* holder = new QWidget;
  pbImage = new TPaintBox(*this, holder, false);
  pbImage->setObjectName("pbImage");
  pbImage->setCursor(Qt::PointingHandCursor);
  sbPreview->setWidget(holder);
  Line(this, kGridTop + kGridExtent + kGap / 2, width)->setObjectName("bevBottom");
  btnOk = new QPushButton("OK", this);
  btnCancel = new QPushButton("Cancel", this);
  btnOk->setDefault(true);
  // Cancel sits kGap from the right and bottom, at x = 531 - 8 - 75 = 448; OK sits a button and a
  // gap to its left, at 531 - 16 - 150 = 365.
  btnCancel->setGeometry(width - kGap - 75, height - kGap - 27, 75, 25);
  btnOk->setGeometry(width - 2 * kGap - 150, height - kGap - 27, 75, 25);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  shpPicker = new TPicker(this);
  shpPicker->setObjectName("shpPicker");
  // Clicks pass through the frame to the grid below it.
  shpPicker->setAttribute(Qt::WA_TransparentForMouseEvents);
  shpPicker->resize(kCell, kCell);
  shpPicker->hide();

  // An empty document or a frame out of range leaves the picture, indices and table empty, and the
  // dialog keeps the index and colour it was given.
  if (!document.IsEmpty() && frame >= 0 && frame < document.Frames().Count()) {
    try {
      TGIFSubImage& shownFrame = document.Frames()[frame];
      if (const Bitmap* bitmap = shownFrame.RenderBitmap())
        picture_ = ToQImage(*bitmap).convertToFormat(QImage::Format_RGB32);
      // Read through const: the pixels stay shared with the kept steps.
      const std::uint8_t* indices = std::as_const(shownFrame).Indices();
      // Indices are kept only when there is one per rendered pixel, so pbImageMouseDown can read
      // them at y * width + x without further checks.
      if (indices && picture_.width() == shownFrame.Width() && picture_.height() == shownFrame.Height() &&
          shownFrame.IndicesSize() == std::size_t(picture_.width()) * std::size_t(picture_.height()))
        indices_.assign(indices, indices + shownFrame.IndicesSize());
      // The editor keeps no renderings of frames it does not show.
      shownFrame.DropBitmap();
      auto table = std::make_unique<TWorkingColorMap>();
      // A frame with its own table uses it; otherwise the document's global table supplies the
      // swatches.
      table->Assign(shownFrame.LocalMap().Count() > 0 ? static_cast<const TGIFColorMap&>(shownFrame.LocalMap())
                                                      : document.GlobalMap());
      table_ = std::move(table);
      // A frame already transparent starts with its own index and colour selected, in place of the
      // ones passed in.
      if (const TGIFGraphicControlExtension* control = shownFrame.ControlBlock();
          control && shownFrame.HasTransparency() && control->Transparent()) {
        selectedIndex_ = control->TransparentIndex();
        selectedColor_ = control->TransparentColor();
      }
    } catch (const std::exception&) {
      // A frame that cannot be shown leaves the grid and the picture empty.
      picture_ = QImage();
      indices_.clear();
      table_.reset();
    }
  }
  // The picture sits in the middle of the box, or at the margin when larger.
  // The box is not laid out before it is shown: its client area is its
  // inside less the scroll bars the picture will need.
  QSize client = sbPreview->contentsRect().size();
  const int bar = sbPreview->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sbPreview);
  // Example: with a client of 261 by 237 and a bar of 16, a 300 by 100 picture needs 320 wide, so
  // the horizontal bar takes the height down to 221; 120 high still fits, so the width stays.
  if (picture_.width() + 2 * kScrollMargin > client.width())
    client.rheight() -= bar;
  if (picture_.height() + 2 * kScrollMargin > client.height())
    client.rwidth() -= bar;
  // Continuing: left is kScrollMargin, 10, since 300 > 261, and top is (221 - 100) / 2 = 60; the
  // holder becomes 320 by 221.
  const int left = picture_.width() > client.width() ? kScrollMargin : (client.width() - picture_.width()) / 2;
  const int top = picture_.height() > client.height() ? kScrollMargin : (client.height() - picture_.height()) / 2;
  pbImage->setGeometry(left, top, picture_.width(), picture_.height());
  holder->resize(std::max(client.width(), picture_.width() + 2 * kScrollMargin),
                 std::max(client.height(), picture_.height() + 2 * kScrollMargin));
  sbPreview->horizontalScrollBar()->setValue(0);
  sbPreview->verticalScrollBar()->setValue(0);
  UpdateShownPicture();
  // No selection frame over a grid without swatches.
  if (TableCount() > 0)
    PlacePicker(selectedIndex_);
}

TfrmPalette::~TfrmPalette() = default;

// A frame that failed or was never read has no table, so it counts as zero swatches.
int TfrmPalette::TableCount() const { return table_ ? table_->Count() : 0; }

void TfrmPalette::PlacePicker(int index) {
  // A negative index, as from a clicked colour with no table entry, leaves the frame where it last
  // was.
  if (index < 0)
    return;
  // The frame sits one pixel inside the cell: index 33 is column 1, row 2, so it moves to 8 + 15 +
  // 1 = 24 across and 48 + 30 + 1 = 79 down.
  shpPicker->move(pbPalette->x() + (index % kColumns) * kCell + 1, pbPalette->y() + (index / kColumns) * kCell + 1);
  shpPicker->show();
  shpPicker->raise();
}

int TfrmPalette::CellAt(int x, int y) const {
  if (!table_ || table_->Count() == 0 || x < kClickOrigin || y < kClickOrigin || x > kClickLimit || y > kClickLimit)
    return -1;
  // Example: x = 20, y = 35 gives column 17 / 15 = 1 and row 32 / 15 = 2, so index 33, if the
  // table holds more than 33 colours.
  const int column = (x - kClickOrigin) / kCell, row = (y - kClickOrigin) / kCell;
  // The last pixel line is past the last column and row, not in the next row.
  if (column >= kColumns || row >= kColumns)
    return -1;
  const int index = column + row * kColumns;
  // Cells past the table's last colour are blank and do not count.
  return index < table_->Count() ? index : -1;
}

void TfrmPalette::pbPaletteMouseDown(int x, int y) {
  const int index = CellAt(x, y);
  if (index >= 0)
    ChooseSwatch(index);
}

void TfrmPalette::ChooseSwatch(int index) {
  selectedIndex_ = index;
  PlacePicker(index);
  // The shown callers reach here only with an index bounded by a non-empty table, so table_ is
  // set.
  selectedColor_ = table_->ColorAt(index);
  UpdateShownPicture();
}

bool TfrmPalette::pbPaletteKeyDown(int key) {
  const int count = TableCount();
  if (count == 0)
    return false;
  // A selection outside the table, such as -1 from a picture click, starts key moves from the
  // nearest end.
  const int from = std::clamp(selectedIndex_, 0, count - 1);
  int to = from;
  switch (key) {
  case Qt::Key_Left: to = from - 1; break;
  case Qt::Key_Right: to = from + 1; break;
  case Qt::Key_Up: to = from - kColumns; break;
  case Qt::Key_Down: to = from + kColumns; break;
  case Qt::Key_Home: to = 0; break;
  case Qt::Key_End: to = count - 1; break;
  default: return false;
  }
  // Moves stop at the first and the last swatch in use.
  if (to < 0 || to >= count)
    to = from;
  // Example: Up from swatch 5 gives -11, so swatch 5 is chosen again; returning true keeps the key
  // from the default handling.
  ChooseSwatch(to);
  return true;
}

void TfrmPalette::pbPaletteMouseMove(int x, int y) {
  pbPalette->setCursor(CellAt(x, y) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TfrmPalette::pbImageMouseDown(int x, int y) {
  // Clicks outside the picture, including any click on an empty one, are ignored.
  if (!picture_.valid(x, y))
    return;
  selectedColor_ = FromQColor(picture_.pixelColor(x, y));
  // The index first comes from looking the colour up in the table, and is -1 without a table.
  selectedIndex_ = table_ ? table_->Find(selectedColor_) : -1;
  // A table may hold the colour more than once: the entry of the pixel
  // clicked is the one that makes it transparent.
  if (!indices_.empty() && table_) {
    // indices_ holds one entry per pixel, row by row, so this is the clicked pixel's own table
    // index.
    const int own = indices_[std::size_t(y) * std::size_t(picture_.width()) + std::size_t(x)];
    if (own < table_->Count() && table_->ColorAt(own) == selectedColor_)
      selectedIndex_ = own;
  }
  UpdateShownPicture();
  PlacePicker(selectedIndex_);
}

void TfrmPalette::UpdateShownPicture() {
  // Writing through scanLine gives shown_ its own pixels, so picture_ keeps the original for the
  // next choice.
  shown_ = picture_;
  const QRgb chosen = ToQColor(selectedColor_).rgb();
  const QRgb background = palette().color(QPalette::Window).rgb();
  for (int y = 0; y < shown_.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(shown_.scanLine(y));
    for (int x = 0; x < shown_.width(); ++x)
      if ((row[x] & 0xFFFFFF) == (chosen & 0xFFFFFF))
        row[x] = background;
  }
  pbImage->update();
}

void TfrmPalette::PaintPalette(QWidget& box, const QRect& clip) {
  QPainter painter(&box);
  const int count = TableCount();
  if (count > 0) {
    // Only the cells the clip touches are painted: a clip from x = 1 to 30 gives columns 0 to 2.
    const int firstColumn = std::max(0, (clip.left() - 1) / kCell), lastColumn = std::min(kColumns - 1, clip.right() / kCell);
    const int firstRow = std::max(0, (clip.top() - 1) / kCell), lastRow = std::min(kColumns - 1, clip.bottom() / kCell);
    for (int row = firstRow; row <= lastRow; ++row) {
      for (int column = firstColumn; column <= lastColumn; ++column) {
        const int index = row * kColumns + column;
        // Cells start one pixel in, past the grid's own edge.
        const QRect cell(column * kCell + 1, row * kCell + 1, kCell, kCell);
        if (index < count) {
          DrawSunkenEdge(painter, cell.adjusted(0, 0, -1, -1), box.palette());
          painter.fillRect(cell.adjusted(1, 1, -1, -1), ToQColor(table_->ColorAt(index)));
        } else {
          // Cells past the table get the plain window colour.
          painter.fillRect(cell, box.palette().color(QPalette::Window));
        }
      }
    }
  }
  // The grid's sunken edge is drawn last, even around an empty table.
  DrawSunkenEdge(painter, box.rect().adjusted(0, 0, -1, -1), box.palette());
}

void TfrmPalette::PaintImage(QWidget& box) {
  QPainter painter(&box);
  // The window colour fills the box first, so an empty picture shows only background inside the
  // outline.
  painter.fillRect(box.rect(), palette().color(QPalette::Window));
  painter.drawImage(0, 0, shown_);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(box.rect().adjusted(0, 0, -1, -1));
}

} // namespace avuz
