{
  "name": "Effects/RootPosParticle",
  "passes": [
    {
      "name": "RootPosParticle",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "Queue": "Transparent",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "SrcAlpha OneMinusSrcAlpha"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nlayout(location = 2) in vec4 a_color;\nuniform mat4 _MatrixVP;\nuniform vec4 _RootPos;\nout vec2 v_uv;\nout vec4 v_color;\nvoid main() {\n    // Particles are simulated in world space; the root's position fades them out\n    // with their distance from it.\n    float d = length(a_position.xy - _RootPos.xy);\n    v_uv = a_uv;\n    v_color = vec4(a_color.rgb, a_color.a * clamp(1.0 - d / 10.0, 0.0, 1.0));\n    gl_Position = _MatrixVP * vec4(a_position, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nin vec2 v_uv;\nin vec4 v_color;\nout vec4 fragColor;\nvoid main() {\n    fragColor = texture(_MainTex, v_uv) * v_color;\n}\n"
    }
  ]
}
