{
  "name": "Effects/DualBlur",
  "passes": [
    {
      "name": "Down",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nout vec2 v_uv;\nvoid main() {\n    v_uv = a_uv;\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nuniform float _Offset;\nin vec2 v_uv;\nout vec4 fragColor;\nvoid main() {\n    vec2 texel = 1.0 / vec2(textureSize(_MainTex, 0));\n    vec2 o = texel * max(_Offset, 0.0) * 0.5 + texel * 0.5;\n    vec4 sum = texture(_MainTex, v_uv) * 4.0;\n    sum += texture(_MainTex, v_uv + vec2(-o.x, -o.y));\n    sum += texture(_MainTex, v_uv + vec2(o.x, o.y));\n    sum += texture(_MainTex, v_uv + vec2(o.x, -o.y));\n    sum += texture(_MainTex, v_uv + vec2(-o.x, o.y));\n    fragColor = sum / 8.0;\n}\n"
    },
    {
      "name": "Up",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nout vec2 v_uv;\nvoid main() {\n    v_uv = a_uv;\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nuniform float _Offset;\nin vec2 v_uv;\nout vec4 fragColor;\nvoid main() {\n    vec2 texel = 1.0 / vec2(textureSize(_MainTex, 0));\n    vec2 o = texel * max(_Offset, 0.0) * 0.5 + texel * 0.5;\n    vec4 sum = texture(_MainTex, v_uv + vec2(-o.x * 2.0, 0.0));\n    sum += texture(_MainTex, v_uv + vec2(-o.x, o.y)) * 2.0;\n    sum += texture(_MainTex, v_uv + vec2(0.0, o.y * 2.0));\n    sum += texture(_MainTex, v_uv + vec2(o.x, o.y)) * 2.0;\n    sum += texture(_MainTex, v_uv + vec2(o.x * 2.0, 0.0));\n    sum += texture(_MainTex, v_uv + vec2(o.x, -o.y)) * 2.0;\n    sum += texture(_MainTex, v_uv + vec2(0.0, -o.y * 2.0));\n    sum += texture(_MainTex, v_uv + vec2(-o.x, -o.y)) * 2.0;\n    fragColor = sum / 12.0;\n}\n"
    }
  ]
}
