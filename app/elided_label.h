#pragma once

#include <QLabel>

namespace avuz {

// A one-line label that gives up width when its place is short: the text
// ends in an ellipsis instead of being cut mid-word at the edge.
class TElidedLabel final : public QLabel {
  Q_OBJECT

public:
  using QLabel::QLabel;

  // The text as drawn in the width the label has now.
  QString ShownText() const;

  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
};

} // namespace avuz
