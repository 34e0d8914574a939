/*
 * Loads a shared library, looks up its entry points by name and passes event data through them.
 * The constructor gathers names, ids and groups once; after that Generate turns a buffer of
 * records into events, Edit sends one event's data out and back, and the setters change the data
 * in place. Entry points may be absent, so each call is made only after its pointer was tested.
 */
#include "config/Plugin.h"
#include "base/TranslatableText.h"
#include "base/VardelError.h"
#include "model/Event.h"
#include "model/EventList.h"
#include <algorithm>
#include <cstring>

namespace {
// Proc is deduced from the member passed in, so the cast follows that member's declared function
// type.
template <typename Proc>
void Find(const DynamicLibrary& library, const char* symbol, Proc& proc)
{
    proc = reinterpret_cast<Proc>(library.Symbol(symbol));
}

// Low byte first, read byte by byte, so p needs no alignment: 34 12 gives 0x1234.
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
} // namespace

Plugin::Plugin(const std::string& libraryPath) : path(libraryPath)
{
    // Must come first, as the symbol lookups need an open library.
    if (!library.Open(path))
        throw VardelError(
            MessageText(QT_TRANSLATE_NOOP("Messages", "%1: 無効なモジュールです (%2)"), {path, library.Error()}));
    Find(library, "vpGetPluginName", getPluginName);
    Find(library, "vpGetCopyright", getCopyright);
    Find(library, "vpGetID", getID);
    Find(library, "vpGetGroupIDs", getGroupIDs);
    Find(library, "vpGetDisplayNameOfGroupID", getDisplayNameOfGroupID);
    Find(library, "vpGeneratePluginData", generatePluginData);
    Find(library, "vpEditPluginData", editPluginData);
    Find(library, "vpSetValue", setValue);
    Find(library, "vpSetString", setString);
    Find(library, "vpConfigDialog", configDialog);

    if (getPluginName) {
        const char* text = getPluginName();
        name = text ? text : "";
    }
    if (getCopyright) {
        const char* text = getCopyright();
        copyright = text ? text : "";
    }
    if (getID)
        getID(&id1, &id2);
    int32_t count = getGroupIDs ? getGroupIDs() : 0;
    // Groups are listed only when both functions exist; otherwise the list stays empty.
    if (count > 0 && getDisplayNameOfGroupID) {
        groups.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            uint16_t groupId = 0;
            // The index goes in, and the group's id comes back through the second argument.
            const char* text = getDisplayNameOfGroupID(i, &groupId);
            groups[static_cast<size_t>(i)].name = text ? text : "";
            groups[static_cast<size_t>(i)].id = groupId;
        }
    }
}

bool Plugin::Generate(void* window, int32_t groupId, EventList& list) const
{
    if (!generatePluginData)
        return false;
    constexpr int32_t size = PluginBlock::GenerateBufferSize;
    // Filled with zeros so that the space after the last record reads as length 0, which ends the
    // loop below.
    std::vector<uint8_t> buffer(static_cast<size_t>(size), 0);
    // A zero result leaves the caller's list untouched, since it is cleared only after this point.
    if (generatePluginData(window, groupId, buffer.data(), size) == 0)
        return false;

    list.Clear();
    int32_t offset = 0;
    int32_t total = 0;
    bool ok = true;
    while (offset + 2 <= size) {
        // Each record is a 2-byte length followed by its data. Records of 3 and 5 bytes start at
        // offsets 0 and 5 and bring the total to 5 and then 12.
        int32_t length = Read16(buffer.data() + offset);
        if (length == 0)
            break;
        // The records and their headers must fit in 65535 bytes; checked before
        // the record is copied, so a lying length never reads past the buffer.
        total += length + 2;
        if (total > size - 1) {
            // Events from the records before this one stay in the list even though the result is
            // false.
            ok = false;
            break;
        }
        auto event = std::make_unique<Event>(EVENT_PLUGIN, 0, 0, 0, 0);
        event->SetData(std::span<const uint8_t>(buffer.data() + offset + 2, static_cast<size_t>(length)));
        list.Append(std::move(event));
        offset += length + 2;
    }
    list.Normalize();
    return ok;
}

int Plugin::Edit(void* window, Event& event) const
{
    if (!editPluginData)
        return -1;
    constexpr int32_t size = PluginBlock::EditBufferSize;
    if (event.dataLength > size)
        return 1; // would not fit the edit buffer: refused, not cut
    uint8_t buffer[size] = {};
    // Skipped for an event without data, whose pointer may be null.
    if (event.dataLength > 0)
        std::memcpy(buffer, event.data.get(), static_cast<size_t>(event.dataLength));
    int32_t result = editPluginData(window, buffer, size);
    // The result is the new data length. Anything outside 1 to size leaves the event unchanged and
    // returns 1; 0 means the event was updated and -1 that the library has no edit function.
    if (result < 1 || result > size)
        return 1;
    event.SetData(std::span<const uint8_t>(buffer, static_cast<size_t>(result)));
    return 0;
}

bool Plugin::SetValue(Event& event, uint32_t value) const
{
    if (!setValue || !event.data)
        return false;
    // Works directly on the event's own bytes, with the length passed by value, so the data cannot
    // change size here.
    setValue(event.data.get(), event.dataLength, value);
    return true;
}

bool Plugin::SetString(Event& event, const char* text) const
{
    // As in SetValue, false means that nothing was called, either for want of the function or of
    // event data.
    if (!setString || !event.data)
        return false;
    setString(event.data.get(), event.dataLength, text);
    return true;
}
