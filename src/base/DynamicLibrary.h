#pragma once
#include <string>

// A loaded shared library (dlopen), unloaded when destroyed.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;

    // Loads by absolute path; false with Error() set on failure.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return handle != nullptr; }
    void* Symbol(const char* name) const;
    const std::string& Error() const { return error; }

private:
    void* handle = nullptr;
    std::string error;
};
