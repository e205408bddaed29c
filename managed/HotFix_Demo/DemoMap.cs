// The demo's world map: the scene camera becomes the map camera ("obj_mapCamera"), so
// the map's effects apply to it, and the map then switches its effects on over time
// through the global volume: the scan sweeping out from the hero from the first frame
// (the scan is on by default; the demo moves it), the fog drifting in from the next
// frame, thickening over a second; after five seconds an encounter popup for two
// seconds, with the dual blur behind it; and the stage-transfer wave once the popup has
// closed.
//
// The dual blur is the battle camera's effect, so while the popup shows the scene
// camera is the battle camera ("CombatCamera", where the map's scan and fog stop) with
// the battle's galaxy backdrop, blurred; the hero's own overlay camera, which draws over
// every effect, rests meanwhile.
using System;
using System.Collections;
using Kestrel;

namespace HotFix_Kestrel
{
    public static class DemoMap
    {
        public const string MapCamera = "obj_mapCamera";
        public const string BattleCamera = "CombatCamera";
        const int FogAfterFrames = 1;
        const int PopupAfterFrames = 300;
        const int PopupFrames = 120;
        const int WaveAfterFrames = PopupAfterFrames + PopupFrames + 60;
        const float PopupY = -420;
        static GameObject s_camera, s_heroCamera;
        static string s_popupPrefab;

        // heroCamera: the overlay camera drawing the hero over the map (may be null);
        // popupPrefab: the address of the panel the popup is made of.
        public static void Enter(Main main, GameObject heroCamera, string popupPrefab)
        {
            GameObject camera = GameObject.Find("SceneCamera");
            if (camera == null || main.GlobalVolume == null)
            {
                Log.Warning("DemoMap: no scene camera or global volume, the map shows no effects");
                return;
            }
            camera.name = MapCamera;
            s_camera = camera;
            s_heroCamera = heroCamera;
            s_popupPrefab = popupPrefab;
            Volume volume = Volume.Of(main.GlobalVolume.gameObject);
            if (volume == null) return;
            main.DoFrameTask(SwitchEffects(volume.profile));
            Log.Info("DemoMap: the map camera shows the scan, then the fog, then a popup over the dual blur");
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
            DualBlur blur = null;
            GalaxyVolume galaxy = null;
            GameObject popup = null;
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
                if (frames == PopupAfterFrames)
                {
                    if (galaxy == null) galaxy = profile.Add<GalaxyVolume>();
                    galaxy.Enable.Override(true);
                    galaxy._Alpha.Override(0.8f);
                    galaxy._dissolveIntensity.Override(0.3f);
                    galaxy._RotateSpeedY.Override(0.2f);
                    blur = profile.Add<DualBlur>();
                    blur.BlurRadius.Override(6f);
                    blur.Enable.Override(true);
                    popup = ShowPopup();
                    Log.Info("DemoMap: popup shown over the dual blur");
                }
                if (frames == PopupAfterFrames + PopupFrames)
                {
                    if (blur != null) blur.Enable.Override(false);
                    if (galaxy != null) galaxy.Enable.Override(false);
                    ClosePopup(popup);
                    popup = null;
                    Log.Info("DemoMap: popup closed, back on the map");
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

        // The encounter popup: a panel over the middle of the screen; the scene camera
        // turns battle camera behind it.
        static GameObject ShowPopup()
        {
            GameObject popup = null;
            Main main = Main.Instance;
            if (main.gameObject != null)
                popup = main.CreateGO(s_popupPrefab, main.gameObject.transform, 0, PopupY, 0);
            if (popup != null)
            {
                popup.name = "EncounterPopup";
                popup.transform.localPosition = new Vector3(0, PopupY, 0);
                SetChildText(popup, "title", "遭遇敌军！");
                SetChildText(popup, "status", "战斗即将开始……");
                SetChildText(popup, "reply", "");
            }
            if (s_camera != null) s_camera.name = BattleCamera;
            SetHeroCamera(false);
            return popup;
        }

        static void ClosePopup(GameObject popup)
        {
            if (popup != null) Main.Instance.DestroyGO(popup);
            if (s_camera != null) s_camera.name = MapCamera;
            SetHeroCamera(true);
        }

        static void SetHeroCamera(bool on)
        {
            if (s_heroCamera == null) return;
            Camera c = s_heroCamera.GetComponent<Camera>();
            if (c != null) c.enabled = on;
        }

        static void SetChildText(GameObject parent, string child, string text)
        {
            Transform t = parent.transform.Find(child);
            if (t != null) DemoLabel.SetText(t.gameObject, text);
        }
    }
}
