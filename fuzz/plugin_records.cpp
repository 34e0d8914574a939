// The plug-in generation buffer walk and the edit-result rule, fed by a
// plug-in whose generator and editor hand back the fuzz input.
//
// Input: bytes 0-3 the editor's result (little-endian int32), then the
// generation buffer (zero-filled to its 65536 bytes; also what the editor
// writes into the edit buffer).
#include "FuzzSupport.h"
#include "config/DataTemplate.h"
#include "config/Plugin.h"
#include "config/PluginBlockView.h"
#include "model/Event.h"
#include "model/EventBase.h"
#include "model/EventList.h"
#include <algorithm>
#include <cstring>
#include <vector>

namespace {
std::span<const uint8_t> input;
int32_t editResult = 0;

int32_t Generate(void*, int32_t, uint8_t* buffer, int32_t size)
{
    std::memcpy(buffer, input.data(), std::min(input.size(), static_cast<size_t>(size)));
    return 1;
}

int32_t EditBlock(void*, uint8_t* block, int32_t size)
{
    std::memcpy(block, input.data(), std::min(input.size(), static_cast<size_t>(size)));
    return editResult;
}

Plugin& StubPlugin()
{
    static Plugin plugin(FUZZ_STUB_PLUGIN);
    plugin.generatePluginData = Generate;
    plugin.editPluginData = EditBlock;
    return plugin;
}

// What playback and the event list read of a block.
void ReadBlock(std::span<const uint8_t> block)
{
    PluginBlockView::Id1(block);
    PluginBlockView::Id2(block);
    PluginBlockView::Value(block);
    std::string_view name = PluginBlockView::Name(block);
    std::string_view text = PluginBlockView::ValueText(block);
    FUZZ_CHECK(name.empty()
        || (name.data() >= reinterpret_cast<const char*>(block.data())
            && name.data() + name.size() <= reinterpret_cast<const char*>(block.data() + block.size())));
    FUZZ_CHECK(text.empty()
        || (text.data() >= reinterpret_cast<const char*>(block.data())
            && text.data() + text.size() <= reinterpret_cast<const char*>(block.data() + block.size())));
    std::span<const uint8_t> message = PluginBlockView::Message(block);
    FUZZ_CHECK(message.empty()
        || (message.data() >= block.data() && message.data() + message.size() <= block.data() + block.size()));
    uint8_t out[200];
    FUZZ_CHECK(ExpandTemplate(message.data(), message.size(), out, sizeof out, 0, 0, 0) <= sizeof out);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    editResult
        = static_cast<int32_t>(data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24));
    input = std::span<const uint8_t>(data + 4, size - 4);
    Plugin& plugin = StubPlugin();

    EventList list;
    const bool generated = plugin.Generate(nullptr, 0, list);
    size_t blockBytes = 0;
    for (int32_t i = 0; i < list.Count(); ++i) {
        Event* event = list.At(i);
        FUZZ_CHECK(event != nullptr);
        if (event->kind != EVENT_PLUGIN)
            continue;
        FUZZ_CHECK(event->dataLength > 0);
        blockBytes += static_cast<size_t>(event->dataLength) + 2;
        ReadBlock(event->Data());
    }
    FUZZ_CHECK(blockBytes <= PluginBlock::GenerateBufferSize);
    (void)generated;

    // Edit the first few blocks; a result outside 1-256 leaves the block as it was.
    for (int32_t i = 0; i < std::min<int32_t>(list.Count(), 4); ++i) {
        Event* event = list.At(i);
        if (event->kind != EVENT_PLUGIN)
            continue;
        const std::vector<uint8_t> before(event->Data().begin(), event->Data().end());
        const int edited = plugin.Edit(nullptr, *event);
        if (edited == 0) {
            FUZZ_CHECK(editResult >= 1 && editResult <= PluginBlock::EditBufferSize);
            FUZZ_CHECK(event->dataLength == editResult);
        } else {
            FUZZ_CHECK(std::vector<uint8_t>(event->Data().begin(), event->Data().end()) == before);
        }
        ReadBlock(event->Data());
    }
    // An event without a block, and one of exactly the edit buffer's size.
    Event empty(EVENT_PLUGIN, 0, 0, 0, 0);
    plugin.Edit(nullptr, empty);
    ReadBlock(empty.Data());
    Event full(EVENT_PLUGIN, 0, 0, 0, 0);
    std::vector<uint8_t> block(PluginBlock::EditBufferSize, 0x41);
    std::copy_n(input.begin(), std::min(input.size(), block.size()), block.begin());
    full.SetData(block);
    if (plugin.Edit(nullptr, full) == 0)
        FUZZ_CHECK(full.dataLength == editResult);
    ReadBlock(full.Data());
    return 0;
}
