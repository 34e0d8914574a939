#pragma once
// Shared helpers: run the converter on an image and read the result back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RcpFixture.h"
#include "SmfReader.h"
#include "rcpcv/RcpConverter.h"

namespace rcpcv_test {

struct Converted {
    rcpcv::ConvertResult result;
    SmfFile smf;
    std::string readError;
    bool valid = false;
};

inline Converted ConvertBytes(const Bytes& image, const rcpcv::ConvertOptions& options = {})
{
    Converted c;
    c.result = rcpcv::RcpConverter::Convert(image.data(), image.size(), options);
    if (c.result.ok)
        c.valid = ReadSmf(c.result.smf.data(), c.result.smf.size(), c.smf, c.readError);
    return c;
}

// The events of a track without its name and end-of-track, or of the conductor
// without title, memo and end-of-track, as "tick: bytes" text.
inline std::string Events(const SmfTrack& track, bool conductor)
{
    std::vector<SmfEvent> kept;
    for (const SmfEvent& e : track.events) {
        if (e.IsMeta(0x03) || e.IsMeta(0x2F))
            continue;
        if (conductor && e.IsMeta(0x01))
            continue;
        kept.push_back(e);
    }
    return FormatEvents(kept);
}

inline std::string Canonical(const std::string& text) { return FormatEvents(ParseEvents(text)); }

inline std::string ReadFileBytes(const std::string& path)
{
    std::string data;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            data.append(buf, n);
        std::fclose(f);
    }
    return data;
}

inline Bytes SampleBytes(const char* name)
{
    const std::string s = ReadFileBytes(std::string(VARDEL_TEST_DATA_DIR) + "/samples/" + name);
    return Bytes(s.begin(), s.end());
}

} // namespace rcpcv_test
