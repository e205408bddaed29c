{
  "name": "Effects/ProjShadow",
  "passes": [
    {
      "name": "Unused",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nout vec2 v_uv;\nvoid main() {\n    v_uv = a_uv;\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nin vec2 v_uv;\nout vec4 fragColor;\n// The shadow feature's own material: the casters' ProjShadow passes draw the shadow,\n// this one only copies.\nvoid main() { fragColor = texture(_MainTex, v_uv); }\n"
    }
  ]
}
