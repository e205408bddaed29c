{
  "name": "Effects/ScanEffect",
  "passes": [
    {
      "name": "ScanEffect",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nout vec2 v_uv;\nvoid main() {\n    v_uv = a_uv;\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nuniform sampler2D _DisturbTex;\nuniform float _CameraSize;\nuniform vec4 _Center;\nuniform vec4 _Disturb_Dir_Speed;\nuniform float _DisturbIntensity;\nuniform float _ScanLenU;\nuniform float _ScanLenV;\nuniform vec4 _ScanBrightCol;\nuniform vec4 _ScanDarkCol;\nuniform float _ScanLen;\nuniform float _ScanSmoothThresold;\nuniform float _WaveRadius;\nuniform float _WaveStrength;\nuniform float _WaveSmoothThresold0;\nuniform float _WaveSmoothThresold1;\nuniform vec4 _ScreenSize_Manual;\nuniform vec4 _Time;\nin vec2 v_uv;\nout vec4 fragColor;\nvoid main() {\n    vec2 screen = max(_ScreenSize_Manual.xy, vec2(1.0));\n    // Distance from the centre in screen heights, stretched by the scan's U and V lengths.\n    vec2 p = (v_uv - _Center.xy) * vec2(screen.x / screen.y, 1.0);\n    float d = length(p / vec2(max(_ScanLenU, 0.01), max(_ScanLenV, 0.01)));\n    // The scan front sits at _ScanLen; its bright edge is _ScanSmoothThresold wide (plus a pixel).\n    float edgeWidth = _ScanSmoothThresold + 2.0 / screen.y;\n    float front = 1.0 - smoothstep(0.0, edgeWidth, abs(d - _ScanLen));\n    float inside = 1.0 - smoothstep(_ScanLen - edgeWidth, _ScanLen, d);\n    // The wave just behind the front pushes the picture outwards.\n    float behind = _ScanLen - d;\n    float wave = smoothstep(0.0, _WaveSmoothThresold0 + 0.001, behind) *\n                 (1.0 - smoothstep(_WaveSmoothThresold0, _WaveSmoothThresold0 + _WaveSmoothThresold1 + 0.05, behind));\n    vec2 dir = length(p) > 0.0 ? normalize(p) : vec2(0.0);\n    vec2 disturbUv = v_uv * _Disturb_Dir_Speed.xy + _Disturb_Dir_Speed.zw * _Time.y;\n    vec2 disturb = (texture(_DisturbTex, disturbUv).rg - 0.5) * _DisturbIntensity * 0.05 * front;\n    vec2 offset = dir * sin(behind * _WaveRadius) * _WaveStrength * 0.002 * wave\n                  / vec2(screen.x / screen.y, 1.0);\n    vec3 c = texture(_MainTex, v_uv - offset + disturb).rgb;\n    // Behind the front the map is seen through the scanner: tinted toward the dark colour.\n    c = mix(c, c * (_ScanDarkCol.rgb * 1.6), inside * 0.35);\n    c += _ScanBrightCol.rgb * front * _ScanBrightCol.a;\n    fragColor = vec4(c, 1.0);\n}\n"
    }
  ]
}
