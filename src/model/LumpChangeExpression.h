#pragma once
#include "model/LumpChange.h"
#include <optional>
#include <string_view>

// What the lump change dialog returns on OK.
struct LumpChangeRequest {
    LumpParameter parameter = LumpParameter::Value;
    LumpOperation operation = LumpOperation::Multiply;
    double x = 1.0;

    friend bool operator==(const LumpChangeRequest&, const LumpChangeRequest&) = default;
};

// The expression typed into the lump change dialog:
//   "n"  set to n        "n%" multiply by n / 100 (only when the digits of n are directly followed by '%')
//   "*n" multiply by n   "/n" multiply by 1 / n
//   "+n" add n           "-n" add -n
// Leading blanks are skipped; n is a decimal real number, read the same in
// every locale. nullopt means cancelled: an empty text, any other first
// character, a missing or non-finite number, or a division by zero.
namespace LumpChangeExpression {
inline constexpr std::string_view DefaultText = "*1.0";

std::optional<LumpChangeRequest> Parse(LumpParameter parameter, std::string_view text);
} // namespace LumpChangeExpression
