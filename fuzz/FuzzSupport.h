#pragma once
// Shared by the fuzz targets: a failed property aborts, so libFuzzer and the
// replay runner both report the input that broke it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#define FUZZ_CHECK(cond)                                                                                               \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond);                           \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

// Splits a fuzz input into parts at each occurrence of a separator; the first
// `maxParts - 1` separators split, the rest stay inside the last part.
template <typename Visit>
void SplitInput(std::string_view input, std::string_view separator, size_t maxParts, Visit visit)
{
    size_t part = 0;
    while (part + 1 < maxParts) {
        size_t at = input.find(separator);
        if (at == std::string_view::npos)
            break;
        visit(part++, input.substr(0, at));
        input.remove_prefix(at + separator.size());
    }
    visit(part, input);
}

inline std::string_view AsText(const uint8_t* data, size_t size)
{
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
