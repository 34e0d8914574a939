/*
 * Wraps std::thread with cooperative stop, pause and exit codes. Start launches StartRoutine,
 * which calls Run, records its exit code and wakes the waiters. The mutex guards the finished flag
 * and exit code, and one condition variable serves both the paused thread and those waiting for
 * its end.
 */
#include "base/Thread.h"
#include <chrono>
#include <sys/syscall.h>
#include <unistd.h>

Thread::~Thread()
{
    // A derived class stops its thread before this; if it did not, ask and wait
    // rather than leave a running thread behind an object that is gone.
    if (handle.joinable()) {
        RequestStop();
        // A thread cannot join itself, so on its own thread the handle is detached.
        if (handle.get_id() == std::this_thread::get_id())
            handle.detach();
        else
            handle.join();
    }
}

int32_t Thread::Run() { return 0; }

// The exception unwinds Run's stack, so its local objects are destroyed, and StartRoutine takes
// the code from it. A catch-all inside Run has to rethrow it.
void Thread::ExitSelf(int32_t code) { throw ExitRequest {code}; }

void Thread::Start()
{
    JoinIfFinished();
    {
        std::lock_guard<std::mutex> guard(mutex);
        finished = false;
        exitCode = StillActive;
    }
    stopRequested.store(false, std::memory_order_release);
    state.store(Running, std::memory_order_release);
    handle = std::thread([this] { StartRoutine(); });
}

void Thread::StartRoutine()
{
    threadId = static_cast<uint32_t>(::syscall(SYS_gettid));
    int32_t code;
    try {
        code = Run();
    } catch (const ExitRequest& request) {
        code = request.code;
    }
    {
        std::lock_guard<std::mutex> guard(mutex);
        // A code that Terminate stored earlier wins over the one Run returns.
        if (exitCode == StillActive)
            exitCode = code;
        finished = true;
        state.store(Finished, std::memory_order_release);
    }
    stateChanged.notify_all();
}

void Thread::Suspend() { state.store(Suspended, std::memory_order_release); }

void Thread::Continue()
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        // Keeps a finished thread from being marked as running again.
        if (finished)
            return;
        state.store(Running, std::memory_order_release);
    }
    stateChanged.notify_all();
}

void Thread::RequestStop()
{
    {
        // Setting the flag under the mutex keeps a waiter from missing the wake-up between its
        // test and its sleep.
        std::lock_guard<std::mutex> guard(mutex);
        stopRequested.store(true, std::memory_order_release);
    }
    stateChanged.notify_all();
}

bool Thread::WaitWhileSuspended()
{
    std::unique_lock<std::mutex> guard(mutex);
    stateChanged.wait(guard, [this] {
        return state.load(std::memory_order_acquire) != Suspended || stopRequested.load(std::memory_order_acquire);
    });
    return !stopRequested.load(std::memory_order_acquire);
}

void Thread::Terminate(int32_t code)
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (!finished)
            exitCode = code;
    }
    RequestStop();
    if (handle.joinable() && handle.get_id() != std::this_thread::get_id())
        handle.join();
    state.store(Finished, std::memory_order_release);
}

int32_t Thread::GetExitCode()
{
    std::lock_guard<std::mutex> guard(mutex);
    return exitCode;
}

bool Thread::StopAndWait(int32_t milliseconds)
{
    RequestStop();
    if (!handle.joinable())
        return true;
    {
        // std::thread has no timed join, so the limit applies to the finished flag; the join after
        // it only waits for the routine's last steps.
        std::unique_lock<std::mutex> guard(mutex);
        if (milliseconds < 0)
            stateChanged.wait(guard, [this] { return finished; });
        else if (!stateChanged.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return finished; }))
            return false;
    }
    if (handle.get_id() != std::this_thread::get_id())
        handle.join();
    return true;
}

// Waits for an earlier run however far it has got: the only test is whether a handle is left to
// join.
void Thread::JoinIfFinished()
{
    if (handle.joinable())
        handle.join();
}
