/*
 * Draws the label's text on one line, cut at the right with an ellipsis to fit the contents width.
 * It also lowers the minimum width hint to what an ellipsis alone needs, so layouts can shrink the
 * label.
 */
#include "elided_label.h"

#include <QPainter>
#include <algorithm>

namespace avuz {

QString TElidedLabel::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize TElidedLabel::minimumSizeHint() const {
  const QSize full = QLabel::minimumSizeHint();
  // For example, a full hint 120 wide with an ellipsis 8 wide and no margins gives a minimum width
  // of 8; a text narrower than that keeps its own width.
  const int ellipsisWidth = fontMetrics().horizontalAdvance(QChar(0x2026));
  const QMargins margins = contentsMargins();
  return {std::min(full.width(), ellipsisWidth + margins.left() + margins.right()), full.height()};
}

void TElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  // The text is always drawn on a single line, and the label's alignment still applies within the
  // contents rectangle.
  painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, ShownText());
}

} // namespace avuz
