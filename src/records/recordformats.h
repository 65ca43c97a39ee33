// The number formats of the record files, a file format of their own that
// later runs read back: the record file's decimal text and the companion's
// hexadecimal text, which keeps every bit.
#pragma once

#include "precision/profile.h"
#include "type/type.h"

inline constexpr RealFormat recordFormat =
    prof::select(RealFormat{"%+-#*.28Qf", 42, 128, false}, RealFormat{"%Lf", -1, longText, false});
inline constexpr RealFormat exactFormat =
    prof::select(RealFormat{"%Qa", -1, 128, false}, RealFormat{"%La", -1, longText, false});
