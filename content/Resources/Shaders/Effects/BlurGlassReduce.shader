{
  "name": "Effects/BlurGlassReduce",
  "passes": [
    {
      "name": "Reduce",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nout vec2 v_uv;\nvoid main() {\n    v_uv = a_uv;\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nuniform float _BlurSize;\nin vec2 v_uv;\nout vec4 fragColor;\n// Each texel of the reduced copy is the mean of the BlurSize x BlurSize block of the\n// camera image it covers, read texel by texel, so nothing between the samples is skipped.\nvoid main() {\n    ivec2 size = textureSize(_MainTex, 0);\n    int factor = clamp(int(_BlurSize + 0.5), 1, 10);\n    ivec2 origin = ivec2(floor(v_uv * vec2(size) / float(factor))) * factor;\n    vec4 sum = vec4(0.0);\n    for (int y = 0; y < factor; ++y)\n        for (int x = 0; x < factor; ++x)\n            sum += texelFetch(_MainTex, clamp(origin + ivec2(x, y), ivec2(0), size - 1), 0);\n    fragColor = sum / float(factor * factor);\n}\n"
    }
  ]
}