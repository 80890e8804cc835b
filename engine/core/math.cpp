/*
 * Converts between Euler angles and quaternions, wraps angles, and parses colour text. The two
 * rotation functions must agree on the axis order, because QuatToEuler reads its angles from
 * matrix terms that hold for EulerToQuat's product only. WrapDegrees is the shared last step for
 * Euler output and the first for DeltaAngle.
 */
#include "engine/core/math.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace engine {

Quat EulerToQuat(const Vec3& d) {
    const Vec3 r = glm::radians(d);
    // Quaternion products act from right to left, so the z rotation comes first.
    return glm::angleAxis(r.y, axis::Up) * glm::angleAxis(r.x, axis::Right) * glm::angleAxis(r.z, axis::Forward);
}

float WrapDegrees(float degrees) {
    float w = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its input: -90 stays -90 and becomes 270 here.
    if (w < 0) w += 360.0f;
    // Adding 360 to a tiny negative such as -1e-9 rounds to exactly 360, which must become 0.
    if (w >= 360.0f) w -= 360.0f;
    return w;
}

float DeltaAngle(float a, float b) {
    float d = WrapDegrees(b - a);
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340 and becomes -20.
    // Exactly 180 stays positive.
    return d > 180.0f ? d - 360.0f : d;
}

Vec3 QuatToEuler(const Quat& q) {
    // With R = Ry * Rx * Rz: R(1,2) = -sin x, R(0,2) = sin y cos x, R(2,2) = cos y cos x,
    // R(1,0) = cos x sin z, R(1,1) = cos x cos z. glm matrices are indexed [column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto at = [&](int row, int col) { return m[col][row]; };
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    const float sx = glm::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx), y, z;
    // Near 90 degrees of pitch cos x approaches zero, so both arguments of each atan2 vanish and
    // the angles become noise.
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Looking straight up or down: roll folds into yaw.
        z = 0;
        // With z = 0 the first column of R is (cos y, 0, -sin y), which still gives the yaw.
        y = std::atan2(-at(2, 0), at(0, 0));
    }
    Vec3 deg = glm::degrees(Vec3(x, y, z));
    return {WrapDegrees(deg.x), WrapDegrees(deg.y), WrapDegrees(deg.z)};
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
} // namespace

bool ParseHtmlColor(const char* text, Color& out) {
    if (!text) return false;
    std::string s(text);
    if (!s.empty() && s[0] == '#') {
        std::string hex = s.substr(1);
        // Checking every digit first means HexDigit cannot return -1 in the sums below.
        for (char c : hex)
            if (HexDigit(c) < 0) return false;
        // Alpha stays 1 when the text has no alpha digits.
        float ch[4] = {1, 1, 1, 1};
        if (hex.size() == 3 || hex.size() == 4) {
            // Multiplying by 17 doubles the digit: 8 gives 136, which is 0x88, and f gives 255.
            for (size_t i = 0; i < hex.size(); ++i) ch[i] = static_cast<float>(HexDigit(hex[i]) * 17) / 255.0f;
        } else if (hex.size() == 6 || hex.size() == 8) {
            for (size_t i = 0; i < hex.size() / 2; ++i)
                ch[i] = static_cast<float>(HexDigit(hex[2 * i]) * 16 + HexDigit(hex[2 * i + 1])) / 255.0f;
        } else {
            return false;
        }
        out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    struct Named {
        const char* name;
        Color color;
    };
    static const Named names[] = {
        {"red", {1, 0, 0, 1}},        {"green", {0, 1, 0, 1}},   {"blue", {0, 0, 1, 1}},
        {"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},   {"yellow", {1, 0.92f, 0.016f, 1}},
        {"cyan", {0, 1, 1, 1}},       {"magenta", {1, 0, 1, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"clear", {0, 0, 0, 0}}, {"orange", {1, 0.647f, 0, 1}},
    };
    for (const Named& n : names) {
        if (strcasecmp(n.name, text) == 0) {
            out = n.color;
            return true;
        }
    }
    return false;
}

} // namespace engine
