// A token/value parameter list taken from the variable arguments of a plain
// procedure form: pairs of (token, value pointer) up to the closing RI_NULL.
#pragma once

#include "RiTypes.h"

#include <cstdarg>
#include <vector>

struct RiParams {
    std::vector<RtToken> tokens;
    std::vector<RtPointer> values;

    RiParams() = default;
    explicit RiParams(va_list ap)
    {
        for (;;) {
            RtToken token = va_arg(ap, RtToken);
            if (!token) break;
            tokens.push_back(token);
            values.push_back(va_arg(ap, RtPointer));
        }
    }
    int count() const { return static_cast<int>(tokens.size()); }
};

// Links a new node of the current recording; false (and the payload released)
// when no recording is open.
class RtData;
bool RiRecord(int16_t code, RtData* payload);
