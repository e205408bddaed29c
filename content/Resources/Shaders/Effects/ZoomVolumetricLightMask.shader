{
  "name": "Effects/ZoomVolumetricLightMask",
  "passes": [
    {
      "name": "Mask",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "LEqual",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nuniform mat4 _MatrixMVP;\nout vec2 v_uv;\nvoid main() {\n    v_uv = a_uv;\n    gl_Position = _MatrixMVP * vec4(a_position, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nuniform vec4 _Color;\nin vec2 v_uv;\nout vec4 fragColor;\n// The emitter's own colour, bright where its texture is.\nvoid main() {\n    vec4 c = texture(_MainTex, v_uv) * _Color;\n    fragColor = vec4(c.rgb * c.a, 1.0);\n}\n"
    }
  ]
}
