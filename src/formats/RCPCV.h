#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One conversion of a Recomposer song (.RCP, .R36, .G18, .G36) into a Standard
// MIDI File image by the converter library, loaded at run time from the
// executable's folder. A process-wide use count keeps the library loaded while
// any conversion (or call) needs it.
class RCPCV {
public:
    // Loads the library if needed and converts the file.
    explicit RCPCV(const std::string& path);
    ~RCPCV();
    RCPCV(const RCPCV&) = delete;
    RCPCV& operator=(const RCPCV&) = delete;

    // A nonzero handle: the file was converted.
    bool Converted() const { return handle != 0; }
    // A copy of the converted bytes, taken while the conversion is alive; empty
    // for a failed conversion (zero handle, no pointer or a zero length).
    std::vector<uint8_t> SMF() const;

    // True when the library can be loaded and has its entry points.
    static bool Available();
    // Where the library is looked for (the executable's folder by default).
    static std::string LibraryPath();
    static void SetLibraryPath(const std::string& path);

private:
    uint32_t handle = 0;
    bool referenced = false;
};
