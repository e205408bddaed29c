// The demo's world map: the scene camera becomes the map camera ("obj_mapCamera"), so
// the map's effects apply to it, and the map then switches its effects on over time
// through the global volume: the scan sweeping out from the hero from the first frame
// (the scan is on by default; the demo moves it), the fog drifting in from the next
// frame, thickening over a second, and the stage-transfer wave once the fog has settled.
using System;
using System.Collections;
using Kestrel;

namespace HotFix_Kestrel
{
    public static class DemoMap
    {
        public const string MapCamera = "obj_mapCamera";
        const int FogAfterFrames = 1;
        const int WaveAfterFrames = 240;

        public static void Enter(Main main)
        {
            GameObject camera = GameObject.Find("SceneCamera");
            if (camera == null || main.GlobalVolume == null)
            {
                Log.Warning("DemoMap: no scene camera or global volume, the map shows no effects");
                return;
            }
            camera.name = MapCamera;
            Volume volume = Volume.Of(main.GlobalVolume.gameObject);
            if (volume == null) return;
            main.DoFrameTask(SwitchEffects(volume.profile));
            Log.Info("DemoMap: the map camera shows the scan, then the fog");
        }

        static IEnumerator SwitchEffects(VolumeProfile profile)
        {
            // The scan sweeps from the hero's feet across the map, once every few seconds.
            var scan = profile.Add<ScanEffectVolume>();
            scan.Center.Override(new Vector2(0.5f, 0.32f));
            scan.ScanLenU.Override(0.6f);
            scan.ScanLenV.Override(0.6f);
            scan.ScanSmoothThresold.Override(0.03f);
            scan.WaveStrength.Override(12f);
            scan.WaveSmoothThresold0.Override(0.06f);
            scan.WaveSmoothThresold1.Override(0.04f);
            scan.WaveRadius.Override(80f);
            float start = Time.time;
            FogVolume fog = null;
            TransferStageVolume wave = null;
            int frames = 0;
            while (true)
            {
                float t = Time.time - start;
                scan.ScanLen.Override(0.35f + (t * 0.25f) % 0.9f);
                if (frames == FogAfterFrames)
                {
                    fog = profile.Add<FogVolume>();
                    fog.Enable.Override(true);
                    fog.FogColor.Override(new Color(0.62f, 0.68f, 0.8f, 1));
                    fog.NoiseAmount.Override(0.7f);
                    fog.PlayPos.Override(new Vector4(0.5f, 0.32f, 0, 0));
                    fog.FogXSpeed.Override(0.02f);
                    fog.FogYSpeed.Override(0.01f);
                    Log.Info("DemoMap: fog on");
                }
                if (fog != null)
                {
                    // Thickens over the first seconds, then stays.
                    float k = Math.Min(1f, 0.6f + (frames - FogAfterFrames) / 60f);
                    fog.HeightFogDensity.Override(0.28f * k);
                    fog.DepthFogDensity.Override(0.6f * k);
                }
                if (frames == WaveAfterFrames)
                {
                    wave = profile.Add<TransferStageVolume>();
                    wave.Enable.Override(true);
                    wave._WaveRadius.Override(2f);
                    wave._WaveStrength.Override(4f);
                    wave._Amplitude.Override(3f);
                    wave._WaveWidth.Override(0.15f);
                    wave._WaveIntensity.Override(25f);
                    Log.Info("DemoMap: stage-transfer wave on");
                }
                if (wave != null)
                    wave._WaveProgress.Override(((frames - WaveAfterFrames) / 120f) % 2f);
                frames++;
                yield return null;
            }
        }
    }
}
