{
  "name": "Effects/FullScreenMask",
  "passes": [
    {
      "name": "GameStage",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "LEqual",
        "ZWrite": "On",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nlayout(location = 3) in vec3 a_normal;\nuniform mat4 _ObjectToWorld;\nuniform mat4 _MatrixVP;\nout vec2 v_uv;\nout vec3 v_normal;\nvoid main() {\n    v_uv = a_uv;\n    v_normal = normalize(mat3(_ObjectToWorld) * a_normal);\n    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(a_position, 1.0));\n}\n",
      "fragment": "out vec4 fragColor;\nvoid main() { fragColor = vec4(1.0, 1.0, 1.0, 1.0); }\n"
    },
    {
      "name": "Occlusion",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "Always",
        "ZWrite": "On",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nlayout(location = 3) in vec3 a_normal;\nuniform mat4 _ObjectToWorld;\nuniform mat4 _MatrixVP;\nout vec2 v_uv;\nout vec3 v_normal;\nvoid main() {\n    v_uv = a_uv;\n    v_normal = normalize(mat3(_ObjectToWorld) * a_normal);\n    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(a_position, 1.0));\n}\n",
      "fragment": "out vec4 fragColor;\n// Occluders cut the stage out of the mask.\nvoid main() { fragColor = vec4(0.0, 0.0, 0.0, 1.0); }\n"
    }
  ]
}
