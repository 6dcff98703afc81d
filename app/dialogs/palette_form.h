#pragma once

#include <QDialog>
#include <QImage>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/color_value.h"

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;

namespace avuz {

class TGIFColorMap;
class TGIFImage;

// The transparent colour picker: a frame's colour table as a grid of
// swatches beside the frame's picture. A click on a swatch or on the
// picture chooses the colour; the picture shows the chosen colour in the
// window's background colour, as it will look once transparent. Changes
// nothing in the document.
class TfrmPalette final : public QDialog {
  Q_OBJECT

public:
  // Shows frame (-1 for none) of document, starting at index and color;
  // a transparent frame starts at its own transparent colour.
  TfrmPalette(TGIFImage& document, int frame, int index, TColor color, QWidget* parent = nullptr);
  ~TfrmPalette() override;

  int SelectedIndex() const { return selectedIndex_; }
  TColor SelectedColor() const { return selectedColor_; }
  // The colours the grid shows; 0 without a table.
  int TableCount() const;
  // The frame's picture as shown, chosen colour replaced.
  const QImage& ShownPicture() const { return shown_; }

  // Mouse handlers, in the paint boxes' coordinates (left button).
  void pbPaletteMouseDown(int x, int y);
  void pbPaletteMouseMove(int x, int y);
  void pbImageMouseDown(int x, int y);
  // Arrow keys, Home and End on the focused grid move the choice among the
  // swatches in use; false for other keys.
  bool pbPaletteKeyDown(int key);

  // The cell index a click at x, y chooses; -1 outside the cells in use.
  int CellAt(int x, int y) const;
  void PaintPalette(QWidget& box, const QRect& clip);
  void PaintImage(QWidget& box);

  QLabel* lblCaption;
  QWidget* pbPalette;
  QScrollArea* sbPreview;
  QWidget* pbImage;
  QFrame* shpPicker;
  QPushButton* btnOk;
  QPushButton* btnCancel;

private:
  void PlacePicker(int index);
  // The swatch at index becomes the choice, shown on the picture.
  void ChooseSwatch(int index);
  void UpdateShownPicture();

  int selectedIndex_;
  TColor selectedColor_;
  QImage picture_;
  // The frame's colour indices, one per pixel of the picture; empty when
  // they do not match it.
  std::vector<std::uint8_t> indices_;
  QImage shown_;
  std::unique_ptr<TGIFColorMap> table_;
};

} // namespace avuz
