{
  "name": "Effects/BlurGlass",
  "passes": [
    {
      "name": "Glass",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "Queue": "Transparent",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "SrcAlpha OneMinusSrcAlpha"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nuniform mat4 _MatrixMVP;\nout vec2 v_screen;\nout vec2 v_uv;\nvoid main() {\n    gl_Position = _MatrixMVP * vec4(a_position, 1.0);\n    v_screen = gl_Position.xy / gl_Position.w * 0.5 + 0.5;\n    v_uv = a_uv;\n}\n",
      "fragment": "uniform sampler2D _BlurGlassTex;\nuniform vec4 _Color;\nin vec2 v_screen;\nin vec2 v_uv;\nout vec4 fragColor;\n// Frosted glass: the reduced scene behind the panel under a 5 x 5 Gaussian of its texels\n// (nine bilinear taps, each between two texels, so the weights come from the filtering),\n// tinted by _Color (its alpha is how much of the tint shows), with a light rim so the\n// panel reads as a pane.\nvoid main() {\n    vec2 texel = 1.0 / vec2(textureSize(_BlurGlassTex, 0));\n    const float offset = 1.2;\n    const float w0 = 0.2270270270, w1 = 0.3162162162;\n    vec3 sum = vec3(0.0);\n    for (int y = -1; y <= 1; ++y)\n        for (int x = -1; x <= 1; ++x) {\n            float w = (x == 0 ? w0 : w1) * (y == 0 ? w0 : w1);\n            sum += texture(_BlurGlassTex, v_screen + vec2(x, y) * offset * texel).rgb * w;\n        }\n    sum /= (w0 + 2.0 * w1) * (w0 + 2.0 * w1);\n    vec3 tinted = mix(sum, _Color.rgb, _Color.a * 0.35);\n    vec2 edge = min(v_uv, 1.0 - v_uv);\n    float rim = 1.0 - smoothstep(0.0, 0.03, min(edge.x, edge.y));\n    fragColor = vec4(mix(tinted, vec3(1.0), rim * 0.5), 1.0);\n}\n"
    }
  ]
}