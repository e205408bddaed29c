{
  "name": "Effects/ChineseInkSurfaceBlur",
  "passes": [
    {
      "name": "ChineseInkSurfaceBlur",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nout vec2 v_uv;\nvoid main() {\n    v_uv = a_uv;\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nuniform sampler2D _ChineseInkTex;\nuniform sampler2D _ChineseInkEdgeTex;\nin vec2 v_uv;\nout vec4 fragColor;\nvoid main() {\n    vec2 t = 1.0 / vec2(textureSize(_MainTex, 0));\n    vec3 centre = texture(_ChineseInkTex, v_uv).rgb;\n    // Surface blur: neighbours of like colour are averaged, unlike ones left out, so\n    // washes go flat without running over the strokes.\n    vec3 sum = vec3(0.0);\n    float weight = 0.0;\n    for (int y = -2; y <= 2; ++y)\n        for (int x = -2; x <= 2; ++x) {\n            vec3 s = texture(_ChineseInkTex, v_uv + vec2(float(x), float(y)) * t * 1.5).rgb;\n            float w = max(0.0, 1.0 - length(s - centre) * 2.5);\n            sum += s * w;\n            weight += w;\n        }\n    vec3 wash = sum / max(weight, 1e-4);\n    // Ink tones: a few flat levels of grey on warm paper, a hint of the original hue.\n    float l = dot(wash, vec3(0.299, 0.587, 0.114));\n    float level = floor(l * 4.0 + 0.5) / 4.0;\n    vec3 paper = vec3(0.96, 0.93, 0.86);\n    vec3 ink = paper * mix(0.12, 1.0, level);\n    ink = mix(ink, wash * paper, 0.15);\n    float edge = texture(_ChineseInkEdgeTex, v_uv).r;\n    ink *= 1.0 - smoothstep(0.15, 0.6, edge) * 0.9;\n    fragColor = vec4(ink, 1.0);\n}\n"
    }
  ]
}
