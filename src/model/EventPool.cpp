#include "model/EventPool.h"
#include <new>

// First version: plain heap allocation.
namespace EventPool {
void* Allocate(size_t size) { return ::operator new(size); }
void Free(void* pointer, size_t size) noexcept { ::operator delete(pointer, size); }
size_t ReservedBytes() { return 0; }
size_t LiveCount() { return 0; }
}
