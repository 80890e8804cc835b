#include "game/core/data_manager.h"

#include <algorithm>

#include "shared/store/a_data_manager.h"

namespace Pellara {

int DataManager::GetLevel() const { return ADataManager::GetInt(LEVEL, DEFAULT_LEVEL); }

int DataManager::NextLevel() {
    const int next = GetLevel() + 1;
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

float DataManager::GetHandUnlock() const { return ADataManager::GetFloat(HAND_UNLOCK, 0); }
void DataManager::AddHandUnlock(float delta) { SetHandUnlock(GetHandUnlock() + delta); }
void DataManager::SetHandUnlock(float value) { ADataManager::SetFloat(HAND_UNLOCK, value); }
void DataManager::ResetHandUnlock() { SetHandUnlock(0); }
int DataManager::GetHandIndex() const { return ADataManager::GetInt(HAND_INDEX, 0); }
void DataManager::SetHandIndex(int index) { ADataManager::SetInt(HAND_INDEX, index); }

} // namespace Pellara
