#pragma once
// BaseManager: base of every kit manager. It holds the hub reference shared by all managers and the quit
// and destroy hooks.
#include "engine/core/component.h"

namespace Pellara::Hubwork {

class PLManager;

class BaseManager : public engine::Behaviour {
public:
    // The hub; written by the hub's creation step, read by every manager.
    static engine::Ref<PLManager> PLMANAGER;
    PLManager* plManager() const;
    void SetPlManager(PLManager* hub);

    bool isQuitting = false;

    void OnApplicationQuit() override;
    void OnDestroy() override;
    // Runs when the manager is destroyed during play (not while the application quits).
    virtual void OnDestroyNotQuitting() {}
};

} // namespace Pellara::Hubwork
