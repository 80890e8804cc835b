// Sky gradient by the elevation of the view direction: ground below the horizon, horizon to top above it.
in vec2 vNdc;

uniform mat4 uInverseViewProjection;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;

out vec4 fragColor;

void main() {
    vec4 nearPoint = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
    vec3 color = dir.y >= 0.0 ? mix(uSkyHorizon, uSkyTop, pow(dir.y, 0.6))
                              : mix(uSkyHorizon, uSkyGround, min(-dir.y * 4.0, 1.0));
    fragColor = vec4(color, 1.0);
}
