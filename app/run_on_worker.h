#pragma once

#include <QEventLoop>
#include <functional>

namespace avuz {

// Hands a call back to the thread that started the work.
using PostToCaller = std::function<void(std::function<void()> call)>;

// Runs work on a thread of its own while the calling thread's event loop
// goes on painting and delivering posted calls (user input too, unless flags
// leave it out). Calls work posts run on the calling thread in the order
// posted, all before this returns. An error of work is thrown here.
void RunOnWorker(const std::function<void(const PostToCaller& post)>& work,
                 QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

} // namespace avuz
