{
  "name": "Effects/BlurGlass",
  "passes": [
    {
      "name": "Glass",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "Queue": "Transparent",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "SrcAlpha OneMinusSrcAlpha"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nuniform mat4 _MatrixMVP;\nout vec2 v_screen;\nvoid main() {\n    gl_Position = _MatrixMVP * vec4(a_position, 1.0);\n    v_screen = gl_Position.xy / gl_Position.w * 0.5 + 0.5;\n}\n",
      "fragment": "uniform sampler2D _BlurGlassTex;\nuniform vec4 _Color;\nin vec2 v_screen;\nout vec4 fragColor;\nvoid main() {\n    vec2 texel = 1.0 / vec2(textureSize(_BlurGlassTex, 0));\n    vec3 sum = vec3(0.0);\n    for (int y = -1; y <= 1; ++y)\n        for (int x = -1; x <= 1; ++x)\n            sum += texture(_BlurGlassTex, v_screen + vec2(x, y) * texel).rgb;\n    fragColor = vec4(mix(sum / 9.0, _Color.rgb, 0.25), 1.0);\n}\n"
    }
  ]
}
