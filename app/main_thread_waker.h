#pragma once

#include <QObject>

namespace avuz {

// Runs the calls that painter threads hand to the UI thread: each call that
// starts waiting posts an event, and the event loop runs what is pending.
class TMainThreadWaker final : public QObject {
  Q_OBJECT

public:
  explicit TMainThreadWaker(QObject* parent = nullptr);
  ~TMainThreadWaker() override;

protected:
  bool event(QEvent* event) override;
};

} // namespace avuz
