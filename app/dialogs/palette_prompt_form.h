#pragma once

#include <QDialog>

#include "import/palette_settings.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace avuz {

// "Palettes": how pictures with many colours become frames, and whether to
// ask again.
class TfrmPalettePrompt final : public QDialog {
  Q_OBJECT

public:
  explicit TfrmPalettePrompt(QWidget* parent = nullptr);

  // Shows the settings; values outside the choices leave the initial
  // choice (local palette, 256 colours, Floyd-Steinberg).
  void ShowSettings(const PaletteSettings& settings);
  // The controls' answer; useDefaults is the default box.
  PaletteSettings Results() const;

  QTabWidget* pages;
  QRadioButton* optAnimationSelf;
  QComboBox* cboMaxColorsAnimation;
  QRadioButton* optAnimationNS;
  QRadioButton* optAnimationLocal;
  QRadioButton* optDitherNearest;
  QRadioButton* optDitherFloyd;
  QComboBox* cboMaxColorsDither;
  QCheckBox* chkDefault;
  QPushButton* btnOk;
  QPushButton* btnCancel;
};

} // namespace avuz
