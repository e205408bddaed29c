{
  "name": "Effects/ProjShadowBlur",
  "passes": [
    {
      "name": "Blur",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nout vec2 v_uv;\nvoid main() {\n    v_uv = a_uv;\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nin vec2 v_uv;\nout vec4 fragColor;\n// A 3 x 3 tent over the half-size mask while it is copied up to full size.\nvoid main() {\n    vec2 texel = 1.0 / vec2(textureSize(_MainTex, 0));\n    float sum = 0.0;\n    for (int y = -1; y <= 1; ++y)\n        for (int x = -1; x <= 1; ++x) {\n            float w = (x == 0 ? 2.0 : 1.0) * (y == 0 ? 2.0 : 1.0);\n            sum += texture(_MainTex, v_uv + vec2(float(x), float(y)) * texel).r * w;\n        }\n    fragColor = vec4(vec3(sum / 16.0), 1.0);\n}\n"
    }
  ]
}
