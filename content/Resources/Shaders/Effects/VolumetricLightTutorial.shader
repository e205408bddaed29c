{
  "name": "Effects/VolumetricLightTutorial",
  "passes": [
    {
      "name": "Shafts",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nout vec2 v_uv;\nvoid main() {\n    v_uv = a_uv;\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nuniform float _Intensity;\nuniform float _StepTime;\nuniform vec4 _LightScreenPos;\nin vec2 v_uv;\nout vec4 fragColor;\n\n// Interleaved gradient noise: a fixed per-pixel pattern, the same every frame.\nfloat Dither(vec2 pixel) {\n    return fract(52.9829189 * fract(dot(pixel, vec2(0.06711056, 0.00583715))));\n}\n\n// Marches from the pixel towards the light's place on the screen, adding the bright\n// parts of the image met on the way; a start offset dithered on the pixel position\n// hides the banding without moving from frame to frame.\nvoid main() {\n    if (_LightScreenPos.z < 0.5) {\n        fragColor = vec4(0.0, 0.0, 0.0, 1.0);\n        return;\n    }\n    vec2 lightPos = _LightScreenPos.xy;\n    int steps = int(clamp(_StepTime, 1.0, 64.0));\n    vec2 delta = (lightPos - v_uv) / float(steps);\n    vec2 uv = v_uv + delta * Dither(gl_FragCoord.xy);\n    vec3 sum = vec3(0.0);\n    for (int i = 0; i < 64; ++i) {\n        if (i >= steps) break;\n        vec3 c = texture(_MainTex, uv).rgb;\n        float bright = max(max(c.r, c.g), c.b);\n        sum += c * smoothstep(0.7, 1.0, bright);\n        uv += delta;\n    }\n    fragColor = vec4(sum * (4.0 / float(steps)) * _Intensity, 1.0);\n}\n"
    },
    {
      "name": "Blur",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nout vec2 v_uv;\nvoid main() {\n    v_uv = a_uv;\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nuniform float _BlurRange;\nin vec2 v_uv;\nout vec4 fragColor;\nvoid main() {\n    vec2 texel = 1.0 / vec2(textureSize(_MainTex, 0));\n    vec2 o = texel * (0.5 * _BlurRange + 0.5);\n    vec4 c = texture(_MainTex, v_uv + vec2(o.x, o.y)) + texture(_MainTex, v_uv + vec2(-o.x, o.y)) +\n             texture(_MainTex, v_uv + vec2(o.x, -o.y)) + texture(_MainTex, v_uv + vec2(-o.x, -o.y));\n    fragColor = c * 0.25;\n}\n"
    },
    {
      "name": "Composite",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nout vec2 v_uv;\nvoid main() {\n    v_uv = a_uv;\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nuniform sampler2D _LightTex;\nin vec2 v_uv;\nout vec4 fragColor;\nvoid main() {\n    vec4 c = texture(_MainTex, v_uv);\n    fragColor = vec4(c.rgb + texture(_LightTex, v_uv).rgb, c.a);\n}\n"
    }
  ]
}
