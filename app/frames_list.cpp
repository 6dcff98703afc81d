#include "frames_list.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace avuz {

TFramesList::TFramesList(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("lvFiles");
  setColumnCount(2);
  setHeaderLabels({"Frame", "Size"});
  setColumnWidth(0, 296);
  setColumnWidth(1, 196);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setItemsExpandable(false);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setContextMenuPolicy(Qt::NoContextMenu);
  header()->setStretchLastSection(true);
}

void TFramesList::mousePressEvent(QMouseEvent* event) {
  QTreeWidget::mousePressEvent(event);
  emit mousePressed(event->button(), event->globalPosition().toPoint());
}

} // namespace avuz
