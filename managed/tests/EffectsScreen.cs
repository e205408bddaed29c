// Hot-fix side of the screen and final post effect tests: game code switching the
// map's fog and scan, moving the scan, and writing values out of range.
using System;
using Kestrel;

namespace HotFixEffects
{
    public static class ScreenEffects
    {
        static VolumeProfile Profile()
        {
            return Volume.Of(GameObject.Find("GlobalVolume")).profile;
        }

        // Fog on with the player in the middle of the map, the scan moved and widened.
        public static string MapEffectsOn()
        {
            var fog = Profile().Add<FogVolume>();
            fog.Enable.Override(true);
            fog.PlayPos.Override(new Vector4(0.5f, 0.5f, 0, 0));
            fog.DepthFogDensity.Override(0.4f);
            var scan = Profile().Add<ScanEffectVolume>();
            scan.Center.Override(new Vector2(0.25f, 0.75f));
            scan.ScanLen.Override(0.4f);
            var transfer = Profile().Add<TransferStageVolume>();
            transfer.Enable.Override(true);
            transfer._WaveProgress.Override(1.5f);
            var retro = Profile().Add<RetroFilterVolume>();
            retro.Enable.Override(true);
            retro._Intensity.Override(0.5f);
            return "fog " + fog.Enable.value + ", scan " + scan.Enable.value + " at " + scan.ScanLen.value;
        }

        // Values out of range are clamped as they are written.
        public static string OutOfRange()
        {
            var scan = Profile().Add<ScanEffectVolume>();
            scan.ScanSmoothThresold.Override(0.2f);
            var transfer = Profile().Add<TransferStageVolume>();
            transfer._WaveIntensity.Override(150f);
            transfer._WaveProgress.Override(-3f);
            var fog = Profile().Add<FogVolume>();
            fog.HeightFogDensity.Override(7f);
            return scan.ScanSmoothThresold.value + " " + transfer._WaveIntensity.value + " " +
                   transfer._WaveProgress.value + " " + fog.HeightFogDensity.value;
        }

        // What the blended stack holds after the host's last blend.
        public static string Stack()
        {
            var stack = VolumeManager.instance.stack;
            var fog = stack.GetComponent<FogVolume>();
            var scan = stack.GetComponent<ScanEffectVolume>();
            var galaxy = stack.GetComponent<GalaxyVolume>();
            var p = fog.PlayPos.value;
            var c = scan.Center.value;
            return "fog " + fog.Enable.value + " active " + fog.IsActive() + " at " + p.x + "," + p.y +
                   "; scan " + scan.IsActive() + " " + c.x + "," + c.y + " len " + scan.ScanLen.value +
                   "; galaxy " + galaxy.Enable.value + " dissolve " + galaxy._dissolveIntensity.value +
                   "; rain " + stack.GetComponent<RainScreenVolume>().Enable.value +
                   "; scene fog " + stack.GetComponent<SceneFogVolume>().Enable.value +
                   "; transfer " + stack.GetComponent<TransferStageVolume>()._WaveProgress.value +
                   "; retro " + stack.GetComponent<RetroFilterVolume>()._Intensity.value;
        }

        public static string SwitchFogOff()
        {
            FogVolume fog;
            if (!Profile().TryGet(out fog)) return "missing";
            fog.Enable.value = false;
            return "off";
        }
    }
}

namespace HotFixEffects
{
    public static class AnimatorEffects
    {
        // Drives the scene's animator: the galaxy dissolves half way and the rain starts.
        public static string DriveAnimator()
        {
            var anim = GameObject.Find("Anim").GetComponent<GlobalVolumeAnim>();
            if (anim == null) return "no animator";
            anim.galaxyEnabled = true;
            anim.dissolveValue = 0.5f;
            anim.rainAlpha = 0.25f;
            anim.EnableRainScreenEffect();
            return "alpha " + anim.Alpha + ", galaxy " + anim.galaxyEnabled + ", rain alpha " + anim.rainAlpha;
        }
    }
}
