#pragma once
// Vector types and the engine's rotation conventions: Y up, Z forward, X right (left-handed), Euler angles in
// degrees applied z, then x, then y. Euler angles read back lie in [0, 360) on each axis.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Linear RGBA, each channel in [0, 1].
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

namespace axis {
inline constexpr Vec3 Right{1, 0, 0};
inline constexpr Vec3 Up{0, 1, 0};
inline constexpr Vec3 Forward{0, 0, 1};
} // namespace axis

// Rotation from Euler degrees (x pitch, y yaw, z roll; applied z, then x, then y).
Quat EulerToQuat(const Vec3& degrees);
// Euler degrees of a rotation, each in [0, 360).
Vec3 QuatToEuler(const Quat& q);
// Wraps an angle in degrees into [0, 360).
float WrapDegrees(float degrees);
// The signed difference b - a wrapped into (-180, 180].
float DeltaAngle(float a, float b);

// Parses "#RGB", "#RRGGBB", "#RRGGBBAA" or a colour name (red, green, blue, white, black, yellow, cyan, magenta,
// gray/grey, clear, orange). False, with `out` unchanged, when the text is none of them.
bool ParseHtmlColor(const char* text, Color& out);

} // namespace engine
