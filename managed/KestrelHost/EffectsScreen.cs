// The screen effects' volume components: map and battle fog, the galaxy backdrop, the
// SNN filter and the rain on the screen. Texture parameters are set by the host.
public sealed class FogVolume : Kestrel.VolumeComponent
{
    public Kestrel.BoolParameter Enable { get { return Param<Kestrel.BoolParameter>("Enable"); } }
    public Kestrel.ClampedFloatParameter HeightFogDensity { get { return Param<Kestrel.ClampedFloatParameter>("HeightFogDensity"); } }
    public Kestrel.ColorParameter FogColor { get { return Param<Kestrel.ColorParameter>("FogColor"); } }
    public Kestrel.FloatParameter FogXSpeed { get { return Param<Kestrel.FloatParameter>("FogXSpeed"); } }
    public Kestrel.FloatParameter FogYSpeed { get { return Param<Kestrel.FloatParameter>("FogYSpeed"); } }
    public Kestrel.FloatParameter NoiseAmount { get { return Param<Kestrel.FloatParameter>("NoiseAmount"); } }
    public Kestrel.ClampedFloatParameter DepthFogDensity { get { return Param<Kestrel.ClampedFloatParameter>("DepthFogDensity"); } }
    public Kestrel.Vector4Parameter PlayPos { get { return Param<Kestrel.Vector4Parameter>("PlayPos"); } }
}

public sealed class SceneFogVolume : Kestrel.VolumeComponent
{
    public Kestrel.BoolParameter Enable { get { return Param<Kestrel.BoolParameter>("Enable"); } }
    public Kestrel.ClampedFloatParameter HeightFogDensity { get { return Param<Kestrel.ClampedFloatParameter>("HeightFogDensity"); } }
    public Kestrel.ColorParameter FogColor { get { return Param<Kestrel.ColorParameter>("FogColor"); } }
    public Kestrel.FloatParameter FogXSpeed { get { return Param<Kestrel.FloatParameter>("FogXSpeed"); } }
    public Kestrel.FloatParameter FogYSpeed { get { return Param<Kestrel.FloatParameter>("FogYSpeed"); } }
    public Kestrel.FloatParameter NoiseAmount { get { return Param<Kestrel.FloatParameter>("NoiseAmount"); } }
}

public sealed class GalaxyVolume : Kestrel.VolumeComponent
{
    public Kestrel.BoolParameter Enable { get { return Param<Kestrel.BoolParameter>("Enable"); } }
    public Kestrel.Vector4Parameter _DissolveCenter { get { return Param<Kestrel.Vector4Parameter>("_DissolveCenter"); } }
    public Kestrel.FloatParameter _RotateSpeedY { get { return Param<Kestrel.FloatParameter>("_RotateSpeedY"); } }
    public Kestrel.FloatParameter _RotateSpeedX { get { return Param<Kestrel.FloatParameter>("_RotateSpeedX"); } }
    public Kestrel.FloatParameter _RotateSpeedBGY { get { return Param<Kestrel.FloatParameter>("_RotateSpeedBGY"); } }
    public Kestrel.FloatParameter _RotateSpeedBGX { get { return Param<Kestrel.FloatParameter>("_RotateSpeedBGX"); } }
    public Kestrel.FloatParameter _RotateAngleBGY { get { return Param<Kestrel.FloatParameter>("_RotateAngleBGY"); } }
    public Kestrel.FloatParameter _RotateAngleBGX { get { return Param<Kestrel.FloatParameter>("_RotateAngleBGX"); } }
    public Kestrel.FloatParameter _RotateAngleY { get { return Param<Kestrel.FloatParameter>("_RotateAngleY"); } }
    public Kestrel.FloatParameter _RotateAngleX { get { return Param<Kestrel.FloatParameter>("_RotateAngleX"); } }
    public Kestrel.FloatParameter _DisturbSpeedU { get { return Param<Kestrel.FloatParameter>("_DisturbSpeedU"); } }
    public Kestrel.FloatParameter _DisturbSpeedV { get { return Param<Kestrel.FloatParameter>("_DisturbSpeedV"); } }
    public Kestrel.ClampedFloatParameter _dissolveIntensity { get { return Param<Kestrel.ClampedFloatParameter>("_dissolveIntensity"); } }
    public Kestrel.FloatParameter _dissolveClip { get { return Param<Kestrel.FloatParameter>("_dissolveClip"); } }
    public Kestrel.FloatParameter _dissolveStrength { get { return Param<Kestrel.FloatParameter>("_dissolveStrength"); } }
    public Kestrel.FloatParameter _dissolveWidth { get { return Param<Kestrel.FloatParameter>("_dissolveWidth"); } }
    public Kestrel.FloatParameter _dissolveSmoothness { get { return Param<Kestrel.FloatParameter>("_dissolveSmoothness"); } }
    public Kestrel.FloatParameter _Alpha { get { return Param<Kestrel.FloatParameter>("_Alpha"); } }
}

public sealed class SNNVolume : Kestrel.VolumeComponent
{
    public Kestrel.BoolParameter Enable { get { return Param<Kestrel.BoolParameter>("Enable"); } }
}

public sealed class RainScreenVolume : Kestrel.VolumeComponent
{
    public Kestrel.BoolParameter Enable { get { return Param<Kestrel.BoolParameter>("Enable"); } }
}
