/*
 * Maps an ad format to its label, with "INTER" for values outside the enum.
 */
#include "engine/sdk/ad_mediation_sdk.h"

namespace engine {

const char* AdFormatLabel(AdFormat format) {
    switch (format) {
    case AdFormat::Interstitial: return "INTER";
    case AdFormat::Rewarded: return "REWARDED";
    case AdFormat::Banner: return "BANNER";
    }
    return "INTER";
}

} // namespace engine
