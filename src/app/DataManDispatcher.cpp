/*
 * Listeners form a linked list through their own next pointers, and a broadcast calls the
 * application handler first, then the listeners in the order they attached. Each running broadcast
 * keeps its position in a Walk on the stack, chained to the one it is nested in, so that Remove
 * can correct them all.
 */
#include "app/DataManDispatcher.h"

DataManDispatcher::~DataManDispatcher()
{
    if (attached)
        DispatcherRegistry::Instance().Remove(this);
}

void DataManDispatcher::Attach() { DispatcherRegistry::Instance().Append(this); }

void DataManDispatcher::Detach() { DispatcherRegistry::Instance().Remove(this); }

void DataManDispatcher::Notify(int, int, int) {}

DispatcherRegistry& DispatcherRegistry::Instance()
{
    static DispatcherRegistry registry;
    return registry;
}

void DispatcherRegistry::Append(DataManDispatcher* listener)
{
    // Linking a listener twice would reset its next pointer and cut off those behind it.
    if (listener->attached)
        return;
    listener->attached = true;
    listener->next = nullptr;
    if (tail)
        tail->next = listener;
    else
        head = listener;
    tail = listener;
}

void DispatcherRegistry::Remove(DataManDispatcher* listener)
{
    if (!listener->attached)
        return;
    DataManDispatcher* previous = nullptr;
    for (DataManDispatcher* node = head; node; previous = node, node = node->next) {
        if (node != listener)
            continue;
        if (previous)
            previous->next = node->next;
        else
            head = node->next;
        // Removing the only listener leaves both head and tail null.
        if (tail == node)
            tail = previous;
        break;
    }
    // With A, B and C attached, a walk calling A has B as its next; removing B moves it on to C.
    // This must come before the listener's next pointer is cleared.
    for (Walk* walk = walks; walk; walk = walk->outer) {
        if (walk->next == listener)
            walk->next = listener->next;
    }
    listener->attached = false;
    listener->next = nullptr;
}

void DispatcherRegistry::Broadcast(int code, int a, int b)
{
    if (applicationHandler)
        applicationHandler(code, a, b);
    Walk walk {head, walks};
    walks = &walk;
    // Unregister the walk even when a listener throws, so Remove never touches a dead frame.
    struct Unwind {
        Walk*& walks;
        Walk& walk;
        ~Unwind() { walks = walk.outer; }
    } unwind {walks, walk};
    while (DataManDispatcher* listener = walk.next) {
        // Advancing before the call lets a listener detach or delete itself in Notify.
        walk.next = listener->next;
        listener->Notify(code, a, b);
    }
}

void DispatcherRegistry::SetApplicationHandler(Handler handler) { applicationHandler = std::move(handler); }

int DispatcherRegistry::Count() const
{
    int count = 0;
    for (DataManDispatcher* node = head; node; node = node->next)
        ++count;
    return count;
}

void Broadcast(int code, int a, int b) { DispatcherRegistry::Instance().Broadcast(code, a, b); }
