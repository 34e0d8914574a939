#include "formats/SmfTrackBuilder.h"
#include "model/VDLTrack.h"
#include <algorithm>
#include <new>

namespace {
// Far more than a track holds; a larger hint from a damaged length is cut here.
constexpr size_t MaxReservedSlots = size_t {1} << 24;
} // namespace

SmfTrackBuilder::SmfTrackBuilder(VDLTrack& track, size_t reserve) : track(track)
{
    // Room for the expected events, so a typical track never grows its array.
    // Only a hint: the list grows as usual past it, and slots never used cost
    // no memory.
    if (reserve == 0)
        return;
    try {
        list.Reserve(static_cast<int32_t>(std::min(reserve, MaxReservedSlots)));
    } catch (const std::bad_alloc&) {
    }
}

void SmfTrackBuilder::FirstChannel(int channel)
{
    channelSeen = true;
    track.port = static_cast<uint8_t>(currentPort);
    track.channel = static_cast<uint8_t>(channel);
    lastChannel = channel;
    lastPort = currentPort;
}

void SmfTrackBuilder::AddChannelIfChanged()
{
    if (currentChannel >= 0 && (currentChannel != lastChannel || currentPort != lastPort)) {
        Add(EVENT_CHANNEL, 0, static_cast<uint16_t>(currentPort), static_cast<uint16_t>(currentChannel));
        lastChannel = currentChannel;
        lastPort = currentPort;
    }
}

void SmfTrackBuilder::Finish(uint32_t endTime)
{
    time = endTime;
    notes.ReleaseAll(time);
    Add(EVENT_END, 0, 0, 0);
    track.events.Swap(list);
    track.events.Normalize();
    if (exclusiveSeen && track.port == NoPortOrChannel) {
        track.port = 0;
        track.channel = 0;
    }
}
