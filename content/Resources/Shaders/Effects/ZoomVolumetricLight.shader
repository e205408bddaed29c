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
      "fragment": "uniform sampler2D _MainTex;\nuniform sampler2D _ZoomVolumetricLightMask;\nuniform float _FocusPower;\nuniform int _FocusDetail;\nuniform vec4 _FocusScreenPosition;\nuniform int _ReferenceResolutionX;\nin vec2 v_uv;\nout vec4 fragColor;\n\n// Interleaved gradient noise: a fixed per-pixel pattern, the same every frame.\nfloat Dither(vec2 pixel) {\n    return fract(52.9829189 * fract(dot(pixel, vec2(0.06711056, 0.00583715))));\n}\n\n// The light mask (the emitters in the colours they have in the picture) smeared\n// towards the focus point, so bright objects throw rays away from it. The focus is in pixels of the reference width from the screen centre, as\n// the zoom blur reads it; at least 12 samples, started at a dithered offset, so the\n// rays are smooth rather than stepped copies. The rays are added as a screen blend,\n// which keeps the emitters' colour and cannot pass white.\nvoid main() {\n    vec4 base = texture(_MainTex, v_uv);\n    vec2 size = vec2(textureSize(_MainTex, 0));\n    float scale = _ReferenceResolutionX > 0 ? size.x / float(_ReferenceResolutionX) : 1.0;\n    vec2 focus = vec2(0.5) + _FocusScreenPosition.xy * scale / size;\n    int steps = clamp(max(_FocusDetail, 12), 1, 64);\n    vec2 delta = (focus - v_uv) * (_FocusPower * 0.5 / float(steps));\n    vec2 uv = v_uv + delta * Dither(gl_FragCoord.xy);\n    vec3 sum = vec3(0.0);\n    float weight = 1.0;\n    float total = 0.0;\n    for (int i = 0; i < 64; ++i) {\n        if (i >= steps) break;\n        sum += texture(_ZoomVolumetricLightMask, uv).rgb * weight;\n        total += weight;\n        weight *= 0.92;\n        uv += delta;\n    }\n    vec3 rays = total > 0.0 ? sum / total : vec3(0.0);\n    rays *= clamp(_FocusPower, 0.0, 1.0);\n    vec3 lit = clamp(base.rgb, 0.0, 1.0);\n    fragColor = vec4(lit + rays * (1.0 - lit), base.a);\n}\n"
    }
  ]
}
