{
  "name": "Effects/BezierPath",
  "passes": [
    {
      "name": "BezierPath",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "Queue": "Transparent",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "SrcAlpha OneMinusSrcAlpha"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nlayout(location = 2) in vec4 a_color;\nuniform mat4 _MatrixVP;\nuniform mat4 _ObjectToWorld;\nuniform vec4 _BezierPath[64];\nuniform int _BezierCount;\nout vec2 v_uv;\nout vec4 v_color;\nvoid main() {\n    // A strip mesh laid along the path: u picks the point, the vertex's y is the\n    // offset across the path.\n    int count = clamp(_BezierCount, 1, 64);\n    float fi = a_uv.x * float(count - 1);\n    int i = int(floor(fi));\n    int j = min(i + 1, count - 1);\n    vec3 p = mix(_BezierPath[i].xyz, _BezierPath[j].xyz, fract(fi));\n    vec3 tangent = _BezierPath[j].xyz - _BezierPath[max(i, 0)].xyz;\n    vec2 side = length(tangent.xy) > 0.0 ? normalize(vec2(-tangent.y, tangent.x)) : vec2(0.0, 1.0);\n    vec4 world = _ObjectToWorld * vec4(p + vec3(side * a_position.y, 0.0), 1.0);\n    v_uv = a_uv;\n    v_color = a_color;\n    gl_Position = _MatrixVP * world;\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nin vec2 v_uv;\nin vec4 v_color;\nout vec4 fragColor;\nvoid main() {\n    fragColor = texture(_MainTex, v_uv) * v_color;\n}\n"
    }
  ]
}
