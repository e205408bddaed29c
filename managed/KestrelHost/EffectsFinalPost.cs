// The final post effects' volume components: the world map's scan (on by default),
// stage-transfer wave and retro filter, the battle flash and the ink look.
public sealed class ScanEffectVolume : Kestrel.VolumeComponent
{
    public Kestrel.BoolParameter Enable { get { return Param<Kestrel.BoolParameter>("Enable"); } }
    public Kestrel.Vector2Parameter Center { get { return Param<Kestrel.Vector2Parameter>("Center"); } }
    public Kestrel.Vector4Parameter Disturb_Dir_Speed { get { return Param<Kestrel.Vector4Parameter>("Disturb_Dir_Speed"); } }
    public Kestrel.FloatParameter DisturbIntensity { get { return Param<Kestrel.FloatParameter>("DisturbIntensity"); } }
    public Kestrel.FloatParameter ScanLenU { get { return Param<Kestrel.FloatParameter>("ScanLenU"); } }
    public Kestrel.FloatParameter ScanLenV { get { return Param<Kestrel.FloatParameter>("ScanLenV"); } }
    public Kestrel.ColorParameter ScanBrightCol { get { return Param<Kestrel.ColorParameter>("ScanBrightCol"); } }
    public Kestrel.ColorParameter ScanDarkCol { get { return Param<Kestrel.ColorParameter>("ScanDarkCol"); } }
    public Kestrel.FloatParameter ScanLen { get { return Param<Kestrel.FloatParameter>("ScanLen"); } }
    public Kestrel.ClampedFloatParameter ScanSmoothThresold { get { return Param<Kestrel.ClampedFloatParameter>("ScanSmoothThresold"); } }
    public Kestrel.FloatParameter WaveRadius { get { return Param<Kestrel.FloatParameter>("WaveRadius"); } }
    public Kestrel.FloatParameter WaveStrength { get { return Param<Kestrel.FloatParameter>("WaveStrength"); } }
    public Kestrel.ClampedFloatParameter WaveSmoothThresold0 { get { return Param<Kestrel.ClampedFloatParameter>("WaveSmoothThresold0"); } }
    public Kestrel.ClampedFloatParameter WaveSmoothThresold1 { get { return Param<Kestrel.ClampedFloatParameter>("WaveSmoothThresold1"); } }
}

public sealed class TransferStageVolume : Kestrel.VolumeComponent
{
    public Kestrel.BoolParameter Enable { get { return Param<Kestrel.BoolParameter>("Enable"); } }
    public Kestrel.ClampedFloatParameter _WaveProgress { get { return Param<Kestrel.ClampedFloatParameter>("_WaveProgress"); } }
    public Kestrel.ClampedFloatParameter _WaveRadius { get { return Param<Kestrel.ClampedFloatParameter>("_WaveRadius"); } }
    public Kestrel.ClampedFloatParameter _WaveStrength { get { return Param<Kestrel.ClampedFloatParameter>("_WaveStrength"); } }
    public Kestrel.ClampedFloatParameter _Amplitude { get { return Param<Kestrel.ClampedFloatParameter>("_Amplitude"); } }
    public Kestrel.ClampedFloatParameter _WaveWidth { get { return Param<Kestrel.ClampedFloatParameter>("_WaveWidth"); } }
    public Kestrel.ClampedFloatParameter _WaveIntensity { get { return Param<Kestrel.ClampedFloatParameter>("_WaveIntensity"); } }
}

public sealed class RetroFilterVolume : Kestrel.VolumeComponent
{
    public Kestrel.BoolParameter Enable { get { return Param<Kestrel.BoolParameter>("Enable"); } }
    public Kestrel.ClampedFloatParameter _Intensity { get { return Param<Kestrel.ClampedFloatParameter>("_Intensity"); } }
}

public sealed class BattleFlashVolume : Kestrel.VolumeComponent
{
    public Kestrel.BoolParameter Enable { get { return Param<Kestrel.BoolParameter>("Enable"); } }
    public Kestrel.ClampedFloatParameter _Intensity { get { return Param<Kestrel.ClampedFloatParameter>("_Intensity"); } }
}

public sealed class ChineseInkVolume : Kestrel.VolumeComponent
{
    public Kestrel.BoolParameter Enable { get { return Param<Kestrel.BoolParameter>("Enable"); } }
}
