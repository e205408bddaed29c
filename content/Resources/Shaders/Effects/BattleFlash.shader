{
  "name": "Effects/BattleFlash",
  "passes": [
    {
      "name": "BattleFlash",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nout vec2 v_uv;\nvoid main() {\n    v_uv = a_uv;\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nuniform float _Intensity;\nin vec2 v_uv;\nout vec4 fragColor;\nvoid main() {\n    vec3 c = texture(_MainTex, v_uv).rgb;\n    // A hit flash: the picture bleaches toward white from the centre out, with its\n    // contrast crushed so shapes read as silhouettes.\n    vec2 q = v_uv - 0.5;\n    float centre = 1.0 - clamp(length(q) * 1.2, 0.0, 1.0);\n    float k = clamp(_Intensity, 0.0, 1.0) * (0.6 + 0.4 * centre);\n    float l = dot(c, vec3(0.299, 0.587, 0.114));\n    vec3 flash = mix(vec3(1.0, 0.97, 0.9), vec3(0.2, 0.1, 0.1), step(0.7, l) * 0.0 + (1.0 - smoothstep(0.1, 0.5, l)) * 0.6);\n    fragColor = vec4(mix(c, flash, k), 1.0);\n}\n"
    }
  ]
}
