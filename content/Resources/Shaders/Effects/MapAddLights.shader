{
  "name": "Effects/MapAddLights",
  "passes": [
    {
      "name": "Lights",
      "tags": {
        "LightMode": "SRPDefaultUnlit",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nout vec2 v_uv;\nvoid main() {\n    v_uv = a_uv;\n    gl_Position = vec4(a_position.xy, 0.0, 1.0);\n}\n",
      "fragment": "#define MAX_LIGHTS 50\nuniform sampler2D _MapLightsMask;\nuniform sampler2D _AddLightMap;\nuniform sampler2D _BGLightMap;\nuniform vec4 _AdditionalLightsBufferPos[MAX_LIGHTS];\nuniform vec4 _AdditionalLightsBufferColor[MAX_LIGHTS];\nuniform float _AdditionalLightsBufferRange[MAX_LIGHTS];\nuniform float _AdditionalLightsBufferSmoothness[MAX_LIGHTS];\nuniform float _AdditionalLightsBufferUseLightMap[MAX_LIGHTS];\nuniform float _AdditionalLightsBufferUseBGLightMap[MAX_LIGHTS];\nuniform float _AdditionalLightsBufferUseLight[MAX_LIGHTS];\nuniform float _AdditionalLightsBufferUseEnvironmentLight[MAX_LIGHTS];\nuniform int addLightsCount;\nuniform float _MapSizeX;\nuniform float _MapSizeY;\nuniform float _AddLightsScale;\nin vec2 v_uv;\nout vec4 fragColor;\nvoid main() {\n    // The map size in the units of the light positions (k / s is a constant).\n    vec2 mapSize = vec2(_MapSizeX, _MapSizeY) / 0.001282051;\n    vec2 p = v_uv * mapSize;\n    float clouds = texture(_MapLightsMask, v_uv).r;\n    vec3 sum = vec3(0.0);\n    for (int i = 0; i < MAX_LIGHTS; ++i) {\n        if (i >= addLightsCount)\n            break;\n        if (_AdditionalLightsBufferUseLight[i] < 0.5)\n            continue;\n        float range = max(_AdditionalLightsBufferRange[i] * _AddLightsScale, 1e-4);\n        float d = length(p - _AdditionalLightsBufferPos[i].xy) / range;\n        float inner = 1.0 - clamp(_AdditionalLightsBufferSmoothness[i], 0.0, 1.0);\n        float falloff = 1.0 - smoothstep(inner * 0.999, 1.0, d);\n        falloff *= falloff;\n        vec3 c = _AdditionalLightsBufferColor[i].rgb * _AdditionalLightsBufferColor[i].a;\n        if (_AdditionalLightsBufferUseLightMap[i] > 0.5)\n            c *= texture(_AddLightMap, v_uv).rgb;\n        if (_AdditionalLightsBufferUseBGLightMap[i] > 0.5)\n            c *= texture(_BGLightMap, v_uv).rgb;\n        // Environment lights shine through the clouds; the others are hidden by them.\n        float through = _AdditionalLightsBufferUseEnvironmentLight[i] > 0.5 ? 1.0 : clouds;\n        sum += c * falloff * through;\n    }\n    fragColor = vec4(sum, 1.0);\n}\n"
    }
  ]
}
