/*
 * Reads navmesh settings from JSON over a set of defaults, checking each known field against a
 * limits table. LoadNavSettings fetches the text and passes it to ReadNavSettings, which walks the
 * float table, the integer table and then the one boolean. A bad field is reported and skipped
 * while the rest still apply, so the result is usable even when the read returns false.
 */
#include "engine/nav/nav_settings.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <sstream>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"

namespace engine {

namespace {

// One row per float setting: its JSON key, the member it fills and its limits. A field added to
// NavSettings needs a row here, or its key is reported as unknown and ignored.
struct FloatField {
    const char* name;
    float NavSettings::*member;
    float min;
    float max;
    // True when min itself is not allowed, as for sizes that must be above zero; max is always
    // allowed.
    bool minExclusive;
};

// Limits as documented on NavSettings.
const FloatField kFloatFields[] = {
    {"cellSize", &NavSettings::cellSize, 0.0f, 100.0f, true},
    {"cellHeight", &NavSettings::cellHeight, 0.0f, 100.0f, true},
    {"agentHeight", &NavSettings::agentHeight, 0.0f, 1000.0f, true},
    {"agentRadius", &NavSettings::agentRadius, 0.0f, 1000.0f, false},
    {"agentMaxClimb", &NavSettings::agentMaxClimb, 0.0f, 1000.0f, false},
    {"agentMaxSlope", &NavSettings::agentMaxSlope, 0.0f, 89.9f, false},
    {"regionMinSize", &NavSettings::regionMinSize, 0.0f, 10000.0f, false},
    {"regionMergeSize", &NavSettings::regionMergeSize, 0.0f, 10000.0f, false},
    {"edgeMaxLength", &NavSettings::edgeMaxLength, 0.0f, 10000.0f, false},
    {"edgeMaxError", &NavSettings::edgeMaxError, 0.0f, 100.0f, false},
    {"detailSampleDistance", &NavSettings::detailSampleDistance, 0.0f, 1000.0f, false},
    {"detailSampleMaxError", &NavSettings::detailSampleMaxError, 0.0f, 1000.0f, false},
    {"maxAgentRadius", &NavSettings::maxAgentRadius, 0.0f, 1000.0f, true},
    {"bindSearchRadius", &NavSettings::bindSearchRadius, 0.0f, 1000.0f, true},
    {"bindSearchHeight", &NavSettings::bindSearchHeight, 0.0f, 1000.0f, true},
    {"destinationSearchRadius", &NavSettings::destinationSearchRadius, 0.0f, 1000.0f, true},
    {"destinationSearchHeight", &NavSettings::destinationSearchHeight, 0.0f, 1000.0f, true},
    {"repathInterval", &NavSettings::repathInterval, 0.0f, 3600.0f, false},
};

// Same as FloatField for whole numbers, with both limits allowed.
struct IntField {
    const char* name;
    int NavSettings::*member;
    int min;
    int max;
};

const IntField kIntFields[] = {
    {"vertsPerPoly", &NavSettings::vertsPerPoly, 3, 6},
    {"maxAgents", &NavSettings::maxAgents, 1, 1024},
    {"cachedTiles", &NavSettings::cachedTiles, 0, 64},
};

std::string Number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// "(0, 100]", "[0, 64]". Built by appending: GCC 12 warns on a sum starting with a literal at -O2.
std::string Range(double min, double max, bool minExclusive) {
    std::string out(minExclusive ? "(" : "[");
    out.append(Number(min)).append(", ").append(Number(max)).append("]");
    return out;
}

} // namespace

bool ReadNavSettings(const std::string& text, const std::string& fileName, NavSettings& out, Log& log,
                     std::string* firstError) {
    auto report = [&](const std::string& line) {
        log.Error(line);
        // Later errors are logged but do not replace the first one.
        if (firstError && firstError->empty()) *firstError = line;
    };
    nlohmann::json root;
    JsonTextError error;
    // Both whole-file failures return before any field is stored, so `out` stays as the caller
    // passed it.
    if (!ReadJsonText(text, root, error)) {
        report(fileName + ": " + error.Describe() + "; using the defaults");
        return false;
    }
    if (!root.is_object()) {
        report(fileName + ": /: not a JSON object of navmesh settings; using the defaults");
        return false;
    }
    bool ok = true;
    auto fail = [&](const std::string& field, const std::string& why) {
        report(fileName + ": /" + field + ": " + why + "; keeping the default");
        ok = false;
    };
    // Filled with the key of each table row, present in the file or not, for the unknown-key check
    // at the end.
    std::vector<std::string> known;
    for (const FloatField& f : kFloatFields) {
        known.emplace_back(f.name);
        auto it = root.find(f.name);
        if (it == root.end()) continue;
        const std::string range = Range(f.min, f.max, f.minExclusive);
        float v = 0;
        if (!JsonToFloat(*it, v)) {
            fail(f.name, "expected a number in " + range + ", got " + it->dump());
            continue;
        }
        // Written as negated comparisons so that NaN counts as out of range. With min 0, a
        // cellSize of 0 is rejected as !(0 > 0) is true, while an agentRadius of 0 passes as !(0
        // >= 0) is false.
        const bool belowMin = f.minExclusive ? !(v > f.min) : !(v >= f.min);
        if (belowMin || !(v <= f.max)) {
            fail(f.name, "out of range " + range + " (got " + it->dump() + ")");
            continue;
        }
        out.*f.member = v;
    }
    for (const IntField& f : kIntFields) {
        known.emplace_back(f.name);
        auto it = root.find(f.name);
        if (it == root.end()) continue;
        const std::string range = Range(f.min, f.max, false);
        // A number written with a fraction, such as 5.0, is a float to the JSON library and is
        // refused here.
        if (!it->is_number_integer()) {
            fail(f.name, "expected an integer in " + range + ", got " + it->dump());
            continue;
        }
        // Compared as long long before narrowing: 4294967297 cast to a 32-bit int would become 1
        // and pass as a valid maxAgents.
        const auto v = it->get<long long>();
        if (v < f.min || v > f.max) {
            fail(f.name, "out of range " + range + " (got " + it->dump() + ")");
            continue;
        }
        out.*f.member = static_cast<int>(v);
    }
    known.emplace_back("includeObstacles");
    if (auto it = root.find("includeObstacles"); it != root.end()) {
        if (it->is_boolean())
            out.includeObstacles = it->get<bool>();
        else
            fail("includeObstacles", "expected true or false");
    }
    // 0 turns detail sampling off; Recast needs at least 0.9 cells otherwise.
    if (root.contains("detailSampleDistance") && out.detailSampleDistance > 0 && out.detailSampleDistance < 0.9f) {
        fail("detailSampleDistance", "must be 0 or at least 0.9");
        // The table loop has already stored the value, since 0.5 lies within [0, 1000], so the
        // default has to be put back here.
        out.detailSampleDistance = NavSettings{}.detailSampleDistance;
    }
    for (const auto& [key, value] : root.items()) {
        bool isKnown = false;
        for (const std::string& k : known) isKnown = isKnown || k == key;
        if (!isKnown) log.Warning(fileName + ": /" + key + ": unknown navmesh setting, ignored");
    }
    return ok;
}

NavSettings LoadNavSettings(AssetDatabase& db, const std::string& path) {
    NavSettings settings;
    // Asking first makes an absent file a normal case that yields the defaults, with no load
    // attempted.
    if (!db.Exists(path, typeid(TextAsset))) return settings;
    auto text = db.Load<TextAsset>(path);
    if (!text) return settings; // the database has logged why
    std::string error;
    // The settings are returned even after an error, with the valid fields applied; the file is
    // counted once, under its first error.
    if (!ReadNavSettings(text->text, db.root() + "/" + path + ".json", settings, db.log(), &error))
        db.CountBrokenFile(error);
    return settings;
}

} // namespace engine
