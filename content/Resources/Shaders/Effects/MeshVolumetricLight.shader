{
  "name": "Effects/MeshVolumetricLight",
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
      "fragment": "uniform sampler2D _MainTex;\nuniform mat4 _MeshVolumetricLightVP;\nuniform float _MeshVolumetricLightCount;\nuniform vec4 _MeshVolumetricLightBufferCol[5];\nuniform vec4 _MeshVolumetricLightBufferPos[5];\nuniform vec4 _MeshVolumetricLightBufferDir[5];\nuniform float _MeshVolumetricLightBufferRange[5];\nuniform float _MeshVolumetricLightBufferSpotAngle[5];\nuniform float _InnerRate;\nin vec2 v_uv;\nout vec4 fragColor;\n\nvec2 ToScreen(vec3 world) {\n    vec4 clip = _MeshVolumetricLightVP * vec4(world, 1.0);\n    return clip.xy / max(abs(clip.w), 1e-4) * 0.5 + 0.5;\n}\n\n// Each light's cone in screen space: from the light's screen position along its\n// direction for its range, widening with the spot angle, fading towards the far end.\nvoid main() {\n    vec4 base = texture(_MainTex, v_uv);\n    vec3 added = vec3(0.0);\n    int count = int(_MeshVolumetricLightCount + 0.5);\n    for (int i = 0; i < 5; ++i) {\n        if (i >= count) break;\n        vec3 pos = _MeshVolumetricLightBufferPos[i].xyz;\n        vec3 dir = _MeshVolumetricLightBufferDir[i].xyz;\n        float range = _MeshVolumetricLightBufferRange[i];\n        vec2 a = ToScreen(pos);\n        vec2 b = ToScreen(pos + dir * range);\n        vec2 axis = b - a;\n        float len = length(axis);\n        if (len < 1e-4) continue;\n        vec2 toPixel = v_uv - a;\n        float t = dot(toPixel, axis) / (len * len);\n        if (t < 0.0 || t > 1.0) continue;\n        float side = length(toPixel - axis * t);\n        float halfWidth = tan(radians(_MeshVolumetricLightBufferSpotAngle[i]) * 0.5) * len * t + 0.002;\n        float across = 1.0 - smoothstep(halfWidth * min(_InnerRate, 0.95), halfWidth, side);\n        float along = 1.0 - t;\n        added += _MeshVolumetricLightBufferCol[i].rgb * across * along * 0.6;\n    }\n    fragColor = vec4(base.rgb + added, base.a);\n}\n"
    }
  ]
}
