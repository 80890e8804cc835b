// The sky as a coarse grid over the screen: each vertex turns its screen point into a view direction and takes
// the gradient's colour there, and pixels only interpolate (a full-screen pass with a per-pixel power costs a
// software rasterizer several milliseconds a frame). Grid size: uColumns x uRows cells, six vertices each.
uniform mat4 uInverseViewProjection;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform int uColumns;
uniform int uRows;

out vec3 vColor;

void main() {
    const ivec2 corners[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1), ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));
    int cell = gl_VertexID / 6;
    ivec2 corner = ivec2(cell % uColumns, cell / uColumns) + corners[gl_VertexID % 6];
    vec2 p = vec2(corner) / vec2(uColumns, uRows) * 2.0 - 1.0;
    vec4 nearPoint = uInverseViewProjection * vec4(p, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(p, 1.0, 1.0);
    vec3 dir = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
    vColor = dir.y >= 0.0 ? mix(uSkyHorizon, uSkyTop, pow(dir.y, 0.6))
                          : mix(uSkyHorizon, uSkyGround, min(-dir.y * 4.0, 1.0));
    gl_Position = vec4(p, 1.0, 1.0);
}
