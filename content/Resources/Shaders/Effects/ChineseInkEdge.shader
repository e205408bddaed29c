{
  "name": "Effects/ChineseInkEdge",
  "passes": [
    {
      "name": "ChineseInkEdge",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nout vec2 v_uv;\nvoid main() {\n    v_uv = a_uv;\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nin vec2 v_uv;\nout vec4 fragColor;\nfloat luma(vec2 uv) {\n    return dot(texture(_MainTex, uv).rgb, vec3(0.299, 0.587, 0.114));\n}\nvoid main() {\n    vec2 t = 1.0 / vec2(textureSize(_MainTex, 0));\n    // Sobel on luminance; the edge strength goes to every channel.\n    float tl = luma(v_uv + t * vec2(-1, 1)), tc = luma(v_uv + t * vec2(0, 1)), tr = luma(v_uv + t * vec2(1, 1));\n    float ml = luma(v_uv + t * vec2(-1, 0)), mr = luma(v_uv + t * vec2(1, 0));\n    float bl = luma(v_uv + t * vec2(-1, -1)), bc = luma(v_uv + t * vec2(0, -1)), br = luma(v_uv + t * vec2(1, -1));\n    float gx = (tr + 2.0 * mr + br) - (tl + 2.0 * ml + bl);\n    float gy = (tl + 2.0 * tc + tr) - (bl + 2.0 * bc + br);\n    float edge = clamp(length(vec2(gx, gy)) * 1.5, 0.0, 1.0);\n    fragColor = vec4(vec3(edge), 1.0);\n}\n"
    }
  ]
}
