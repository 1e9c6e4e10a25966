/*
 * Runs tasks on a second thread that owns a message queue. The constructor starts Loop and waits
 * until that queue exists. Start stores the task and posts a marker; Loop runs the task and
 * signals done_, while Wait pumps the caller's messages until then. Both events are auto-reset, so
 * each signal releases one wait.
 */
#include "HostThread.h"

namespace host {
namespace {

constexpr UINT kRunTask = WM_APP + 0x31;

}  // namespace

void WaitHandlingMessages(HANDLE object)
{
    // The call returns WAIT_OBJECT_0 + 1 when messages arrive; the inner loop empties the queue,
    // sent messages included, before waiting again.
    while (MsgWaitForMultipleObjects(1, &object, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

HostThread::HostThread()
    : ready_(CreateEventW(nullptr, FALSE, FALSE, nullptr)), done_(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
    thread_ = std::thread([this] { Loop(); });
    // PostThreadMessageW fails on a thread without a queue, so nothing is posted until Loop has
    // set id_ and created its queue.
    WaitForSingleObject(ready_, INFINITE);
}

HostThread::~HostThread()
{
    // WM_QUIT makes GetMessageW answer 0 and Loop return, so join can finish.
    PostThreadMessageW(id_, WM_QUIT, 0, 0);
    thread_.join();
    CloseHandle(ready_);
    CloseHandle(done_);
}

void HostThread::Start(std::function<void()> task)
{
    // task_ is written before the post, and Loop reads it only after taking that message.
    task_ = std::move(task);
    PostThreadMessageW(id_, kRunTask, 0, 0);
}

void HostThread::Wait()
{
    WaitHandlingMessages(done_);
}

void HostThread::Run(std::function<void()> task)
{
    Start(std::move(task));
    Wait();
}

void HostThread::Loop()
{
    id_ = GetCurrentThreadId();
    MSG message;
    // The queue exists once the thread has asked it for a message.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    SetEvent(ready_);
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && message.message == kRunTask) {
            task_();
            SetEvent(done_);
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace host
