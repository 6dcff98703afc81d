/*
 * Connects the shared MainThreadQueue to the Qt event loop. Each wake posts a private event to
 * this object, and handling that event runs the queue's pending calls on the main thread.
 */
#include "main_thread_waker.h"

#include <QCoreApplication>
#include <QEvent>
#include <thread>

#include "common/main_thread_queue.h"

namespace avuz {

namespace {

const QEvent::Type kRunPendingEvent = QEvent::Type(QEvent::registerEventType());

} // namespace

TMainThreadWaker::TMainThreadWaker(QObject* parent) : QObject(parent) {
  MainThreadQueue& queue = MainThreadQueue::Instance();
  queue.SetMainThread(std::this_thread::get_id());
  // postEvent may be called from any thread.
  queue.SetWakeHandler([this] { QCoreApplication::postEvent(this, new QEvent(kRunPendingEvent)); });
}

// Removing the handler stops later wakes from posting to a destroyed object.
TMainThreadWaker::~TMainThreadWaker() { MainThreadQueue::Instance().SetWakeHandler(nullptr); }

bool TMainThreadWaker::event(QEvent* event) {
  if (event->type() != kRunPendingEvent)
    return QObject::event(event);
  MainThreadQueue::Instance().RunPending();
  return true;
}

} // namespace avuz
