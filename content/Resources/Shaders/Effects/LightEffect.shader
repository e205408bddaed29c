{
  "name": "Effects/LightEffect",
  "passes": [
    {
      "name": "LightEffect",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nout vec2 v_uv;\nvoid main() {\n    v_uv = a_uv;\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nuniform sampler2D _MapLightsTexture;\nuniform vec4 _Center;\nuniform vec4 _WindowSize;\nuniform float _CameraSize;\nuniform float _LightThesold;\nuniform float _LightSmoothness;\nuniform float _LightCurvity;\nuniform float _LightRangeU;\nuniform float _DarkSmoothness;\nuniform float _DarkIntensity;\nuniform float _SecondDarkIntensity;\nuniform float _DarkCurvity;\nuniform float _InSideAddLightsIntensity;\nuniform vec4 _DarkCol;\nuniform vec4 _BrightCol;\nuniform float _Saturation;\nuniform float _Contrast;\nuniform float _UseMapLights;\nin vec2 v_uv;\nout vec4 fragColor;\nvoid main() {\n    vec3 c = texture(_MainTex, v_uv).rgb;\n    float aspect = _WindowSize.y > 0.0 ? _WindowSize.x / _WindowSize.y : 1.0;\n    vec2 d = (v_uv - _Center.xy) * vec2(aspect, 1.0);\n    // 0 at the centre, 1 at the edge of the lit range.\n    float r = length(d) / max(_LightRangeU, 1e-3);\n    float lit = 1.0 - smoothstep(1.0 - _LightSmoothness, 1.0 + _LightSmoothness, pow(r, _LightCurvity * 0.5));\n    float dark = smoothstep(_LightThesold, _LightThesold + _DarkSmoothness + 1e-3, pow(max(r - 1.0, 0.0), _DarkCurvity));\n    // Outside the light the image goes towards the ambient colour of the map lights\n    // (towards black without them) by the dark intensity.\n    float darken = _DarkIntensity * mix(1.0, _SecondDarkIntensity, dark);\n    vec3 tint = _UseMapLights > 0.5 ? _DarkCol.rgb : vec3(0.0);\n    vec3 outside = mix(c, c * tint, darken);\n    vec3 inside = c * (1.0 + _LightThesold + 0.5 * _LightSmoothness) * mix(vec3(1.0), _BrightCol.rgb, _UseMapLights);\n    vec3 col = mix(outside, inside, lit);\n    col = mix(col, outside, dark * (1.0 - lit));\n    if (_UseMapLights > 0.5) {\n        vec3 lights = texture(_MapLightsTexture, v_uv).rgb;\n        col += lights * mix(1.0, 1.0 + _InSideAddLightsIntensity, lit);\n    }\n    float gray = dot(col, vec3(0.299, 0.587, 0.114));\n    col = mix(vec3(gray), col, _UseMapLights > 0.5 ? _Saturation : 1.0);\n    col = (col - 0.5) * (1.0 + _Contrast) + 0.5;\n    fragColor = vec4(clamp(col, 0.0, 1.0), 1.0);\n}\n"
    }
  ]
}
