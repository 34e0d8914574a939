#pragma once
// Warnings gathered during a conversion, capped so a hostile file cannot flood them.

#include <cstddef>
#include <string>
#include <vector>

namespace rcpcv {

inline constexpr std::size_t MaxWarnings = 200;

inline void AddWarning(std::vector<std::string>& warnings, std::string text)
{
    if (warnings.size() < MaxWarnings)
        warnings.push_back(std::move(text));
}

} // namespace rcpcv
