{
  "name": "Effects/ZoomBlur",
  "passes": [
    {
      "name": "ZoomBlur",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nout vec2 v_uv;\nvoid main() {\n    v_uv = a_uv;\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nuniform float _FocusPower;\nuniform int _FocusDetail;\nuniform vec4 _FocusScreenPosition;\nuniform int _ReferenceResolutionX;\nuniform float _ROffset;\nuniform float _GOffset;\nuniform float _BOffset;\nin vec2 v_uv;\nout vec4 fragColor;\nvoid main() {\n    vec2 size = vec2(textureSize(_MainTex, 0));\n    // The focus point is in pixels of the reference width, from the screen centre.\n    float scale = _ReferenceResolutionX > 0 ? size.x / float(_ReferenceResolutionX) : 1.0;\n    vec2 focus = vec2(0.5) + _FocusScreenPosition.xy * scale / size;\n    vec2 dir = (v_uv - focus) * _FocusPower / 100.0;\n    int detail = clamp(_FocusDetail, 1, 32);\n    vec3 sum = vec3(0.0);\n    if (_ROffset == _GOffset && _GOffset == _BOffset) {\n        // The channels sample the same points (the default): one read a sample.\n        for (int i = 0; i < 32; ++i) {\n            if (i >= detail)\n                break;\n            float t = float(i) / float(detail);\n            sum += texture(_MainTex, v_uv - dir * t * _ROffset).rgb;\n        }\n    } else {\n        for (int i = 0; i < 32; ++i) {\n            if (i >= detail)\n                break;\n            float t = float(i) / float(detail);\n            sum.r += texture(_MainTex, v_uv - dir * t * _ROffset).r;\n            sum.g += texture(_MainTex, v_uv - dir * t * _GOffset).g;\n            sum.b += texture(_MainTex, v_uv - dir * t * _BOffset).b;\n        }\n    }\n    fragColor = vec4(sum / float(detail), 1.0);\n}\n"
    }
  ]
}
