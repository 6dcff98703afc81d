#pragma once

#include <QTreeWidget>

namespace avuz {

// The frames list: a report view whose mouse presses are told after the
// list has handled them (selection first, as the handlers expect).
class TFramesList final : public QTreeWidget {
  Q_OBJECT

public:
  explicit TFramesList(QWidget* parent = nullptr);

signals:
  void mousePressed(Qt::MouseButton button, const QPoint& globalPosition);

protected:
  void mousePressEvent(QMouseEvent* event) override;
};

} // namespace avuz
