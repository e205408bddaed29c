{
  "name": "Effects/RainDrops",
  "passes": [
    {
      "name": "RainDrops",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "Queue": "Transparent",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "SrcAlpha OneMinusSrcAlpha"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nlayout(location = 2) in vec4 a_color;\nuniform mat4 _MatrixMVP;\nout vec2 v_uv;\nout vec4 v_color;\nvoid main() {\n    v_uv = a_uv;\n    v_color = a_color;\n    gl_Position = _MatrixMVP * vec4(a_position, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nuniform float _TileArr[100];\nuniform float _AlphaArr[100];\nuniform float _CellNum;\nuniform float _BaseTile;\nin vec2 v_uv;\nin vec4 v_color;\nout vec4 fragColor;\nvoid main() {\n    // The quad holds a grid of cells; each shows the sprite frame of its _TileArr entry\n    // from a strip of _BaseTile frames, or nothing while its _AlphaArr entry is 0.\n    float cells = _CellNum > 0.0 ? _CellNum : 10.0;\n    vec2 grid = v_uv * cells;\n    int index = int(floor(grid.y)) * int(cells) + int(floor(grid.x));\n    index = clamp(index, 0, 99);\n    float frames = _BaseTile > 0.0 ? _BaseTile : 16.0;\n    float frame = mod(abs(_TileArr[index]), frames);\n    vec2 local = fract(grid);\n    vec2 uv = vec2((frame + local.x) / frames, local.y);\n    vec4 c = texture(_MainTex, uv) * v_color;\n    fragColor = vec4(c.rgb, c.a * _AlphaArr[index]);\n}\n"
    }
  ]
}
