#pragma once
// Renders the parameter file's effects and music loops to mono samples. The result is the same, sample for
// sample, on every run: noise comes from a seeded generator and nothing depends on the clock or on threads.
#include "tools/sfxgen/sfx_params.h"

#include <vector>

namespace sfxgen {

// Samples at `sampleRate` Hz, normalised so the loudest one is +-effect.peak (all zero only if every layer is),
// without the trailing samples that would round to silence.
std::vector<float> RenderEffect(const Effect& effect, int sampleRate);

// Exactly music.loopSteps steps long; sounds ringing past the end are folded onto the start so the loop joins
// without a seam. Normalised to +-music.peak.
std::vector<float> RenderMusic(const Music& music, int sampleRate);

}  // namespace sfxgen
