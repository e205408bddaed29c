{
  "name": "Effects/TransferStage",
  "passes": [
    {
      "name": "TransferStage",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nout vec2 v_uv;\nvoid main() {\n    v_uv = a_uv;\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nuniform float _WaveProgress;\nuniform float _WaveRadius;\nuniform float _WaveStrength;\nuniform float _Amplitude;\nuniform float _WaveWidth;\nuniform float _WaveIntensity;\nin vec2 v_uv;\nout vec4 fragColor;\nvoid main() {\n    vec2 size = vec2(textureSize(_MainTex, 0));\n    vec2 aspect = vec2(size.x / max(size.y, 1.0), 1.0);\n    vec2 p = (v_uv - 0.5) * aspect;\n    float d = length(p);\n    // A ring that leaves the centre as the progress runs from 0 to 2.\n    float ring = _WaveProgress * 0.6;\n    float width = max(_WaveWidth, 0.002);\n    float band = 1.0 - smoothstep(0.0, width, abs(d - ring));\n    vec2 dir = d > 0.0 ? p / d : vec2(0.0);\n    float ripple = sin((d - ring) * (10.0 + _WaveRadius * 10.0));\n    vec2 offset = dir * ripple * _Amplitude * 0.01 * band * (0.5 + 0.1 * _WaveStrength) / aspect;\n    vec3 c = texture(_MainTex, v_uv - offset).rgb;\n    c += vec3(0.6, 0.8, 1.0) * band * _WaveIntensity * 0.01;\n    fragColor = vec4(c, 1.0);\n}\n"
    }
  ]
}
