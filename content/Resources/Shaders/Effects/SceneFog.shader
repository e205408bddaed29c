{
  "name": "Effects/SceneFog",
  "passes": [
    {
      "name": "SceneFog",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nout vec2 v_uv;\nvoid main() {\n    v_uv = a_uv;\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nuniform float _FogDensity;\nuniform vec4 _FogColor;\nuniform float _FogXSpeed;\nuniform float _FogYSpeed;\nuniform float _NoiseAmount;\nuniform vec4 _Time;\nin vec2 v_uv;\nout vec4 fragColor;\nfloat hash21(vec2 p) {\n    p = fract(p * vec2(123.34, 456.21));\n    p += dot(p, p + 45.32);\n    return fract(p.x * p.y);\n}\n// Smooth value noise in [0, 1].\nfloat valueNoise(vec2 p) {\n    vec2 i = floor(p);\n    vec2 f = fract(p);\n    vec2 u = f * f * (3.0 - 2.0 * f);\n    float a = hash21(i), b = hash21(i + vec2(1.0, 0.0));\n    float c = hash21(i + vec2(0.0, 1.0)), d = hash21(i + vec2(1.0, 1.0));\n    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);\n}\nfloat fbm(vec2 p) {\n    return 0.5 * valueNoise(p) + 0.3 * valueNoise(p * 2.03 + 7.1) + 0.2 * valueNoise(p * 4.01 + 3.7);\n}\nvoid main() {\n    vec4 scene = texture(_MainTex, v_uv);\n    vec2 size = vec2(textureSize(_MainTex, 0));\n    vec2 drift = vec2(_FogXSpeed, _FogYSpeed) * _Time.y;\n    float n = fbm((v_uv + drift) * vec2(size.x / max(size.y, 1.0), 1.0) * 3.0);\n    float patches = mix(1.0, n * 1.6, clamp(_NoiseAmount, 0.0, 1.0));\n    // The battlefield's far side (the top of the screen) lies deeper in the fog.\n    float depth = mix(0.55, 1.0, v_uv.y);\n    float fog = clamp(_FogDensity * patches * depth, 0.0, 1.0);\n    fragColor = vec4(mix(scene.rgb, _FogColor.rgb, fog * _FogColor.a), scene.a);\n}\n"
    }
  ]
}
