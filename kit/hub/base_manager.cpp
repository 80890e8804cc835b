/*
 * Shares one static hub reference among all managers and tells destruction during play from
 * destruction at quit, which requires OnApplicationQuit to run before OnDestroy.
 */
#include "kit/hub/base_manager.h"

#include "kit/hub/pl_manager.h"

namespace Pellara::Hubwork {

engine::Ref<PLManager> BaseManager::PLMANAGER;

PLManager* BaseManager::plManager() const { return PLMANAGER.Get(); }
void BaseManager::SetPlManager(PLManager* hub) { PLMANAGER = engine::Ref<PLManager>(hub); }

void BaseManager::OnApplicationQuit() { isQuitting = true; }

void BaseManager::OnDestroy() {
    if (!isQuitting) OnDestroyNotQuitting();
}

} // namespace Pellara::Hubwork
