// The two halves of the computation, each from its two sequences through
// their transforms to its result and record files.
#pragma once

#include "fft/transforms.h"
#include "records/record.h"
#include "run/run.h"
#include "run/workarrays.h"
#include "sequences/sequences.h"
#include "storage/array.h"
#include "type/status.h"

#include <functional>

// One input sequence of a half: its keywords, its files and its two steps.
struct Sequence {
    const char* makeKeyword;
    const char* forwardKeyword;
    const char* sequenceSuffix;
    const char* transformSuffix;
    Status (*make)(const RunConfig&, Array* sequence);
    SequenceMaker maker;  // its real factors, for a pair in one array
    Status (*forward)(const RunConfig&, WorkArrays&, Array* transform);
};

// One half of the computation: its two sequences and its result.
struct Half {
    const char* title;
    const char* resultKeyword;
    const char* recordSuffix;
    bool announceMapping;  // the odd half names every stored file it maps
    Pair pair;             // how its two forward transforms share one
    Sequence first, second;
    // result(first transform, second transform); the even result takes its
    // second sequence's transform first.
    std::function<ResultRecord(const Run&, const Array& first, const Array& second)> result;
    // The same from the pair's one array, separated in place.
    std::function<ResultRecord(const Run&, const SeparatedInPlace& pair)> packedResult;
};

extern const Half oddHalf;
extern const Half evenHalf;

// The sequence is made in this run, or transformed in it.
bool makes(const Run& run, const Sequence& seq);
bool transforms(const Run& run, const Sequence& seq);

// The half is computed in this run.
bool halfRuns(const Run& run, const Half& half);
// The half is computed, and at least one of its forward steps runs.
bool forwardRuns(const Run& run, const Half& half);

// Runs one half: its transforms, its result and its two record files.
Status computeHalf(const Run& run, const Half& half, WorkArrays& work, ResultRecord* record);
