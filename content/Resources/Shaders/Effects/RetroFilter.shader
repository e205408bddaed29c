{
  "name": "Effects/RetroFilter",
  "passes": [
    {
      "name": "RetroFilter",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nout vec2 v_uv;\nvoid main() {\n    v_uv = a_uv;\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nuniform float _Intensity;\nin vec2 v_uv;\nout vec4 fragColor;\nvoid main() {\n    vec2 size = vec2(textureSize(_MainTex, 0));\n    vec3 c = texture(_MainTex, v_uv).rgb;\n    // Old film: sepia tones, a few colour levels, scan lines and a dark rim.\n    float l = dot(c, vec3(0.299, 0.587, 0.114));\n    vec3 sepia = vec3(l * 1.07, l * 0.74, l * 0.43) + vec3(0.08, 0.05, 0.02);\n    sepia = floor(sepia * 6.0 + 0.5) / 6.0;\n    float line = 0.85 + 0.15 * step(0.5, fract(v_uv.y * size.y / 3.0));\n    vec2 q = v_uv - 0.5;\n    float vignette = 1.0 - dot(q, q) * 1.6;\n    vec3 retro = sepia * line * vignette;\n    fragColor = vec4(mix(c, retro, clamp(_Intensity, 0.0, 1.0)), 1.0);\n}\n"
    }
  ]
}
