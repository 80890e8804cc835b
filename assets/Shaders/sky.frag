// Sky gradient by the elevation of the view direction (ground below the horizon, horizon to top above it),
// interpolated from the grid's vertices.
in vec3 vColor;

out vec4 fragColor;

void main() { fragColor = vec4(vColor, 1.0); }
