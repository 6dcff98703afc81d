/*
 * Implements a three-column frames list that reports the user's gestures as signals and leaves its
 * own rows alone. A drag of its own rows goes through QTreeWidget's handling until the drop. There
 * the move is cancelled and rowsDropped carries the insertion row from DropRow. A drag of URLs
 * from elsewhere is accepted as a copy or link and ends in filesDropped with the local paths.
 * Mouse presses are passed on after the base class has updated the selection, and keyboard menu
 * requests become a screen point under the current row.
 */
#include "frames_list.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace avuz {

TFramesList::TFramesList(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("lvFiles");
  setColumnCount(3);
  setHeaderLabels({"Frame", "Size", "Delay"});
  setColumnWidth(1, 120);
  setColumnWidth(2, 100);
  setIconSize(QSize(kThumbnailExtent, kThumbnailExtent));
  // Rows are dragged to a new place; the editor moves the frames.
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::InternalMove);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setItemsExpandable(false);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The captions take the room a wider window gives: the size and delay
  // need no more than theirs.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::Stretch);
}

QIcon TFramesList::ThumbnailIcon(const QImage& thumbnail) {
  if (thumbnail.isNull())
    return {};
  // The slot is at least kThumbnailExtent wide and as tall as the picture, which is centred in it.
  // For example, a 20 x 40 thumbnail gets a 40 x 40 transparent slot with the picture drawn at x =
  // 10, while a 60-wide one keeps its own width.
  QPixmap slot(std::max(kThumbnailExtent, thumbnail.width()), thumbnail.height());
  slot.fill(Qt::transparent);
  QPainter painter(&slot);
  painter.drawImage((slot.width() - thumbnail.width()) / 2, 0, thumbnail);
  painter.end();
  return QIcon(slot);
}

int TFramesList::DropRow(const QPoint& position) const {
  const QModelIndex index = indexAt(position);
  if (!index.isValid())
    return topLevelItemCount();
  const QRect row = visualRect(index);
  // A drop on the lower half of a row goes after it: below the centre of row 3 gives 4, above it
  // gives 3.
  return index.row() + (position.y() > row.center().y() ? 1 : 0);
}

namespace {

// Files are taken only when the source offers copy or link, so a drag that allows only a move is
// refused.
bool CarriesFiles(const QDropEvent& event) {
  return event.mimeData()->hasUrls() && (event.possibleActions() & (Qt::CopyAction | Qt::LinkAction));
}

} // namespace

void TFramesList::dragEnterEvent(QDragEnterEvent* event) {
  // Rows of this list, or files: pictures become frames where they land.
  if (event->source() == this)
    QTreeWidget::dragEnterEvent(event);
  else if (CarriesFiles(*event))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TFramesList::dragMoveEvent(QDragMoveEvent* event) {
  if (event->source() == this)
    QTreeWidget::dragMoveEvent(event);
  else if (CarriesFiles(*event))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TFramesList::dropEvent(QDropEvent* event) {
  if (event->source() != this) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
      if (url.isLocalFile())
        files.append(url.toLocalFile());
    // The drop is accepted even when no URL was a local file, and then no signal is sent.
    event->acceptProposedAction();
    if (!files.isEmpty())
      emit filesDropped(files, DropRow(event->position().toPoint()));
    return;
  }
  const int target = DropRow(event->position().toPoint());
  // The list itself changes nothing: the rows follow the document.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
  emit rowsDropped(target);
}

void TFramesList::mousePressEvent(QMouseEvent* event) {
  QTreeWidget::mousePressEvent(event);
  emit mousePressed(event->button(), event->globalPosition().toPoint());
}

void TFramesList::contextMenuEvent(QContextMenuEvent* event) {
  // A right press has opened the pop-up already.
  if (event->reason() == QContextMenuEvent::Mouse)
    return;
  const QRect current = currentItem() ? visualItemRect(currentItem()) : QRect();
  // Without a current item, or with one scrolled out of view, the menu opens at the viewport's
  // top-left corner.
  const QPoint at = current.isValid() ? current.bottomLeft() : QPoint(0, 0);
  emit contextMenuKeyPressed(viewport()->mapToGlobal(at));
}

} // namespace avuz
