#pragma once

#include <QListWidget>

namespace avuz {

// A list whose horizontal scroll range stays wide enough for its widest
// entry, so long file paths can be read to their end.
class TListBoxHrz final : public QListWidget {
  Q_OBJECT

public:
  explicit TListBoxHrz(QWidget* parent = nullptr);

  // The scroll extent in pixels.
  int CurrentWidth() const { return currentWidth_; }

  void AddEntry(const QString& text);
  void InsertEntry(int row, const QString& text);
  void DeleteEntry(int row);
  void ClearEntries();
  // Entries exchange places; the texts keep their widths.
  void SwapEntries(int a, int b);

protected:
  void changeEvent(QEvent* event) override;

private:
  int EntryWidth(const QString& text) const;
  int TabWidth() const;
  void Recompute();
  void ApplyExtent();

  int currentWidth_ = 0;
};

} // namespace avuz
