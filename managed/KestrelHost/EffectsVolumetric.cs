// The volumetric lights as hot-fix code reaches them (see Volumes.cs).
using Kestrel;

public sealed class MeshVolumetricLightVolume : VolumeComponent
{
    public BoolParameter Enable { get { return Param<BoolParameter>("Enable"); } }
    public ClampedFloatParameter Atten { get { return Param<ClampedFloatParameter>("Atten"); } }
    public BoolParameter IsUpdate { get { return Param<BoolParameter>("IsUpdate"); } }
}

public sealed class ZoomVolumetricLightVolume : VolumeComponent
{
    public BoolParameter Enable { get { return Param<BoolParameter>("Enable"); } }
    public FloatParameter focusPower { get { return Param<FloatParameter>("focusPower"); } }
    public IntParameter focusDetail { get { return Param<IntParameter>("focusDetail"); } }
    public Vector2Parameter focusScreenPosition { get { return Param<Vector2Parameter>("focusScreenPosition"); } }
    public IntParameter referenceResolutionX { get { return Param<IntParameter>("referenceResolutionX"); } }
    public LayerMaskParameter layerMask { get { return Param<LayerMaskParameter>("layerMask"); } }
}
