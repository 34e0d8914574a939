/* The smallest plug-in library: it loads and names itself. The fuzz target
 * replaces its generator and editor with functions that return the fuzz input. */
#include <stdint.h>
#define EXPORT __attribute__((visibility("default")))
EXPORT const char* vpGetPluginName(void) { return "fuzz stub"; }
EXPORT const char* vpGetCopyright(void) { return ""; }
EXPORT void vpGetID(uint16_t* id1, uint16_t* id2)
{
    *id1 = 0x4655;
    *id2 = 0x5A5A;
}
EXPORT int32_t vpGetGroupIDs(void) { return 0; }
