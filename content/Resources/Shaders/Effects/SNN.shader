{
  "name": "Effects/SNN",
  "passes": [
    {
      "name": "SNN",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nout vec2 v_uv;\nvoid main() {\n    v_uv = a_uv;\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nin vec2 v_uv;\nout vec4 fragColor;\n// Symmetric nearest neighbour: of every pair of pixels mirrored through the centre,\n// the one closer in colour to the centre is kept, so areas are smoothed while an edge\n// between them keeps its side.\nvec3 snn(sampler2D tex, vec2 uv) {\n    vec2 texel = 1.0 / vec2(textureSize(tex, 0));\n    vec3 c = texture(tex, uv).rgb;\n    vec3 sum = c;\n    float count = 1.0;\n    for (int y = -2; y <= 2; ++y) {\n        for (int x = -2; x <= 2; ++x) {\n            // Half the window: the other half is each pair's mirror.\n            if (y < 0 || (y == 0 && x <= 0))\n                continue;\n            vec3 a = texture(tex, uv + vec2(float(x), float(y)) * texel).rgb;\n            vec3 b = texture(tex, uv - vec2(float(x), float(y)) * texel).rgb;\n            vec3 da = a - c, db = b - c;\n            sum += dot(da, da) < dot(db, db) ? a : b;\n            count += 1.0;\n        }\n    }\n    return sum / count;\n}\nvoid main() {\n    fragColor = vec4(snn(_MainTex, v_uv), texture(_MainTex, v_uv).a);\n}\n"
    }
  ]
}
