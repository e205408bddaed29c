{
  "name": "Effects/ZoomVolumetricLight",
  "passes": [
    {
      "name": "RadialShafts",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nout vec2 v_uv;\nvoid main() {\n    v_uv = a_uv;\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nuniform sampler2D _ZoomVolumetricLightMask;\nuniform float _FocusPower;\nuniform int _FocusDetail;\nuniform vec4 _FocusScreenPosition;\nuniform int _ReferenceResolutionX;\nuniform vec4 _ScreenParams;\nin vec2 v_uv;\nout vec4 fragColor;\n\n// The light mask smeared towards the focus point: each sample steps a little closer\n// to the focus, so bright objects throw rays away from it.\nvoid main() {\n    vec4 base = texture(_MainTex, v_uv);\n    int steps = clamp(_FocusDetail, 1, 64);\n    float scale = float(_ReferenceResolutionX) / max(_ScreenParams.x, 1.0);\n    vec2 delta = (_FocusScreenPosition.xy - v_uv) * (_FocusPower * 0.5 / float(steps)) * min(scale, 4.0);\n    vec2 uv = v_uv;\n    vec3 sum = vec3(0.0);\n    float weight = 1.0;\n    float total = 0.0;\n    for (int i = 0; i < 64; ++i) {\n        if (i >= steps) break;\n        sum += texture(_ZoomVolumetricLightMask, uv).rgb * weight;\n        total += weight;\n        weight *= 0.92;\n        uv += delta;\n    }\n    vec3 rays = total > 0.0 ? sum / total : vec3(0.0);\n    fragColor = vec4(base.rgb + rays * min(_FocusPower, 1.0) * 1.5, base.a);\n}\n"
    }
  ]
}
