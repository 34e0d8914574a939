/*
 * Copies one track slot into another, leaving a self-copy untouched.
 */
#include "model/VDLTrack.h"

void VDLTrack::CopyFrom(const VDLTrack& other)
{
    if (&other == this)
        return;
    VDLTrackHeader::operator=(other);
    events.Assign(other.events);
}
