#include "formats/SmfDecodedTrack.h"
#include "formats/SmfMetaHandler.h"
#include <array>
#include <bit>

namespace {
constexpr uint8_t PortPrefix = 0x21;

// One class per meta type, then exclusive, exclusive packet, and one per
// channel-message status.
constexpr size_t MetaClasses = 256;
constexpr size_t ExclusiveClass = MetaClasses;
constexpr size_t PacketClass = MetaClasses + 1;
constexpr size_t FirstChannelClass = MetaClasses + 2;
constexpr size_t Classes = FirstChannelClass + 0x70;

size_t ClassOf(const SmfMessage& message)
{
    if (message.status < 0xF0)
        return FirstChannelClass + message.status - 0x80;
    if (message.status == SmfMessage::Meta)
        return message.first;
    return message.status == SmfMessage::Exclusive ? ExclusiveClass : PacketClass;
}

int PortOf(const SmfMessage& message)
{
    if (message.length < 1 || message.payload[0] > SmfMetaHandler::MaxPort)
        return -1; // ignored by every pass
    return message.payload[0];
}
} // namespace

SmfDecodedTrack::SmfDecodedTrack(const uint8_t* begin, const uint8_t* end, std::span<const SmfPassFilter> passes)
    : filters(passes), wanted(passes.size()), channelSeen(passes.size(), false)
{
    // Which passes want a message depends only on its status and meta type:
    // one mask of passes per class, made once from the filters.
    std::array<uint64_t, Classes> passMask {};
    for (size_t p = 0; p < passes.size() && p < 64; ++p) {
        const uint64_t bit = uint64_t {1} << p;
        for (size_t type = 0; type < MetaClasses; ++type) {
            if (passes[p].Wants(SmfMessage::Meta, static_cast<uint8_t>(type)))
                passMask[type] |= bit;
        }
        if (passes[p].Wants(SmfMessage::Exclusive, 0))
            passMask[ExclusiveClass] |= bit;
        if (passes[p].Wants(SmfMessage::ExclusivePacket, 0))
            passMask[PacketClass] |= bit;
        for (size_t status = 0x80; status < 0xF0; ++status) {
            if (passes[p].Wants(static_cast<uint8_t>(status), 0))
                passMask[FirstChannelClass + status - 0x80] |= bit;
        }
    }
    portPasses = passMask[PortPrefix];
    passMask[PortPrefix] = 0;

    SmfDecoder decoder(begin, end);
    SmfMessage message;
    for (;;) {
        decoder.Next(message);
        if (message.status == SmfMessage::End)
            break;
        if (message.status == SmfMessage::Meta && message.first == PortPrefix) {
            RoutePortPrefix(message);
            continue;
        }
        if (const uint64_t mask = passMask[ClassOf(message)])
            Route(message, mask);
    }
    this->end = message;
    decoded = decoder.Messages();
}

void SmfDecodedTrack::Route(const SmfMessage& message, uint64_t passes)
{
    const bool channel = message.IsChannel();
    for (; passes; passes &= passes - 1) {
        const size_t pass = static_cast<size_t>(std::countr_zero(passes));
        if (channel && !channelSeen[pass]) [[unlikely]] {
            // The port in force reaches the pass before its first channel message.
            channelSeen[pass] = true;
            if (lastPortPrefix.status != SmfMessage::End && ((portPasses >> pass) & 1))
                wanted[pass].push_back(lastPortPrefix);
        }
        wanted[pass].push_back(message);
    }
}

void SmfDecodedTrack::RoutePortPrefix(const SmfMessage& message)
{
    const int port = PortOf(message);
    const int current = lastPortPrefix.status == SmfMessage::End ? 0 : PortOf(lastPortPrefix);
    // A prefix that keeps the port in force (or names no port) changes nothing in any pass.
    if (port < 0 || port == current)
        return;
    lastPortPrefix = message;
    for (uint64_t passes = portPasses; passes; passes &= passes - 1) {
        const size_t pass = static_cast<size_t>(std::countr_zero(passes));
        // Before its first channel message the pass only needs the port in force then.
        if (channelSeen[pass] || filters[pass].channels == 0)
            wanted[pass].push_back(message);
    }
}
