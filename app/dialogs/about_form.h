#pragma once

#include <QDialog>

namespace avuz {

// The About box: product, version and what the program is for.
class TfrmAboutRedAvuzidar final : public QDialog {
  Q_OBJECT

public:
  explicit TfrmAboutRedAvuzidar(QWidget* parent = nullptr);
};

} // namespace avuz
