#pragma once
#include <functional>

// Change notification. Every view that shows song data derives from
// DataManDispatcher, attaches when it is created and detaches when it is
// destroyed. Broadcast runs the application's own handler first, then Notify of
// every attached listener in registration order. User interface thread only.
//
// Codes 1-255 report content changes (1 whole song, 2 track headers, 3 conductor,
// 4 events of one track); the higher codes report state changes.
namespace Notification {
constexpr int Song = 1;
constexpr int TrackHeader = 2;
constexpr int ConductorList = 3;
constexpr int TrackEvents = 4;
constexpr int Played = 256;
constexpr int PlayPosition = 512;
constexpr int Selection = 768;
constexpr int CurrentPosition = 1024;
constexpr int FollowPlay = 1280;
constexpr int ModulesReloaded = 1536;
// A code whose low byte is not zero changes song data and marks the song modified.
constexpr bool IsContentChange(int code) { return (code & 0xFF) != 0; }
} // namespace Notification

class DataManDispatcher {
public:
    DataManDispatcher() = default;
    DataManDispatcher(const DataManDispatcher&) = delete;
    DataManDispatcher& operator=(const DataManDispatcher&) = delete;
    // A listener destroyed while attached unlinks itself, so the registry never
    // holds a dangling entry.
    virtual ~DataManDispatcher();

    // Append this object at the tail of the registry (no effect when attached).
    virtual void Attach();
    // Unlink this object; safe while a Broadcast is walking the registry.
    virtual void Detach();
    virtual void Notify(int code, int a, int b);

    bool IsAttached() const { return attached; }

private:
    friend class DispatcherRegistry;
    DataManDispatcher* next = nullptr;
    bool attached = false;
};

// The singly linked registry with head and tail, in registration order.
class DispatcherRegistry {
public:
    using Handler = std::function<void(int code, int a, int b)>;

    static DispatcherRegistry& Instance();

    void Append(DataManDispatcher* listener);
    void Remove(DataManDispatcher* listener);
    void Broadcast(int code, int a, int b);
    // The application's own handler, run first by every Broadcast; empty for none.
    void SetApplicationHandler(Handler handler);
    int Count() const;

private:
    // A Broadcast in progress: the listener it visits next. Detach moves it on
    // when that listener leaves, so nested and self-detaching walks stay valid.
    struct Walk {
        DataManDispatcher* next;
        Walk* outer;
    };
    DataManDispatcher* head = nullptr;
    DataManDispatcher* tail = nullptr;
    Walk* walks = nullptr;
    Handler applicationHandler;
};

void Broadcast(int code, int a, int b);
