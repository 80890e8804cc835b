#pragma once
// DataManager: the typed front of the player's persisted progress. Nothing is cached: every read goes to the
// store, every write goes to it at once.
#include <string>

#include "game/core/pl_behaviour.h"

namespace Pellara {

class DataManager : public PLBehaviour {
public:
    static constexpr const char* PSEUDO = "PSEUDO";
    static constexpr const char* LEVEL = "LEVEL";
    static constexpr const char* NUM_HANDS = "NUM_HANDS";
    static constexpr const char* HAND_UNLOCK = "HAND_UNLOCK";
    static constexpr const char* HAND_INDEX = "HAND_INDEX";
    static constexpr int DEFAULT_LEVEL = 1;
    // The highest level number kept; a stored level is read within [DEFAULT_LEVEL, MAX_LEVEL].
    static constexpr int MAX_LEVEL = 1000000;

    // The level to play next, from 1.
    int GetLevel() const;
    int NextLevel();
    int PrevLevel();
    std::string GetPseudo() const;
    void SetPseudo(const std::string& pseudo);
    int GetNumHand() const;
    void SetNumHand(int num);
    void UnlockNumHand(int num);
    // Hand 0 always counts as unlocked.
    bool IsUnlockNumHand(int num);
    // Progress towards the next hand, 0 to 1.
    float GetHandUnlock() const;
    void AddHandUnlock(float delta);
    void SetHandUnlock(float value);
    void ResetHandUnlock();
    // Index of the next hand to unlock.
    int GetHandIndex() const;
    void SetHandIndex(int index);
};

} // namespace Pellara
