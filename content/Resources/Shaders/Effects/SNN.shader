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
      "fragment": "uniform sampler2D _MainTex;\nin vec2 v_uv;\nout vec4 fragColor;\n// Symmetric nearest neighbour: of every pair of pixels mirrored through the centre,\n// the one closer in colour to the centre is kept, so areas are smoothed while an edge\n// between them keeps its side.\nvec3 snn(sampler2D tex, vec2 uv, vec3 c) {\n    vec2 texel = 1.0 / vec2(textureSize(tex, 0));\n    vec3 sum = c;\n    // Half of a 5 x 5 window, thinned to the pairs that carry most of it: the 3 x 3 ring\n    // and the four two-pixel steps along the axes and diagonals (each with its mirror).\n    const vec2 pairs[8] = vec2[8](vec2(1.0, 0.0), vec2(0.0, 1.0), vec2(1.0, 1.0), vec2(1.0, -1.0),\n                                  vec2(2.0, 0.0), vec2(0.0, 2.0), vec2(2.0, 2.0), vec2(2.0, -2.0));\n    for (int i = 0; i < 8; ++i) {\n        vec3 a = texture(tex, uv + pairs[i] * texel).rgb;\n        vec3 b = texture(tex, uv - pairs[i] * texel).rgb;\n        vec3 da = a - c, db = b - c;\n        sum += dot(da, da) < dot(db, db) ? a : b;\n    }\n    return sum / 9.0;\n}\nvoid main() {\n    vec4 centre = texture(_MainTex, v_uv);\n    fragColor = vec4(snn(_MainTex, v_uv, centre.rgb), centre.a);\n}\n"
    }
  ]
}