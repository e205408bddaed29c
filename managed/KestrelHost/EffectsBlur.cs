// The blurs as hot-fix code reaches them (see Volumes.cs).
using Kestrel;

public sealed class DualBlur : VolumeComponent
{
    public BoolParameter Enable { get { return Param<BoolParameter>("Enable"); } }
    public FloatParameter BlurRadius { get { return Param<FloatParameter>("BlurRadius"); } }
    public ClampedFloatParameter _Thresold0 { get { return Param<ClampedFloatParameter>("_Thresold0"); } }
    public ClampedFloatParameter _Smoothness { get { return Param<ClampedFloatParameter>("_Smoothness"); } }
    public Vector2Parameter _ViewPoint { get { return Param<Vector2Parameter>("_ViewPoint"); } }
    public ClampedFloatParameter _ViewDistance { get { return Param<ClampedFloatParameter>("_ViewDistance"); } }
    public ClampedFloatParameter _HeightOffset { get { return Param<ClampedFloatParameter>("_HeightOffset"); } }
    public BoolParameter _Rounded { get { return Param<BoolParameter>("_Rounded"); } }
}

public sealed class BlurGlassVolume : VolumeComponent
{
    public BoolParameter Enable { get { return Param<BoolParameter>("Enable"); } }
    public ClampedIntParameter BlurSize { get { return Param<ClampedIntParameter>("BlurSize"); } }
}

public sealed class ZoomBlur : VolumeComponent
{
    public BoolParameter Enable { get { return Param<BoolParameter>("Enable"); } }
    public FloatParameter focusPower { get { return Param<FloatParameter>("focusPower"); } }
    public IntParameter focusDetail { get { return Param<IntParameter>("focusDetail"); } }
    public Vector2Parameter focusScreenPosition { get { return Param<Vector2Parameter>("focusScreenPosition"); } }
    public IntParameter referenceResolutionX { get { return Param<IntParameter>("referenceResolutionX"); } }
    public FloatParameter ROffset { get { return Param<FloatParameter>("ROffset"); } }
    public FloatParameter GOffset { get { return Param<FloatParameter>("GOffset"); } }
    public FloatParameter BOffset { get { return Param<FloatParameter>("BOffset"); } }
}
