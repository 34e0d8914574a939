#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The per-user persistent store of settings values (the registry key of the
// system): 32-bit numbers, strings (UTF-8) and raw bytes, each by value name.
// A read of a missing value, or of a value of another type, gives nothing; a
// write that fails is not reported.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::optional<int32_t> ReadNumber(const std::string& name) const = 0;
    virtual std::optional<std::string> ReadString(const std::string& name) const = 0;
    virtual std::optional<std::vector<uint8_t>> ReadBytes(const std::string& name) const = 0;
    virtual void WriteNumber(const std::string& name, int32_t value) = 0;
    virtual void WriteString(const std::string& name, const std::string& value) = 0;
    virtual void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) = 0;
    // Makes written values persistent now (a store may also do so on destruction).
    virtual void Flush() {}
};
