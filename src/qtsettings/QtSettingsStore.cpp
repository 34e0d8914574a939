/*
 * Keeps settings in one QSettings object in INI format, either in the user scope or in a given
 * file. Names and texts pass between UTF-8 std::string and QString by explicit length. Each reader
 * looks the entry up by name and gives nullopt when it is missing. Byte arrays are kept apart from
 * the rest: ReadBytes returns nothing else, and the number and text readers refuse them.
 */
#include "qtsettings/QtSettingsStore.h"
#include <QByteArray>
#include <QVariant>

namespace {
QString Key(const std::string& name) { return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())); }
} // namespace

QtSettingsStore::QtSettingsStore()
    : settings_(
        QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ZP"), QStringLiteral("MIDI Sequencer Vardel"))
{}

QtSettingsStore::QtSettingsStore(const QString& iniFile) : settings_(iniFile, QSettings::IniFormat) {}

std::optional<int32_t> QtSettingsStore::ReadNumber(const std::string& name) const
{
    QVariant v = settings_.value(Key(name));
    if (!v.isValid() || v.typeId() == QMetaType::QByteArray)
        return std::nullopt;
    bool ok = false;
    // INI files hold text: accept any integer that fits in 32 bits (signed, or an
    // unsigned 32-bit number written by another tool).
    qlonglong n = v.toLongLong(&ok);
    // Text that is no integer, or a number such as 4294967296 that needs more than 32 bits, counts
    // as absent instead of being wrapped.
    if (!ok || n < INT32_MIN || n > UINT32_MAX)
        return std::nullopt;
    // Values above INT32_MAX keep their bit pattern: 4294967295 comes back as -1, and -1 passes
    // through 0xFFFFFFFF unchanged.
    return static_cast<int32_t>(static_cast<uint32_t>(n));
}

std::optional<std::string> QtSettingsStore::ReadString(const std::string& name) const
{
    QVariant v = settings_.value(Key(name));
    if (!v.isValid() || v.typeId() == QMetaType::QByteArray)
        return std::nullopt;
    // A string list (a value containing commas written unquoted by hand) reads back joined.
    QString text = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
    QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

std::optional<std::vector<uint8_t>> QtSettingsStore::ReadBytes(const std::string& name) const
{
    QVariant v = settings_.value(Key(name));
    if (!v.isValid() || v.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    QByteArray bytes = v.toByteArray();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void QtSettingsStore::WriteNumber(const std::string& name, int32_t value) { settings_.setValue(Key(name), value); }

void QtSettingsStore::WriteString(const std::string& name, const std::string& value)
{
    settings_.setValue(Key(name), QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
}

void QtSettingsStore::WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes)
{
    settings_.setValue(
        Key(name), QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
}

// QSettings may delay writes; sync puts pending changes into the file now.
void QtSettingsStore::Flush() { settings_.sync(); }
