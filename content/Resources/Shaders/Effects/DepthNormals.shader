{
  "name": "Hidden/Internal-DepthNormalsTexture",
  "passes": [
    {
      "name": "DepthNormals",
      "tags": {
        "LightMode": "DepthOnly",
        "ZTest": "LEqual",
        "ZWrite": "On",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 3) in vec3 a_normal;\nuniform mat4 _ObjectToWorld;\nuniform mat4 _MatrixV;\nuniform mat4 _MatrixVP;\nout vec3 v_viewNormal;\nout float v_viewDepth;\nvoid main() {\n    vec4 world = _ObjectToWorld * vec4(a_position, 1.0);\n    // Towards the camera is +z in view space.\n    v_viewNormal = mat3(_MatrixV) * (mat3(_ObjectToWorld) * a_normal);\n    v_viewDepth = -(_MatrixV * world).z;\n    gl_Position = _MatrixVP * world;\n}\n",
      "fragment": "uniform float _FarPlane;\nin vec3 v_viewNormal;\nin float v_viewDepth;\nout vec4 fragColor;\n// View-space normal in the first two channels (stereographic, 0..1), linear view depth\n// over 0..far in the last two (16 bits split across them).\nvec2 EncodeNormal(vec3 n) {\n    float scale = 1.7777;\n    vec2 enc = n.xy / (n.z + 1.0);\n    enc /= scale;\n    return enc * 0.5 + 0.5;\n}\nvec2 EncodeDepth(float d) {\n    float v = clamp(d, 0.0, 1.0) * 255.0;\n    return vec2(floor(v) / 255.0, fract(v));\n}\nvoid main() {\n    vec3 n = normalize(v_viewNormal);\n    float far = _FarPlane > 0.0 ? _FarPlane : 100.0;\n    fragColor = vec4(EncodeNormal(n), EncodeDepth(v_viewDepth / far));\n}\n"
    }
  ]
}
