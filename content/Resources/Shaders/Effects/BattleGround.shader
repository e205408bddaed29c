{
  "name": "Effects/BattleGround",
  "passes": [
    {
      "name": "Forward",
      "tags": {
        "LightMode": "UniversalForward",
        "ZTest": "LEqual",
        "ZWrite": "On",
        "Cull": "Off",
        "Blend": "Off",
        "Queue": "Geometry"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nlayout(location = 3) in vec3 a_normal;\nuniform mat4 _ObjectToWorld;\nuniform mat4 _MatrixVP;\nout vec2 v_uv;\nout vec3 v_normal;\nvoid main() {\n    v_uv = a_uv;\n    v_normal = normalize(mat3(_ObjectToWorld) * a_normal);\n    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(a_position, 1.0));\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nuniform vec4 _Color;\nuniform sampler2D _ShadowRT;\nuniform sampler2D _PlaneReflectionTexture;\nuniform vec4 _ScreenParams;\nuniform float _ReflectionStrength;\nuniform vec4 _ProjShadowCol;\nuniform vec4 _EnvironmentColor;\nin vec2 v_uv;\nout vec4 fragColor;\n// The ground: its colour shaded by the projected-shadow mask and mixed with the plane\n// reflection, both sampled at the screen position. The scene sets white and black as\n// their values while the effects have published nothing. In the shadow the key light\n// is blocked: what is left is the shadow colour, lifted by the environment light.\nvoid main() {\n    vec2 screen = gl_FragCoord.xy * _ScreenParams.zw;\n    vec3 base = (texture(_MainTex, v_uv) * _Color).rgb;\n    float shadow = 1.0 - texture(_ShadowRT, screen).r;\n    vec3 ambient = clamp(_EnvironmentColor.rgb * _EnvironmentColor.a, 0.0, 1.0);\n    vec3 inShadow = _ProjShadowCol.rgb + ambient * (1.0 - _ProjShadowCol.rgb);\n    vec3 lit = mix(vec3(1.0), inShadow, shadow);\n    vec3 reflected = texture(_PlaneReflectionTexture, screen).rgb;\n    fragColor = vec4(base * lit + reflected * _ReflectionStrength, 1.0);\n}\n"
    },
    {
      "name": "DepthOnly",
      "tags": {
        "LightMode": "DepthOnly",
        "ZTest": "LEqual",
        "ZWrite": "On",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nlayout(location = 3) in vec3 a_normal;\nuniform mat4 _ObjectToWorld;\nuniform mat4 _MatrixVP;\nout vec2 v_uv;\nout vec3 v_normal;\nvoid main() {\n    v_uv = a_uv;\n    v_normal = normalize(mat3(_ObjectToWorld) * a_normal);\n    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(a_position, 1.0));\n}\n",
      "fragment": "out vec4 fragColor;\nvoid main() { fragColor = vec4(0.0); }\n"
    }
  ]
}
