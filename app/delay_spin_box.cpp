/*
 * Provides a QDoubleSpinBox for frame delays that reads both decimal marks as the locale's own,
 * clamps out-of-range typing to the nearest bound, and shows a blank while the mixed flag is set.
 * Typing or stepping clears that flag.
 */
#include "delay_spin_box.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

namespace avuz {

TDelaySpinBox::TDelaySpinBox(QWidget* parent) : QDoubleSpinBox(parent) {
  // Together with fixup below, an Intermediate entry is replaced by its nearest valid value when
  // editing ends.
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  setGroupSeparatorShown(false);
}

void TDelaySpinBox::SetMixed(bool mixed) {
  if (mixed_ == mixed)
    return;
  mixed_ = mixed;
  lineEdit()->setText(textFromValue(value()));
}

QString TDelaySpinBox::WithLocaleSeparator(QString text) const {
  const QString point = locale().decimalPoint();
  // Both marks become the locale's point: in a locale using ".", the text "1,5" reads as "1.5".
  text.replace(',', point).replace('.', point);
  return text;
}

QValidator::State TDelaySpinBox::validate(QString& text, int& position) const {
  // The blank shown for mixed frames must stay valid, or the correction would replace it.
  if (mixed_ && text.isEmpty())
    return QValidator::Acceptable;
  text = WithLocaleSeparator(text);
  bool number = false;
  const double typed = locale().toDouble(text.trimmed(), &number);
  // Out of range stays visible, to be set to the nearest bound when done.
  if (number && (typed > maximum() || typed < minimum()))
    return QValidator::Intermediate;
  return QDoubleSpinBox::validate(text, position);
}

double TDelaySpinBox::valueFromText(const QString& text) const {
  // Parsed here: the base class answers 0 for a number beyond the range,
  // which the correction would then keep.
  bool number = false;
  const double typed = locale().toDouble(WithLocaleSeparator(text).trimmed(), &number);
  return number ? typed : QDoubleSpinBox::valueFromText(WithLocaleSeparator(text));
}

void TDelaySpinBox::fixup(QString& text) const {
  bool number = false;
  const double typed = locale().toDouble(WithLocaleSeparator(text).trimmed(), &number);
  // With a maximum of 10, typing 25 leaves the text for 10.
  if (number)
    text = QDoubleSpinBox::textFromValue(std::clamp(typed, minimum(), maximum()));
  else
    QDoubleSpinBox::fixup(text);
}

QString TDelaySpinBox::textFromValue(double value) const {
  return mixed_ ? QString() : QDoubleSpinBox::textFromValue(value);
}

void TDelaySpinBox::stepBy(int steps) {
  mixed_ = false;
  QDoubleSpinBox::stepBy(steps);
}

void TDelaySpinBox::keyPressEvent(QKeyEvent* event) {
  // Only keys that produce text end the mixed state; arrows and modifiers keep the blank.
  if (!event->text().isEmpty())
    mixed_ = false;
  QDoubleSpinBox::keyPressEvent(event);
}

} // namespace avuz
