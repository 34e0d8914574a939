#pragma once
#include <cstdint>
#include <string_view>

// A length typed into the event list's step or gate cell, in ticks. Text not
// starting with '*' is a plain non-negative number of ticks. Text starting
// with '*' is note-length notation: each number n adds resolution * 4 / n
// ticks (0 for n = 0), each '.' adds half of the value added last again, and
// any other character only separates numbers ("*4^8" is a quarter tied to an
// eighth, "*4." a dotted quarter). -1 when the text is not a length (or the
// length does not fit in 32 bits).
int64_t ParseLength(std::string_view text, int32_t resolution);
