// The world map's lights and light effect as hot-fix code reaches them (see Volumes.cs).
//
//   var lights = VolumeManager.instance.stack.GetComponent<MapAddLightsVolume>();
//   lights.MapSize = new Vector2(100, 50);
//   lights.IsChangeMap = true;                 // upload the lights again
using System.Collections.Generic;
using Kestrel;

// One map light.
public sealed class AddLightsData
{
    public Vector3 Pos;
    public float Range;
    public float Smoothness;
    public bool UseLightMap;
    public bool UseBGLightMap;
    public bool UseEnvironmentLight;
    public bool UseLight = true;
    public Color color = new Color(0, 0, 0, 0);
}

// The light list; the host keeps at most 50 (the shader arrays' length).
public sealed class AddLightParamter : VolumeParameter
{
    public List<AddLightsData> value
    {
        get
        {
            var lights = new List<AddLightsData>();
            foreach (var r in m_owner.Records(m_member))
                lights.Add(new AddLightsData
                {
                    Pos = new Vector3(r.f0, r.f1, r.f2), Range = r.f3, Smoothness = r.f4,
                    UseLightMap = r.f5 != 0, UseBGLightMap = r.f6 != 0, UseEnvironmentLight = r.f7 != 0,
                    UseLight = r.f8 != 0, color = new Color(r.f9, r.f10, r.f11, r.f12)
                });
            return lights;
        }
        set
        {
            var rows = new List<VolumeRecord>();
            if (value != null)
                foreach (var l in value)
                {
                    if (l == null) continue;
                    rows.Add(new VolumeRecord
                    {
                        f0 = l.Pos.x, f1 = l.Pos.y, f2 = l.Pos.z, f3 = l.Range, f4 = l.Smoothness,
                        f5 = l.UseLightMap ? 1 : 0, f6 = l.UseBGLightMap ? 1 : 0, f7 = l.UseEnvironmentLight ? 1 : 0,
                        f8 = l.UseLight ? 1 : 0, f9 = l.color.r, f10 = l.color.g, f11 = l.color.b, f12 = l.color.a
                    });
                }
            m_owner.Records(m_member, rows);
        }
    }
    public void Override(List<AddLightsData> x) { overrideState = true; value = x; }
}

public sealed class MapAddLightsVolume : VolumeComponent
{
    public BoolParameter Enable { get { return Param<BoolParameter>("Enable"); } }
    public AddLightParamter AddLightParams { get { return Param<AddLightParamter>("AddLightParams"); } }
    public ColorParameter AmbientColor { get { return Param<ColorParameter>("AmbientColor"); } }
    public ColorParameter LightColor { get { return Param<ColorParameter>("LightColor"); } }
    public ClampedFloatParameter Saturation { get { return Param<ClampedFloatParameter>("Saturation"); } }
    public ClampedFloatParameter Contrast { get { return Param<ClampedFloatParameter>("Contrast"); } }
    public LayerMaskParameter Mask { get { return Param<LayerMaskParameter>("Mask"); } }
    // Plain fields, set on the blended stack's component.
    public Vector2 MapSize { get { return GetVector2("MapSize"); } set { SetVector2("MapSize", value); } }
    public bool IsChangeMap { get { return GetBool("IsChangeMap"); } set { SetBool("IsChangeMap", value); } }
}

public sealed class LightEffectVolume : VolumeComponent
{
    public BoolParameter Enable { get { return Param<BoolParameter>("Enable"); } }
    public Vector2Parameter _Center { get { return Param<Vector2Parameter>("_Center"); } }
    public ClampedFloatParameter _LightThesold { get { return Param<ClampedFloatParameter>("_LightThesold"); } }
    public ClampedFloatParameter _LightSmoothness { get { return Param<ClampedFloatParameter>("_LightSmoothness"); } }
    public ClampedFloatParameter _LightCurvity { get { return Param<ClampedFloatParameter>("_LightCurvity"); } }
    public ClampedFloatParameter _DarkSmoothness { get { return Param<ClampedFloatParameter>("_DarkSmoothness"); } }
    public ClampedFloatParameter _DarkIntensity { get { return Param<ClampedFloatParameter>("_DarkIntensity"); } }
    public ClampedFloatParameter _SecondDarkIntensity { get { return Param<ClampedFloatParameter>("_SecondDarkIntensity"); } }
    public ClampedFloatParameter _DarkCurvity { get { return Param<ClampedFloatParameter>("_DarkCurvity"); } }
    public ClampedFloatParameter _LightRangeU { get { return Param<ClampedFloatParameter>("_LightRangeU"); } }
    public ClampedFloatParameter _LightRangeV { get { return Param<ClampedFloatParameter>("_LightRangeV"); } }
    public ClampedFloatParameter _InSideAddLightsIntensity { get { return Param<ClampedFloatParameter>("_InSideAddLightsIntensity"); } }
    public ClampedFloatParameter _OutSideAddLightsIntensity { get { return Param<ClampedFloatParameter>("_OutSideAddLightsIntensity"); } }
}

public sealed class EnvironmentLightVolume : VolumeComponent
{
    public ColorParameter EnvironmentColor { get { return Param<ColorParameter>("EnvironmentColor"); } }
}
