#pragma once
// ABTestingManager: puts the player, once and for good, into one sample of the game's current A/B test. Sample
// names carry the test generation as a prefix ("1-control", "1-a"); the drawn name is kept in the store
// ("PL_PLAYER_SAMPLE") through the hub's data manager. Test builds may report the configuration's forced sample
// instead, for the run only.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/hub/base_manager.h"

namespace Pellara::Hubwork {

class ABTestingManager : public BaseManager {
public:
    // The player's full sample name, drawing and storing one on first demand; "" when the game has no A/B test.
    std::string GetPlayerSample();
    // Whether the player's sample is ConvertSample(name); answered once per name and run.
    bool IsPlayerSample(const std::string& name);
    // Whether the player's sample belongs to the current generation and contains `name`.
    bool IsPlayerSampleContains(const std::string& name);

    // The full name of `sample`: the current generation, "-", the trimmed name; with allVersion only the trimmed
    // name. Reads the generation from the hub's configuration (1 when there is none).
    static std::string ConvertSample(const std::string& sample, bool allVersion = false);
    // "control" then every configured sample, all converted; empty when the configuration lists no sample.
    std::vector<std::string> GetABSamples() const;
    // 1 / number of samples (positive infinity when there is none).
    float GetABPercent() const;

    // Stores `sample`; none deletes the stored one.
    void SetSample(const std::optional<std::string>& sample);
    std::string GetSample() const;
    bool IsSample() const;
    // Draws a sample with the world's random generator and stores it, unless one is stored already.
    void GenerateSample();

    // The drawing rule: the first i with r < percent * (i + 1), the bound in single precision; "" when none.
    static std::string PickSample(const std::vector<std::string>& samples, float percent, float r);

    void Awake() override;
    void Start() override;

private:
    std::map<std::string, bool> _results;
    std::optional<std::string> _sample;
};

} // namespace Pellara::Hubwork
