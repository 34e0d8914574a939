#pragma once
// Choices a conversion can be made with. The C entry points always use the defaults.

#include "rcpcv/ConversionBudget.h"
#include "rcpcv/TrackFlattener.h"

namespace rcpcv {

struct ConvertOptions {
    // E7 tempo: true = exact 60e6*64/(BPM*ratio); false = truncate the new BPM to an integer first.
    bool exactTempo = true;
    // E7 gradation: glide towards the new tempo instead of jumping.
    bool tempoGradation = true;
    // Note-off as "9n kk 00" (true) or "8n kk 40".
    bool noteOffAsNoteOn = true;
    // YamPara (D2): append a Roland-style checksum before F7 (some TG100/TG300 setups want it).
    bool yamahaChecksum = false;
    TrackFlattener::Settings loops;
    ConversionBudget limits;
};

} // namespace rcpcv
