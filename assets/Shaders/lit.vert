// Meshes of the 3D pass. The renderer prepends the #version line (desktop GL 3.3 core or GLES 3).
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;

uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uMainTexST; // scale in xy, offset in zw

out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;

void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPosition = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uMainTexST.xy + uMainTexST.zw;
    gl_Position = uViewProjection * world;
}
