#pragma once
// The converted SMF images handed out to callers, keyed by 32-bit handles.
// Handles count up from 1 and are never 0 and never a pointer. Thread-safe.

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace rcpcv {

class HandleTable {
public:
    static HandleTable& Instance();

    // Stores an image and returns its handle (0 only if every handle is in use).
    uint32_t Add(std::vector<uint8_t> bytes);
    // The image of a handle, or null. The image stays where it is until Remove.
    const std::vector<uint8_t>* Find(uint32_t handle) const;
    bool Remove(uint32_t handle);

private:
    mutable std::mutex mutex;
    std::unordered_map<uint32_t, std::unique_ptr<const std::vector<uint8_t>>> images;
    uint32_t next = 1;
};

} // namespace rcpcv
