/*
 * Holds settings of three types in one map and reads them back through a shared typed lookup. A
 * name has one value at a time, whatever its type.
 */
#include "config/MemorySettingsStore.h"

namespace {
template <typename T>
std::optional<T> Get(const std::map<std::string, MemorySettingsStore::Value>& values, const std::string& name)
{
    auto it = values.find(name);
    if (it == values.end())
        return std::nullopt;
    // get_if gives null on a type mismatch instead of throwing as std::get would.
    if (const T* v = std::get_if<T>(&it->second))
        return *v;
    return std::nullopt; // a value of another type reads as missing
}
} // namespace

std::optional<int32_t> MemorySettingsStore::ReadNumber(const std::string& name) const
{
    return Get<int32_t>(values_, name);
}

std::optional<std::string> MemorySettingsStore::ReadString(const std::string& name) const
{
    return Get<std::string>(values_, name);
}

std::optional<std::vector<uint8_t>> MemorySettingsStore::ReadBytes(const std::string& name) const
{
    return Get<std::vector<uint8_t>>(values_, name);
}

// Replaces the old value together with its type: after WriteString on the same name, ReadNumber
// finds nothing.
void MemorySettingsStore::WriteNumber(const std::string& name, int32_t value) { values_[name] = value; }

void MemorySettingsStore::WriteString(const std::string& name, const std::string& value) { values_[name] = value; }

void MemorySettingsStore::WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes)
{
    values_[name] = bytes;
}
