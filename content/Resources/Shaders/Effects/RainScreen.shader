{
  "name": "Effects/RainScreen",
  "passes": [
    {
      "name": "RainScreen",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nout vec2 v_uv;\nvoid main() {\n    v_uv = a_uv;\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nuniform sampler2D _DropTex;\nuniform float _Alpha;\nuniform float _T;\nuniform float _Blur;\nuniform vec4 _Time;\nin vec2 v_uv;\nout vec4 fragColor;\nfloat hash21(vec2 p) {\n    p = fract(p * vec2(123.34, 456.21));\n    p += dot(p, p + 45.32);\n    return fract(p.x * p.y);\n}\n// Smooth value noise in [0, 1].\nfloat valueNoise(vec2 p) {\n    vec2 i = floor(p);\n    vec2 f = fract(p);\n    vec2 u = f * f * (3.0 - 2.0 * f);\n    float a = hash21(i), b = hash21(i + vec2(1.0, 0.0));\n    float c = hash21(i + vec2(0.0, 1.0)), d = hash21(i + vec2(1.0, 1.0));\n    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);\n}\nfloat fbm(vec2 p) {\n    return 0.5 * valueNoise(p) + 0.3 * valueNoise(p * 2.03 + 7.1) + 0.2 * valueNoise(p * 4.01 + 3.7);\n}\n// Drops running down the glass: a height field of round drops in a grid of cells,\n// each falling at its own pace; the drop texture (red: strength) modulates it.\nfloat drops(vec2 uv, float t) {\n    vec2 grid = vec2(12.0, 6.0);\n    vec2 p = uv * grid;\n    vec2 cell = floor(p);\n    float h = hash21(cell);\n    p.y += t * (0.3 + h) + h * 10.0;\n    vec2 f = fract(p) - 0.5;\n    vec2 centre = vec2((hash21(cell + 1.3) - 0.5) * 0.5, 0.0);\n    float d = length((f - centre) * vec2(1.0, 1.6));\n    float drop = smoothstep(0.28, 0.05, d) * step(0.35, h);\n    // Trails left above a drop.\n    float trail = smoothstep(0.06, 0.0, abs(f.x - centre.x)) * smoothstep(-0.5, 0.3, f.y) * 0.25 * step(0.35, h);\n    return max(drop, trail);\n}\nvoid main() {\n    vec2 size = vec2(textureSize(_MainTex, 0));\n    vec2 texel = 1.0 / size;\n    float t = _Time.y * _T;\n    float strength = texture(_DropTex, v_uv).r;\n    float h = drops(v_uv, t) * strength;\n    float hx = drops(v_uv + vec2(texel.x * 2.0, 0.0), t) * strength;\n    float hy = drops(v_uv + vec2(0.0, texel.y * 2.0), t) * strength;\n    vec2 normal = vec2(hx - h, hy - h);\n    vec2 uv = v_uv + normal * 0.6 * _Alpha + vec2(0.0, h * 0.02 * _Alpha);\n    // Glass between the drops is misted: a blur the width of _Blur pixels.\n    vec3 c = vec3(0.0);\n    float blur = max(_Blur, 0.0) * (1.0 - h);\n    for (int y = -1; y <= 1; ++y)\n        for (int x = -1; x <= 1; ++x)\n            c += texture(_MainTex, uv + vec2(float(x), float(y)) * texel * blur).rgb;\n    c /= 9.0;\n    c += vec3(h * 0.08 * _Alpha);\n    fragColor = vec4(c, 1.0);\n}\n"
    }
  ]
}
