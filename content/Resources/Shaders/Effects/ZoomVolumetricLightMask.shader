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
      "fragment": "uniform sampler2D _MainTex;\nuniform vec4 _Color;\nuniform sampler2D _ZoomVolumetricLightSource;\nuniform vec4 _ScreenParams;\nin vec2 v_uv;\nout vec4 fragColor;\n// The emitter as the camera drew it (the picture at this pixel), tinted by the mask\n// material's colour and texture, so the rays keep the emitters' colours.\nvoid main() {\n    vec4 c = texture(_MainTex, v_uv) * _Color;\n    vec3 seen = texture(_ZoomVolumetricLightSource, gl_FragCoord.xy * _ScreenParams.zw).rgb;\n    fragColor = vec4(seen * c.rgb * c.a, 1.0);\n}\n"
    }
  ]
}
