#include "game/core/data_manager.h"

#include <algorithm>
#include <cmath>

#include "shared/store/a_data_manager.h"

namespace Pellara {

// Stored values are brought into their valid range as they are read: a store edited by hand, or written by a
// faulty build, must not send the game to level 0 or overflow a counter.
int DataManager::GetLevel() const { return std::clamp(ADataManager::GetInt(LEVEL, DEFAULT_LEVEL), DEFAULT_LEVEL, MAX_LEVEL); }

int DataManager::NextLevel() {
    const int next = std::min(GetLevel() + 1, MAX_LEVEL);
    ADataManager::SetInt(LEVEL, next);
    return next;
}

int DataManager::PrevLevel() {
    const int prev = std::max(DEFAULT_LEVEL, GetLevel() - 1);
    ADataManager::SetInt(LEVEL, prev);
    return prev;
}

std::string DataManager::GetPseudo() const { return ADataManager::GetString(PSEUDO, "Player"); }
void DataManager::SetPseudo(const std::string& pseudo) { ADataManager::SetString(PSEUDO, pseudo); }
int DataManager::GetNumHand() const { return ADataManager::GetInt(NUM_HANDS, -1); }
void DataManager::SetNumHand(int num) { ADataManager::SetInt(NUM_HANDS, num); }
void DataManager::UnlockNumHand(int num) { ADataManager::SetInt(std::string(NUM_HANDS) + std::to_string(num), 1); }

bool DataManager::IsUnlockNumHand(int num) {
    UnlockNumHand(0);
    return ADataManager::GetInt(std::string(NUM_HANDS) + std::to_string(num), 0) == 1;
}

float DataManager::GetHandUnlock() const {
    const float stored = ADataManager::GetFloat(HAND_UNLOCK, 0);
    return std::isnan(stored) ? 0.0f : std::clamp(stored, 0.0f, 1.0f);
}
void DataManager::AddHandUnlock(float delta) { SetHandUnlock(GetHandUnlock() + delta); }
void DataManager::SetHandUnlock(float value) { ADataManager::SetFloat(HAND_UNLOCK, value); }
void DataManager::ResetHandUnlock() { SetHandUnlock(0); }
int DataManager::GetHandIndex() const { return std::max(0, ADataManager::GetInt(HAND_INDEX, 0)); }
void DataManager::SetHandIndex(int index) { ADataManager::SetInt(HAND_INDEX, index); }

} // namespace Pellara
