#pragma once
#include "config/SettingsStore.h"
#include <QSettings>
#include <QString>

// The settings store of the program: QSettings in INI format under the user's
// configuration directory (organisation "ZP", application "MIDI Sequencer Vardel").
// Strings are stored as UTF-8 text, raw bytes as byte arrays.
class QtSettingsStore : public SettingsStore {
public:
    QtSettingsStore();
    // A store in a given INI file (tests, portable installations).
    explicit QtSettingsStore(const QString& iniFile);

    std::optional<int32_t> ReadNumber(const std::string& name) const override;
    std::optional<std::string> ReadString(const std::string& name) const override;
    std::optional<std::vector<uint8_t>> ReadBytes(const std::string& name) const override;
    void WriteNumber(const std::string& name, int32_t value) override;
    void WriteString(const std::string& name, const std::string& value) override;
    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) override;
    void Flush() override;

    QString FileName() const { return settings_.fileName(); }

private:
    mutable QSettings settings_;
};
