/*
 * Wraps one dlopen handle, where null means nothing is loaded; a move leaves null behind, so two
 * objects never close the same handle.
 */
#include "base/DynamicLibrary.h"
#include <dlfcn.h>
#include <utility>

DynamicLibrary::~DynamicLibrary() { Close(); }

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle(std::exchange(other.handle, nullptr)), error(std::move(other.error))
{}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept
{
    if (this != &other) {
        Close();
        handle = std::exchange(other.handle, nullptr);
        error = std::move(other.error);
    }
    return *this;
}

bool DynamicLibrary::Open(const std::string& path)
{
    // The library held before is let go even if the new load fails; pointers from its Symbol must
    // not be used afterwards.
    Close();
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message when read, so it is called once and kept.
        const char* message = dlerror();
        error = message ? message : "dlopen failed";
        return false;
    }
    error.clear();
    return true;
}

void DynamicLibrary::Close()
{
    if (handle) {
        dlclose(handle);
        handle = nullptr;
    }
}

void* DynamicLibrary::Symbol(const char* name) const { return handle ? dlsym(handle, name) : nullptr; }
