/*
 * Owns converted images in a map from handle to heap-allocated vector, with one mutex guarding the
 * map and the counter. Since entries are pointers, rehashing does not move an image that Find has
 * returned.
 */
#include "rcpcv/HandleTable.h"

namespace rcpcv {

HandleTable& HandleTable::Instance()
{
    static HandleTable table;
    return table;
}

uint32_t HandleTable::Add(std::vector<uint8_t> bytes)
{
    auto image = std::make_unique<const std::vector<uint8_t>>(std::move(bytes));
    std::lock_guard<std::mutex> lock(mutex);
    // Keeps at least one nonzero handle free, so the search below ends.
    if (images.size() >= 0xFFFFFFFEu)
        return 0;
    // After a wrap-around, skip 0 and handles still in use.
    while (next == 0 || images.count(next) != 0)
        ++next;
    const uint32_t handle = next++;
    images.emplace(handle, std::move(image));
    return handle;
}

const std::vector<uint8_t>* HandleTable::Find(uint32_t handle) const
{
    std::lock_guard<std::mutex> lock(mutex);
    auto it = images.find(handle);
    return it == images.end() ? nullptr : it->second.get();
}

bool HandleTable::Remove(uint32_t handle)
{
    // Declared before the lock because locals are destroyed in reverse order.
    std::unique_ptr<const std::vector<uint8_t>> doomed; // freed outside the lock
    std::lock_guard<std::mutex> lock(mutex);
    auto it = images.find(handle);
    if (it == images.end())
        return false;
    doomed = std::move(it->second);
    images.erase(it);
    return true;
}

} // namespace rcpcv
