#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// A thread wrapper. Stopping is cooperative: a looping Run checks stopRequested
// on every pass (and IsSuspended, where pausing makes sense); no thread is ever
// killed from outside, so no lock can be left held by a dead thread.
class Thread {
public:
    enum State : uint32_t { Suspended = 1, Running = 2, Finished = 3 };
    static constexpr int32_t StillActive = 259;

    Thread() = default;
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    virtual int32_t Run();
    // Ends the calling thread (which must be this one) with that exit code.
    [[noreturn]] virtual void ExitSelf(int32_t code);
    virtual void Start();
    // Marks the thread suspended; a cooperative Run waits in WaitWhileSuspended.
    virtual void Suspend();
    virtual void Continue();
    virtual void RequestStop();
    // Asks the thread to stop and waits for it without limit; the exit code
    // becomes `code`. (The thread is asked, not killed.)
    virtual void Terminate(int32_t code);
    virtual int32_t GetExitCode();
    // true unless the wait of at most `milliseconds` timed out.
    virtual bool StopAndWait(int32_t milliseconds);

    bool StopRequested() const { return stopRequested.load(std::memory_order_acquire); }
    State GetState() const { return state.load(std::memory_order_acquire); }
    uint32_t ThreadId() const { return threadId; }

protected:
    // For Run loops: sleeps while suspended; returns false once a stop is requested.
    bool WaitWhileSuspended();

private:
    struct ExitRequest {
        int32_t code;
    };
    void StartRoutine();
    void JoinIfFinished();

    std::thread handle;
    std::atomic<bool> stopRequested {false};
    uint32_t threadId = 0;
    std::atomic<State> state {Suspended};
    std::mutex mutex;
    std::condition_variable stateChanged;
    bool finished = false;
    int32_t exitCode = StillActive;
};
