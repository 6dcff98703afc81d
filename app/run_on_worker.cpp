#include "run_on_worker.h"

#include <QMetaObject>
#include <exception>
#include <thread>
#include <utility>

namespace avuz {

void RunOnWorker(const std::function<void(const PostToCaller& post)>& work, QEventLoop::ProcessEventsFlags flags) {
  // Posted to the loop, the calls end with it: none can outlive what they
  // refer to, and the quit posted last comes after all of them.
  QEventLoop loop;
  const PostToCaller post = [&loop](std::function<void()> call) {
    QMetaObject::invokeMethod(&loop, std::move(call), Qt::QueuedConnection);
  };
  std::exception_ptr error;
  std::thread worker([&] {
    try {
      work(post);
    } catch (...) {
      error = std::current_exception();
    }
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec(flags);
  worker.join();
  if (error)
    std::rethrow_exception(error);
}

} // namespace avuz
