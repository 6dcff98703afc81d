#pragma once

#include <QDoubleSpinBox>

namespace avuz {

// The delay box: takes both "1.5" and "1,5" whatever the locale (a comma
// must never turn into a thousands separator and read as 15), lets a value
// beyond the range be typed and then sets it to the nearest bound where the
// user sees it, and shows nothing while the selected frames differ.
class TDelaySpinBox final : public QDoubleSpinBox {
  Q_OBJECT

public:
  explicit TDelaySpinBox(QWidget* parent = nullptr);

  // Blank until the user types or steps.
  void SetMixed(bool mixed);
  bool Mixed() const { return mixed_; }

  QValidator::State validate(QString& text, int& position) const override;
  double valueFromText(const QString& text) const override;
  void fixup(QString& text) const override;
  QString textFromValue(double value) const override;
  void stepBy(int steps) override;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  QString WithLocaleSeparator(QString text) const;

  bool mixed_ = false;
};

} // namespace avuz
