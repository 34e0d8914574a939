/*
 * Turns the text typed into the lump change dialog into an operation and its operand. Parse picks
 * the operation from the first non-blank character and hands the rest to ReadNumber, which stops
 * at the end of the number, so trailing text such as "*2abc" is accepted. Division becomes
 * multiplication by the reciprocal, and subtraction becomes addition of the negated number.
 */
#include "model/LumpChangeExpression.h"
#include <charconv>
#include <cmath>

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal real number at the start of text (blanks and one sign allowed in
// front, anything may follow it). No hexadecimal, infinity or NaN forms.
std::optional<double> ReadNumber(std::string_view text)
{
    size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    // The sign is taken off here because std::from_chars rejects a leading '+'.
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // This test keeps out the "inf" and "nan" spellings that from_chars would accept.
    const bool digitFirst = pos < text.size() && IsDigit(text[pos]);
    const bool pointFirst = pos + 1 < text.size() && text[pos] == '.' && IsDigit(text[pos + 1]);
    if (!digitFirst && !pointFirst)
        return std::nullopt;
    double value = 0;
    const char* first = text.data() + pos;
    const std::from_chars_result read
        = std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
    if (read.ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}
} // namespace

std::optional<LumpChangeRequest> LumpChangeExpression::Parse(LumpParameter parameter, std::string_view text)
{
    size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    if (pos >= text.size())
        return std::nullopt;
    const char first = text[pos];
    LumpChangeRequest request;
    request.parameter = parameter;

    if (IsDigit(first)) {
        const std::optional<double> n = ReadNumber(text.substr(pos));
        if (!n)
            return std::nullopt;
        // Only whole digits may stand before '%': "150%" multiplies by 1.5, but in "12.5%" the
        // scan stops at the point, so the value is set to 12.5.
        size_t digitsEnd = pos;
        while (digitsEnd < text.size() && IsDigit(text[digitsEnd]))
            ++digitsEnd;
        if (digitsEnd < text.size() && text[digitsEnd] == '%') {
            request.operation = LumpOperation::Multiply;
            request.x = *n / 100.0;
        } else {
            request.operation = LumpOperation::Set;
            request.x = *n;
        }
        return request;
    }

    if (first != '*' && first != '/' && first != '+' && first != '-')
        return std::nullopt;
    // ReadNumber takes a sign of its own after the operator, so "+-5" adds -5 and "--5" adds 5.
    const std::optional<double> n = ReadNumber(text.substr(pos + 1));
    if (!n)
        return std::nullopt;
    switch (first) {
    case '*':
        request.operation = LumpOperation::Multiply;
        request.x = *n;
        break;
    case '/':
        if (*n == 0.0)
            return std::nullopt;
        request.operation = LumpOperation::Multiply;
        request.x = 1.0 / *n;
        // A tiny divisor such as 1e-310 is nonzero, yet its reciprocal overflows to infinity.
        if (!std::isfinite(request.x))
            return std::nullopt;
        break;
    case '+':
        request.operation = LumpOperation::Add;
        request.x = *n;
        break;
    default: // '-'
        request.operation = LumpOperation::Add;
        request.x = -*n;
        break;
    }
    return request;
}
