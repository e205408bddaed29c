{
  "name": "Effects/CombineBlur",
  "passes": [
    {
      "name": "Combine",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nout vec2 v_uv;\nvoid main() {\n    v_uv = a_uv;\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nuniform sampler2D _BlurTex;\nuniform float _Thresold0;\nuniform float _Smoothness;\nuniform vec4 _ViewPoint;\nuniform float _ViewDistance;\nuniform float _ViewHeightOffset;\nuniform int _Rounded;\nin vec2 v_uv;\nout vec4 fragColor;\nvoid main() {\n    vec4 sharp = texture(_MainTex, v_uv);\n    vec4 blur = texture(_BlurTex, v_uv);\n    vec2 d = v_uv - _ViewPoint.xy;\n    if (_Rounded == 1) {\n        vec2 size = vec2(textureSize(_MainTex, 0));\n        d.x *= size.x / max(size.y, 1.0);\n    } else {\n        d.y /= max(_ViewHeightOffset, 1e-3);\n    }\n    float dist = length(d) / max(_ViewDistance, 1e-3);\n    float amount = smoothstep(_Thresold0, _Thresold0 + _Smoothness + 1e-3, dist);\n    fragColor = mix(sharp, blur, amount);\n}\n"
    }
  ]
}
