/*
 * Matches step keywords as case-blind substrings of the steps argument, and builds the refusal
 * text from the same keyword table when none occurs.
 */
#include "run/steps.h"

#include <iterator>
#include <string>
#include <cstring>

int dostep(const char* keyword, const char* steps) { return strcasestr(steps, keyword) != nullptr; }

Status stepsKnown(const char* steps)
{
    for (const char* k : stepKeywords)
        if (dostep(k, steps)) return {};
    std::string text = std::string("main(): the steps \"") + steps + "\" name no step; the steps are";
    // Only the first keyword goes without a comma before it.
    for (std::size_t i = 0; i < std::size(stepKeywords); ++i) text += std::string(i ? "," : "") + " " + stepKeywords[i];
    return Status::failure(text + ". Giving up\n");
}
