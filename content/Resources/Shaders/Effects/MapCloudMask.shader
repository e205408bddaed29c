{
  "name": "Effects/MapCloudMask",
  "passes": [
    {
      "name": "Mask",
      "tags": {
        "LightMode": "MapCloud",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Zero OneMinusSrcAlpha"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nlayout(location = 2) in vec4 a_color;\nuniform mat4 _MatrixMVP;\nout vec2 v_uv;\nout vec4 v_color;\nvoid main() {\n    v_uv = a_uv;\n    v_color = a_color;\n    gl_Position = _MatrixMVP * vec4(a_position, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nuniform float _CloudDensity;\nin vec2 v_uv;\nin vec4 v_color;\nout vec4 fragColor;\nvoid main() {\n    float cover = texture(_MainTex, v_uv).a * v_color.a * (_CloudDensity > 0.0 ? _CloudDensity : 1.0);\n    fragColor = vec4(0.0, 0.0, 0.0, clamp(cover, 0.0, 1.0));\n}\n"
    }
  ]
}
