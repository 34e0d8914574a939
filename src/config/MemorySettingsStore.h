/*
 * Implements the settings interface over a map of variants and adds direct access to its contents.
 * The stored alternative decides which of the Read methods finds a value.
 */
#pragma once
#include "config/SettingsStore.h"
#include <map>
#include <variant>

// A settings store in memory, for tests and for runs that must not touch the
// user's settings.
class MemorySettingsStore : public SettingsStore {
public:
    using Value = std::variant<int32_t, std::string, std::vector<uint8_t>>;

    std::optional<int32_t> ReadNumber(const std::string& name) const override;
    std::optional<std::string> ReadString(const std::string& name) const override;
    std::optional<std::vector<uint8_t>> ReadBytes(const std::string& name) const override;
    void WriteNumber(const std::string& name, int32_t value) override;
    void WriteString(const std::string& name, const std::string& value) override;
    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) override;

    // True for a value of any type, so a typed read of the same name can still return nothing.
    bool Contains(const std::string& name) const { return values_.count(name) != 0; }
    void Erase(const std::string& name) { values_.erase(name); }
    // Refers to the live map, so later writes and erasures show through it.
    const std::map<std::string, Value>& Values() const { return values_; }

private:
    std::map<std::string, Value> values_;
};
