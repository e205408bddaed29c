{
  "name": "Effects/BattleCharacter",
  "passes": [
    {
      "name": "Forward",
      "tags": {
        "LightMode": "UniversalForward",
        "ZTest": "LEqual",
        "ZWrite": "On",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nlayout(location = 3) in vec3 a_normal;\nuniform mat4 _ObjectToWorld;\nuniform mat4 _MatrixVP;\nout vec2 v_uv;\nout vec3 v_normal;\nvoid main() {\n    v_uv = a_uv;\n    v_normal = normalize(mat3(_ObjectToWorld) * a_normal);\n    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(a_position, 1.0));\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nuniform vec4 _Color;\nin vec2 v_uv;\nin vec3 v_normal;\nout vec4 fragColor;\n// Unlit colour with a soft key light from above, so shapes read in the contact sheet.\nvoid main() {\n    vec4 c = texture(_MainTex, v_uv) * _Color;\n    float key = 0.75 + 0.25 * abs(normalize(v_normal).y);\n    fragColor = vec4(c.rgb * key, c.a);\n}\n"
    },
    {
      "name": "ProjShadow",
      "tags": {
        "LightMode": "ProjShadow",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nuniform mat4 _ObjectToWorld;\nuniform mat4 _MatrixVP;\nuniform vec4 _PlanePoint;\nuniform vec4 _PlaneNormal;\nuniform vec4 _ProjLightPos;\nout vec3 v_onPlane;\nout vec3 v_foot;\nvoid main() {\n    vec3 world = (_ObjectToWorld * vec4(a_position, 1.0)).xyz;\n    vec3 n = _PlaneNormal.xyz;\n    float nn = max(dot(n, n), 1e-8);\n    n /= sqrt(nn);\n    vec3 light = _ProjLightPos.xyz;\n    vec3 ray = world - light;\n    float along = dot(ray, n);\n    // A point at or above the light's height over the plane throws no shadow: it is\n    // pushed behind the camera's clip space.\n    float t = along < -1e-4 ? dot(_PlanePoint.xyz - light, n) / along : -1.0;\n    // Where the caster stands on the plane: its origin dropped along the normal.\n    vec3 origin = (_ObjectToWorld * vec4(0.0, 0.0, 0.0, 1.0)).xyz;\n    v_foot = origin - n * dot(origin - _PlanePoint.xyz, n);\n    if (t <= 0.0) {\n        v_onPlane = v_foot;\n        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);\n        return;\n    }\n    vec3 onPlane = light + ray * t;\n    v_onPlane = onPlane;\n    gl_Position = _MatrixVP * vec4(onPlane, 1.0);\n}\n",
      "fragment": "uniform vec4 _ProjShadowCol;\nuniform float _ShadowGradient;\nin vec3 v_onPlane;\nin vec3 v_foot;\nout vec4 fragColor;\n// The mask holds how much light the shadow takes away. It fades with the distance on\n// the plane from the caster's foot, a value of the plane point alone, so every face of\n// a caster that covers a point writes the same value there: with blending off,\n// overlapping faces (a closed mesh has at least two over every shadow point) darken\n// once. The ground applies the shadow colour and the environment light.\nvoid main() {\n    float fade = clamp(1.0 - distance(v_onPlane, v_foot) * _ShadowGradient, 0.0, 1.0);\n    float strength = clamp(_ProjShadowCol.a, 0.0, 1.0) * fade;\n    fragColor = vec4(vec3(1.0 - strength), 1.0);\n}\n"
    },
    {
      "name": "Reflection",
      "tags": {
        "LightMode": "Reflection",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nuniform mat4 _ObjectToWorld;\nuniform mat4 _MatrixVP;\nuniform vec4 _ReflectionPlanePos;\nout vec2 v_uv;\nout float v_above;\nvoid main() {\n    v_uv = a_uv;\n    vec3 world = (_ObjectToWorld * vec4(a_position, 1.0)).xyz;\n    v_above = world.y - _ReflectionPlanePos.y;\n    world.y = 2.0 * _ReflectionPlanePos.y - world.y;\n    gl_Position = _MatrixVP * vec4(world, 1.0);\n}\n",
      "fragment": "uniform sampler2D _MainTex;\nuniform vec4 _Color;\nuniform float _ReflectionFadeDistance;\nin vec2 v_uv;\nin float v_above;\nout vec4 fragColor;\n// The mirror image fades out with the height over the plane, as a glossy ground's does:\n// full at the contact line, gone at the fade distance (1.6 world units unless set).\nvoid main() {\n    if (v_above < 0.0) discard;\n    float distance = _ReflectionFadeDistance > 0.0 ? _ReflectionFadeDistance : 1.6;\n    float fade = 1.0 - smoothstep(0.0, distance, v_above);\n    fragColor = vec4((texture(_MainTex, v_uv) * _Color).rgb * fade, 1.0);\n}\n"
    },
    {
      "name": "AlphaBuffer",
      "tags": {
        "LightMode": "AlphaBuffer",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nlayout(location = 3) in vec3 a_normal;\nuniform mat4 _ObjectToWorld;\nuniform mat4 _MatrixVP;\nout vec2 v_uv;\nout vec3 v_normal;\nvoid main() {\n    v_uv = a_uv;\n    v_normal = normalize(mat3(_ObjectToWorld) * a_normal);\n    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(a_position, 1.0));\n}\n",
      "fragment": "out vec4 fragColor;\nvoid main() { fragColor = vec4(1.0); }\n"
    },
    {
      "name": "CombatAlphaBuffer",
      "tags": {
        "LightMode": "CombatAlphaBuffer",
        "ZTest": "Always",
        "ZWrite": "Off",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nlayout(location = 3) in vec3 a_normal;\nuniform mat4 _ObjectToWorld;\nuniform mat4 _MatrixVP;\nout vec2 v_uv;\nout vec3 v_normal;\nvoid main() {\n    v_uv = a_uv;\n    v_normal = normalize(mat3(_ObjectToWorld) * a_normal);\n    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(a_position, 1.0));\n}\n",
      "fragment": "out vec4 fragColor;\nvoid main() { fragColor = vec4(1.0); }\n"
    },
    {
      "name": "FaceBuffer",
      "tags": {
        "LightMode": "FaceBuffer",
        "ZTest": "LEqual",
        "ZWrite": "On",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nlayout(location = 3) in vec3 a_normal;\nuniform mat4 _ObjectToWorld;\nuniform mat4 _MatrixVP;\nout vec2 v_uv;\nout vec3 v_normal;\nvoid main() {\n    v_uv = a_uv;\n    v_normal = normalize(mat3(_ObjectToWorld) * a_normal);\n    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(a_position, 1.0));\n}\n",
      "fragment": "out vec4 fragColor;\nvoid main() { fragColor = vec4(0.5, 0.5, 0.5, 1.0); }\n"
    },
    {
      "name": "HairBuffer",
      "tags": {
        "LightMode": "HairBuffer",
        "ZTest": "LEqual",
        "ZWrite": "On",
        "Cull": "Off",
        "Blend": "Off"
      },
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 1) in vec2 a_uv;\nlayout(location = 3) in vec3 a_normal;\nuniform mat4 _ObjectToWorld;\nuniform mat4 _MatrixVP;\nout vec2 v_uv;\nout vec3 v_normal;\nvoid main() {\n    v_uv = a_uv;\n    v_normal = normalize(mat3(_ObjectToWorld) * a_normal);\n    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(a_position, 1.0));\n}\n",
      "fragment": "out vec4 fragColor;\nvoid main() { fragColor = vec4(1.0); }\n"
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
