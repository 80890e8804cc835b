#pragma once
// RestScale: on an object that an attack clip grows (the yeti's wind, the ghost's black hole, the kraken's
// tentacle). Hiding it puts back the scale it had when it was created, so an attack cut short (the arm reset
// mid-clip) never leaves a live zone grown for the next run.
#include "engine/core/math.h"
#include "game/core/pl_behaviour.h"

namespace Pellara {

class RestScale : public PLBehaviour {
public:
    void Awake() override;
    void OnDisable() override;

    const engine::Vec3& restScale() const { return _restScale; }

private:
    engine::Vec3 _restScale{1};
};

} // namespace Pellara
