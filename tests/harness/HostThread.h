#pragma once
// A second thread of the editor with a message loop of its own: it runs the tasks it is given
// there, and between them handles its messages (windows it made, messages other threads send
// it), as an editor's other user-interface threads do. The thread that waits for a task handles
// its own messages meanwhile, so that either may send to the other.
#include <windows.h>

#include <functional>
#include <thread>

namespace host {

class HostThread {
public:
    HostThread();
    // Ends the loop; windows the thread still has go with it.
    ~HostThread();
    HostThread(const HostThread&) = delete;
    HostThread& operator=(const HostThread&) = delete;

    // Starts the task on the thread and returns at once.
    void Start(std::function<void()> task);
    // Waits for the task started last, handling the calling thread's messages meanwhile.
    void Wait();
    // Both.
    void Run(std::function<void()> task);

private:
    void Loop();

    HANDLE ready_;
    HANDLE done_;
    std::function<void()> task_;
    std::thread thread_;
    DWORD id_ = 0;
};

// Handles the calling thread's messages until the object is signalled.
void WaitHandlingMessages(HANDLE object);

}  // namespace host
