/*
 * Keeps a list widget's horizontal scroll range as wide as its widest entry by giving every row a
 * size hint of one shared width, currentWidth_. Adding an entry can only widen it, while deleting
 * or a font change measures every entry again through Recompute, and ApplyExtent pushes the width
 * onto each row.
 */
#include "dialogs/list_box_hrz.h"

#include <QEvent>
#include <QFontMetrics>
#include <algorithm>

namespace avuz {

TListBoxHrz::TListBoxHrz(QWidget* parent) : QListWidget(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

// An entry measures as its text plus two X characters in the current font.
int TListBoxHrz::EntryWidth(const QString& text) const { return fontMetrics().horizontalAdvance(text + "XX"); }

// A list box's tab stops are eight average characters apart.
int TListBoxHrz::TabWidth() const { return fontMetrics().averageCharWidth() * 8; }

void TListBoxHrz::AddEntry(const QString& text) { InsertEntry(count(), text); }

void TListBoxHrz::InsertEntry(int row, const QString& text) {
  insertItem(row, text);
  // Example: with a widest entry of 100 and tabs of 40 the width is 140, so a new entry of 130
  // keeps 140 and only sets its own row, while one of 150 makes it 190 and resizes every row.
  if (const int width = EntryWidth(text); width > currentWidth_) {
    currentWidth_ = width + TabWidth();
    ApplyExtent();
  } else {
    item(row)->setSizeHint(QSize(currentWidth_, sizeHintForRow(row)));
  }
}

void TListBoxHrz::DeleteEntry(int row) {
  delete takeItem(row);
  Recompute();
}

void TListBoxHrz::ClearEntries() {
  clear();
  currentWidth_ = 0;
}

void TListBoxHrz::SwapEntries(int a, int b) {
  const QString first = item(a)->text();
  item(a)->setText(item(b)->text());
  item(b)->setText(first);
}

void TListBoxHrz::changeEvent(QEvent* event) {
  QListWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange)
    Recompute();
}

void TListBoxHrz::Recompute() {
  int widest = 0;
  for (int i = 0; i < count(); ++i)
    widest = std::max(widest, EntryWidth(item(i)->text()));
  // An empty list has no extent at all rather than one tab.
  currentWidth_ = count() > 0 ? widest + TabWidth() : 0;
  ApplyExtent();
}

// Rows as wide as the extent give the view its horizontal scroll range.
void TListBoxHrz::ApplyExtent() {
  for (int i = 0; i < count(); ++i)
    item(i)->setSizeHint(QSize(currentWidth_, sizeHintForRow(i)));
}

} // namespace avuz
