#pragma once

#include <QIcon>
#include <QImage>
#include <QTreeWidget>

namespace avuz {

// The frames list: a report view whose mouse presses are told after the
// list has handled them (selection first, as the handlers expect).
class TFramesList final : public QTreeWidget {
  Q_OBJECT

public:
  static constexpr int kThumbnailExtent = 40;

  explicit TFramesList(QWidget* parent = nullptr);
  // The row's picture, as wide as any other row's so that the captions
  // line up whatever the frames' shapes; null for a null thumbnail.
  static QIcon ThumbnailIcon(const QImage& thumbnail);
  // The row a drop at position puts the dragged rows in front of; the row
  // count for below the last row.
  int DropRow(const QPoint& position) const;

signals:
  void mousePressed(Qt::MouseButton button, const QPoint& globalPosition);
  // The menu key or Shift+F10: the pop-up opens at the current row.
  void contextMenuKeyPressed(const QPoint& globalPosition);
  // The selected rows were dragged in front of row target.
  void rowsDropped(int target);
  // Files from elsewhere were dropped in front of row target.
  void filesDropped(const QStringList& files, int target);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

} // namespace avuz
