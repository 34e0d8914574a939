/*
 * Converts a song through a library opened at run time and hands back the result as bytes. One
 * process-wide record holds the module, its entry points and a use count, changed under a mutex. A
 * successful conversion object holds a count from construction to destruction, so its handle never
 * outlives the loaded module; shorter calls take a count for their own extent.
 */
#include "formats/RCPCV.h"
#include "base/DynamicLibrary.h"
#include "base/Paths.h"
#include "rcpcv/rcpcv.h"
#include <mutex>

namespace {
struct Library {
    std::mutex mutex;
    DynamicLibrary module;
    int uses = 0;
    std::string path;
    RcpcvConvertFileFn convertFile = nullptr;
    RcpcvGetSMFFn getSMF = nullptr;
    RcpcvGetSMFLengthFn getSMFLength = nullptr;
    RcpcvDeleteObjectFn deleteObject = nullptr;
};

Library& Shared()
{
    static Library library;
    return library;
}

// Loads the library when no one uses it yet; counts up only when it is loaded.
bool AddRef()
{
    Library& lib = Shared();
    std::lock_guard<std::mutex> guard(lib.mutex);
    if (lib.uses == 0) {
        std::string path = lib.path.empty() ? Paths::Join(Paths::ExecutableDir(), "librcpcv.so") : lib.path;
        if (!lib.module.Open(path))
            return false;
        lib.convertFile = reinterpret_cast<RcpcvConvertFileFn>(lib.module.Symbol("rcpcvConvertFile"));
        lib.getSMF = reinterpret_cast<RcpcvGetSMFFn>(lib.module.Symbol("rcpcvGetSMF"));
        lib.getSMFLength = reinterpret_cast<RcpcvGetSMFLengthFn>(lib.module.Symbol("rcpcvGetSMFLength"));
        lib.deleteObject = reinterpret_cast<RcpcvDeleteObjectFn>(lib.module.Symbol("rcpcvDeleteObject"));
        // One missing entry point counts as a failed load: the module is closed and uses stays 0,
        // so the next call tries again from the start.
        if (!lib.convertFile || !lib.getSMF || !lib.getSMFLength || !lib.deleteObject) {
            lib.module.Close();
            return false;
        }
    }
    ++lib.uses;
    return true;
}

void ReleaseRef()
{
    Library& lib = Shared();
    std::lock_guard<std::mutex> guard(lib.mutex);
    // The pointers are cleared with the last use, since they point into the module about to be
    // closed.
    if (lib.uses > 0 && --lib.uses == 0) {
        lib.convertFile = nullptr;
        lib.getSMF = nullptr;
        lib.getSMFLength = nullptr;
        lib.deleteObject = nullptr;
        lib.module.Close();
    }
}

// One reference for the extent of a call.
class Reference {
public:
    Reference() : held(AddRef()) {}
    ~Reference()
    {
        if (held)
            ReleaseRef();
    }
    bool held;
};
} // namespace

RCPCV::RCPCV(const std::string& path)
{
    referenced = AddRef();
    // The entry points are called without the mutex; the count taken above keeps them set. A zero
    // handle still keeps its count until destruction.
    if (referenced)
        handle = Shared().convertFile(path.c_str(), 0, 0, 0, 0);
}

RCPCV::~RCPCV()
{
    if (!referenced)
        return;
    // The handle must go before the count, which may unload the code that deletes it.
    if (handle != 0)
        Shared().deleteObject(handle);
    ReleaseRef();
}

std::vector<uint8_t> RCPCV::SMF() const
{
    if (handle == 0)
        return {};
    Reference ref;
    if (!ref.held)
        return {};
    const unsigned char* bytes = Shared().getSMF(handle);
    uint32_t length = Shared().getSMFLength(handle);
    if (!bytes || length == 0)
        return {};
    return std::vector<uint8_t>(bytes, bytes + length);
}

bool RCPCV::Available()
{
    Reference ref;
    return ref.held;
}

std::string RCPCV::LibraryPath()
{
    Library& lib = Shared();
    std::lock_guard<std::mutex> guard(lib.mutex);
    return lib.path.empty() ? Paths::Join(Paths::ExecutableDir(), "librcpcv.so") : lib.path;
}

void RCPCV::SetLibraryPath(const std::string& path)
{
    Library& lib = Shared();
    std::lock_guard<std::mutex> guard(lib.mutex);
    // A loaded module stays in use; the new path counts from the next load, when uses is 0 again.
    lib.path = path;
}
