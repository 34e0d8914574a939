#pragma once
#include "formats/SmfDecoder.h"
#include "formats/SmfMessage.h"
#include "formats/SmfPassFilter.h"
#include <cstdint>
#include <span>
#include <vector>

// A track chunk decoded once for several passes over it (the eighteen of a
// format 0 file). Each pass gets the messages it wants, in their order and
// stored one after the other, followed by the track's End. A pass handed its
// list makes the same track as a pass over the whole chunk, since every message
// left out is one that pass ignores.
//
// Port prefixes concern every channel pass. A channel pass is given one only
// where it can matter: the port in force at the pass's first channel message,
// then each change of port, each of which puts an event into that track; so
// what is kept never grows faster than what the passes make of it.
class SmfDecodedTrack {
public:
    // The messages of one pass, one at a time, then End (again and again).
    class Source {
    public:
        void Next(SmfMessage& message) { message = at < messages.size() ? messages[at++] : end; }
        size_t Count() const { return messages.size(); }
        uint64_t Decoded() const { return 0; } // the track was decoded before the passes

    private:
        friend class SmfDecodedTrack;
        Source(std::span<const SmfMessage> messages, const SmfMessage& end) : messages(messages), end(end) {}
        std::span<const SmfMessage> messages;
        const SmfMessage& end;
        size_t at = 0;
    };

    SmfDecodedTrack(const uint8_t* begin, const uint8_t* end, std::span<const SmfPassFilter> passes);

    Source ForPass(size_t pass) const { return Source(wanted[pass], end); }
    uint64_t Messages() const { return decoded; }

private:
    void Route(const SmfMessage& message, uint64_t passes);
    void RoutePortPrefix(const SmfMessage& message);

    std::span<const SmfPassFilter> filters;
    std::vector<std::vector<SmfMessage>> wanted; // per pass
    std::vector<bool> channelSeen;               // per pass: a channel message has been handed to it
    uint64_t portPasses = 0;                     // passes that want port prefixes
    SmfMessage lastPortPrefix;                   // the one in force, status End while there is none
    SmfMessage end;
    uint64_t decoded = 0;
};
