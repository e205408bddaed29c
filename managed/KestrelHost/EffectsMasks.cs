// The mask passes' volume components as hot-fix code reaches them (see Volumes.cs).
using Kestrel;

public sealed class ToneMappingVolume : VolumeComponent
{
    public BoolParameter Enable { get { return Param<BoolParameter>("Enable"); } }
    public LayerMaskParameter Mask { get { return Param<LayerMaskParameter>("Mask"); } }
}

public sealed class CombatToneMappingVolume : VolumeComponent
{
    public BoolParameter Enable { get { return Param<BoolParameter>("Enable"); } }
    public LayerMaskParameter Mask { get { return Param<LayerMaskParameter>("Mask"); } }
}

public sealed class GameMaskVolume : VolumeComponent
{
    public BoolParameter Enable { get { return Param<BoolParameter>("Enable"); } }
    public LayerMaskParameter GameStageLayerMask { get { return Param<LayerMaskParameter>("GameStageLayerMask"); } }
    public LayerMaskParameter OcclusionLayerMask { get { return Param<LayerMaskParameter>("OcclusionLayerMask"); } }
}
