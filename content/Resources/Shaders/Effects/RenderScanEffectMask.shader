{
  "name": "Custom/Mask/RenderScanEffectMask",
  "passes": [
    {
      "name": "Mask",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nout vec2 v_uv;\nvoid main() {\n    v_uv = a_uv;\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nuniform sampler2D _MaskRT;\nin vec2 v_uv;\nout vec4 fragColor;\n// Keeps the image where the full-screen mask is set and dims it elsewhere, so the scan\n// effect reads the stage only.\nvoid main() {\n    vec4 c = texture(_MainTex, v_uv);\n    float m = texture(_MaskRT, v_uv).r;\n    fragColor = vec4(c.rgb * mix(0.35, 1.0, m), c.a);\n}\n"
    }
  ]
}
