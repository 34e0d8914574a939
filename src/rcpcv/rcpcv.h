/* Recomposer song converter: turns .RCP / .R36 / .G18 / .G36 song files into a
 * Standard MIDI File image (format 1) held by the library.
 *
 * Usage: h = rcpcvConvertFile(path, 0, 0, 0, 0); if h != 0, read rcpcvGetSMFLength(h)
 * bytes at rcpcvGetSMF(h), then rcpcvDeleteObject(h). Handles are small numbers from
 * an internal table (never pointers); 0 means the conversion failed. All functions
 * may be called from several threads at once. The program loads the library at run
 * time, so the function-pointer types below are what a dlsym() result is cast to.
 */
#ifndef RCPCV_RCPCV_H
#define RCPCV_RCPCV_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define RCPCV_API __declspec(dllexport)
#else
#define RCPCV_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Converts the file at path (a NUL-terminated file-system path). The four further
 * arguments are reserved; pass 0. Returns a handle, or 0 on failure. */
RCPCV_API uint32_t rcpcvConvertFile(
    const char* path, int32_t reserved1, int32_t reserved2, int32_t reserved3, int32_t reserved4);

/* The converted SMF bytes of a handle, owned by the library and valid until
 * rcpcvDeleteObject; NULL for an unknown handle. */
RCPCV_API const unsigned char* rcpcvGetSMF(uint32_t handle);

/* Length in bytes of the converted SMF; 0 for an unknown handle. */
RCPCV_API uint32_t rcpcvGetSMFLength(uint32_t handle);

/* Releases a conversion. Returns 1 when the handle existed, 0 otherwise. */
RCPCV_API int32_t rcpcvDeleteObject(uint32_t handle);

/* Converts a song image already in memory (same result as rcpcvConvertFile). */
RCPCV_API uint32_t rcpcvConvertMemory(const unsigned char* data, size_t size);

typedef uint32_t (*RcpcvConvertFileFn)(const char*, int32_t, int32_t, int32_t, int32_t);
typedef const unsigned char* (*RcpcvGetSMFFn)(uint32_t);
typedef uint32_t (*RcpcvGetSMFLengthFn)(uint32_t);
typedef int32_t (*RcpcvDeleteObjectFn)(uint32_t);
typedef uint32_t (*RcpcvConvertMemoryFn)(const unsigned char*, size_t);

#ifdef __cplusplus
}
#endif

#endif /* RCPCV_RCPCV_H */
