/*
 * Opens the FluidSynth library once and fills a table with the addresses of its functions. Load,
 * Error and Get all go through the same Instance, so whichever is called first does the work. The
 * define keeps the redirecting macros out, since they would rewrite the member names filled in
 * here.
 */
#define VARDEL_FLUID_NO_REDIRECT
#include "midi/FluidSynthLibrary.h"
#include <dlfcn.h>
#include <mutex>

namespace {
struct Loaded {
    FluidSynthLibrary functions;
    bool ok = false;
    std::string error;
};

Loaded& Instance()
{
    static Loaded loaded;
    static std::once_flag once;
    // An early return also counts as done, so a failed load is not tried again and its error stays
    // for the run.
    std::call_once(once, [] {
        // The soname of FluidSynth 2 (Debian 12: libfluidsynth3).
        void* handle = ::dlopen("libfluidsynth.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // dlerror may return null, which a std::string must not be built from.
            const char* why = ::dlerror();
            loaded.error = std::string("FluidSynth cannot be loaded: ") + (why ? why : "unknown error");
            return;
        }
#define VARDEL_FLUID_RESOLVE(name)                                                                                     \
    loaded.functions.name = reinterpret_cast<decltype(loaded.functions.name)>(::dlsym(handle, #name));                 \
    if (!loaded.functions.name) {                                                                                      \
        loaded.error = "FluidSynth lacks " #name;                                                                      \
        return;                                                                                                        \
    }
        // The first absent function ends the loading with ok still false, so a true Load means
        // that no pointer is null.
        VARDEL_FLUID_FUNCTIONS(VARDEL_FLUID_RESOLVE)
#undef VARDEL_FLUID_RESOLVE
        loaded.ok = true; // the library stays loaded for the rest of the run
    });
    return loaded;
}
} // namespace

bool FluidSynthLibrary::Load() { return Instance().ok; }

const std::string& FluidSynthLibrary::Error() { return Instance().error; }

const FluidSynthLibrary& FluidSynthLibrary::Get() { return Instance().functions; }
