// Flat-colour look for a phone screen: wrapped Lambert from one directional light, a sky/ground ambient
// and a rim term that lifts silhouettes off the background; optional linear distance fog.
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;

uniform sampler2D uMainTex;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uUnlit;

uniform vec3 uToLight;      // unit vector towards the light
uniform vec3 uLightColor;   // colour times intensity
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uWrap;        // [0, 1]: how far light wraps past the terminator
uniform vec3 uRimColor;     // colour times strength
uniform vec3 uCameraPosition;
uniform vec4 uFogColor;     // a = 1 when fog is on
uniform vec2 uFogRange;     // start, end distance in metres

out vec4 fragColor;

void main() {
    vec4 base = texture(uMainTex, vUv) * uColor;
    vec3 color;
    if (uUnlit != 0) {
        color = base.rgb;
    } else {
        vec3 n = normalize(vNormal);
        vec3 toEye = normalize(uCameraPosition - vWorldPosition);
        float diffuse = max((dot(n, uToLight) + uWrap) / (1.0 + uWrap), 0.0);
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0);
        color = base.rgb * (ambient + uLightColor * diffuse) + uRimColor * rim;
        // A soft shoulder above 0.8 keeps brightly lit light surfaces from flattening into white.
        vec3 over = max(color - 0.8, 0.0);
        color = min(color, 0.8) + 0.2 * (1.0 - exp(-over / 0.2));
    }
    color += uEmission;
    if (uFogColor.a > 0.5) {
        float d = distance(uCameraPosition, vWorldPosition);
        float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
        color = mix(color, uFogColor.rgb, f);
    }
    fragColor = vec4(color, base.a);
}
