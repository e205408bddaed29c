// The screen effects' volume components: map and battle fog, the galaxy backdrop, the
// SNN filter and the rain on the screen. Texture parameters are set by the host.

// What the map fog and the battle fog both have.
public abstract class FogVolumeBase : Kestrel.VolumeComponent
{
    public Kestrel.BoolParameter Enable { get { return Param<Kestrel.BoolParameter>("Enable"); } }
    public Kestrel.ClampedFloatParameter HeightFogDensity { get { return Param<Kestrel.ClampedFloatParameter>("HeightFogDensity"); } }
    public Kestrel.ColorParameter FogColor { get { return Param<Kestrel.ColorParameter>("FogColor"); } }
    public Kestrel.FloatParameter FogXSpeed { get { return Param<Kestrel.FloatParameter>("FogXSpeed"); } }
    public Kestrel.FloatParameter FogYSpeed { get { return Param<Kestrel.FloatParameter>("FogYSpeed"); } }
    public Kestrel.FloatParameter NoiseAmount { get { return Param<Kestrel.FloatParameter>("NoiseAmount"); } }
}

public sealed class FogVolume : FogVolumeBase
{
    public Kestrel.ClampedFloatParameter DepthFogDensity { get { return Param<Kestrel.ClampedFloatParameter>("DepthFogDensity"); } }
    public Kestrel.Vector4Parameter PlayPos { get { return Param<Kestrel.Vector4Parameter>("PlayPos"); } }
}

public sealed class SceneFogVolume : FogVolumeBase
{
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

namespace Kestrel
{
    // The scene's parameter animator: set its fields (or call its switches) and it
    // copies them into the galaxy, rain-screen and blur components every frame.
    public sealed class GlobalVolumeAnim : Behaviour
    {
        public float dissolveValue { get { return F("dissolveValue"); } set { F("dissolveValue", value); } }
        public float rotateY { get { return F("rotateY"); } set { F("rotateY", value); } }
        public float rotateBGY { get { return F("rotateBGY"); } set { F("rotateBGY", value); } }
        public float Alpha { get { return F("Alpha"); } set { F("Alpha", value); } }
        public float FocusPower { get { return F("FocusPower"); } set { F("FocusPower", value); } }
        public float rainAlpha { get { return F("rainAlpha"); } set { F("rainAlpha", value); } }
        public float rainSpeed { get { return F("rainSpeed"); } set { F("rainSpeed", value); } }
        public float rainBlur { get { return F("rainBlur"); } set { F("rainBlur", value); } }
        public float smoothness { get { return F("smoothness"); } set { F("smoothness", value); } }
        public bool rainEnabled { get { return B("rainEnabled"); } set { B("rainEnabled", value); } }
        public bool galaxyEnabled { get { return B("galaxyEnabled"); } set { B("galaxyEnabled", value); } }
        public bool dualBlurEnabled { get { return B("dualBlurEnabled"); } set { B("dualBlurEnabled", value); } }

        public void EnableRainScreenEffect() { Internal_Call(m_id, "EnableRainScreenEffect"); }
        public void DisableRainScreenEffect() { Internal_Call(m_id, "DisableRainScreenEffect"); }
        public void EnableGalaxyEffect() { Internal_Call(m_id, "EnableGalaxyEffect"); }
        public void DisableGalaxyEffect() { Internal_Call(m_id, "DisableGalaxyEffect"); }
        public void EnableDualBlur() { Internal_Call(m_id, "EnableDualBlur"); }
        public void DisableDualBlur() { Internal_Call(m_id, "DisableDualBlur"); }
        public void initParams() { Internal_Call(m_id, "initParams"); }

        float F(string name) { return Internal_GetFloat(m_id, name); }
        void F(string name, float value) { Internal_SetFloat(m_id, name, value); }
        bool B(string name) { return Internal_GetBool(m_id, name); }
        void B(string name, bool value) { Internal_SetBool(m_id, name, value); }

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        static extern float Internal_GetFloat(int id, string name);
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        static extern void Internal_SetFloat(int id, string name, float value);
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        static extern bool Internal_GetBool(int id, string name);
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        static extern void Internal_SetBool(int id, string name, bool value);
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        static extern void Internal_Call(int id, string name);
    }
}
