// Projected shadows and the plane reflection as hot-fix code reaches them (see
// Volumes.cs). The ProjShadow scene component writes the plain fields of the blended
// stack's ProjShadowVolume; game code changes its gradient and measures again:
//
//   var shadow = GameObject.Find("ProjShadowManager").GetComponent<ProjShadow>();
//   shadow.gradient = 0.5f;
//   shadow.init();
using System.Runtime.CompilerServices;
using Kestrel;

public sealed class ProjShadowVolume : VolumeComponent
{
    public BoolParameter Enable { get { return Param<BoolParameter>("Enable"); } }
    public LayerMaskParameter ShadowMask { get { return Param<LayerMaskParameter>("ShadowMask"); } }
    public Vector3 _PlanePoint { get { var v = GetVector("_PlanePoint"); return new Vector3(v.x, v.y, v.z); } set { SetVector("_PlanePoint", new Vector4(value.x, value.y, value.z, 0)); } }
    public Vector3 _PlaneNormal { get { var v = GetVector("_PlaneNormal"); return new Vector3(v.x, v.y, v.z); } set { SetVector("_PlaneNormal", new Vector4(value.x, value.y, value.z, 0)); } }
    public Vector3 _ProjLightPos { get { var v = GetVector("_ProjLightPos"); return new Vector3(v.x, v.y, v.z); } set { SetVector("_ProjLightPos", new Vector4(value.x, value.y, value.z, 0)); } }
    public Color _ProjShadowCol { get { var v = GetVector("_ProjShadowCol"); return new Color(v.x, v.y, v.z, v.w); } set { SetVector("_ProjShadowCol", new Vector4(value.r, value.g, value.b, value.a)); } }
    public float _ShadowGradient { get { return GetFloat("_ShadowGradient"); } set { SetFloat("_ShadowGradient", value); } }
}

public sealed class PlaneReflectionVolume : VolumeComponent
{
    public BoolParameter Enable { get { return Param<BoolParameter>("Enable"); } }
    public Vector3Parameter ReflectionPlanePos { get { return Param<Vector3Parameter>("ReflectionPlanePos"); } }
}

namespace Kestrel
{
    // The scene component that measures the battle ground and the shadow light.
    public sealed class ProjShadow : Behaviour
    {
        public float gradient
        {
            get { return Internal_GetGradient(m_id); }
            set { Internal_SetGradient(m_id, value); }
        }
        public Color c
        {
            get { Color v; Internal_GetColor(m_id, out v); return v; }
            set { Internal_SetColor(m_id, ref value); }
        }
        // Measures plane and light again.
        public void init() { Internal_Init(m_id); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetGradient(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetGradient(int id, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetColor(int id, out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetColor(int id, ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Init(int id);
    }
}
