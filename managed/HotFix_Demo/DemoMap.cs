// The demo's world map: the scene camera becomes the map camera ("obj_mapCamera"), so
// the map's effects apply to it, and the map then switches its effects on over time
// through the global volume: coloured map lights on the hero's path and on landmarks,
// which keep their map positions while the camera drifts over the map, and the scan
// sweeping out from the hero from the first frame (the scan is on by default; the demo
// moves it); the fog drifting in from the next frame, thickening over a second; after
// five seconds an encounter popup for two seconds; and the stage-transfer wave once the
// popup has closed.
//
// The encounter is a battle: while the popup shows, the scene camera is the battle
// camera ("CombatCamera", where the map's lights, scan and fog stop) looking at the
// host's battle scene, whose characters cast projected shadows, are mirrored in the
// ground and stand in two volumetric spot lights, over the galaxy backdrop. The popup
// opens over the dual blur, which clears in half a second. The hero's own overlay
// camera, which draws over every effect, rests meanwhile.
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
        const int BlurFrames = 30;
        const int WaveAfterFrames = PopupAfterFrames + PopupFrames + 60;
        const float PopupY = -420;
        // The battle characters' layer, the one the battle effects draw.
        const int RoleMask = 1 << 8;
        static GameObject s_camera, s_heroCamera, s_hero;
        static ProjShadowVolume s_shadow;
        static PlaneReflectionVolume s_reflection;
        static MeshVolumetricLightVolume s_cones;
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
            Log.Info("DemoMap: the map camera shows the map lights and the scan, then the fog, then the encounter");
        }

        // The map lights in the hero's units (where they are seen beside the hero while the
        // map camera is at rest): warm on the left end of the hero's walk, cold on the
        // right, and three landmarks about the map.
        static readonly float[,] Lights =
        {
            // x, y, range, r, g, b
            {-250, -330, 150, 1.0f, 0.7f, 0.3f},
            {250, -300, 140, 0.3f, 0.75f, 1.0f},
            {-200, 110, 170, 1.0f, 0.35f, 0.8f},
            {210, 170, 150, 0.4f, 1.0f, 0.5f},
            {0, -520, 200, 1.0f, 0.55f, 0.2f},
        };

        // mapUnitsPerHeroUnit: a map unit is one UI root unit of world.
        static void AddMapLights(VolumeProfile profile, float mapUnitsPerHeroUnit)
        {
            var effect = profile.Add<LightEffectVolume>();
            effect.Enable.Override(true);
            effect._Center.Override(new Vector2(0.5f, 0.36f));
            effect._DarkIntensity.Override(0.35f);
            effect._LightRangeU.Override(0.35f);
            effect._InSideAddLightsIntensity.Override(1.2f);
            var lights = profile.Add<MapAddLightsVolume>();
            lights.Enable.Override(true);
            var list = new System.Collections.Generic.List<AddLightsData>();
            for (int i = 0; i < Lights.GetLength(0); i++)
                list.Add(new AddLightsData
                {
                    Pos = new Vector3(Lights[i, 0] * mapUnitsPerHeroUnit, Lights[i, 1] * mapUnitsPerHeroUnit, 0),
                    Range = Lights[i, 2] * mapUnitsPerHeroUnit,
                    Smoothness = 0.8f,
                    UseEnvironmentLight = true,
                    color = new Color(Lights[i, 3], Lights[i, 4], Lights[i, 5], 0.8f)
                });
            lights.AddLightParams.Override(list);
            MapAddLightsVolume stack = VolumeManager.instance.stack.GetComponent<MapAddLightsVolume>();
            if (stack != null)
            {
                stack.MapSize = new Vector2(4000, 7000);
                stack.IsChangeMap = true;
            }
            Log.Info("DemoMap: " + list.Count + " map lights on");
        }

        static IEnumerator SwitchEffects(VolumeProfile profile)
        {
            // The map camera sees 5 world units up from its centre, the hero's camera 640
            // of its units: one hero unit is 5 / 640 world units.
            const float WorldPerHeroUnit = 5f / 640f;
            float rootScale = 1f;
            Transform uiRoot = Main.Instance.gameObject != null ? Main.Instance.gameObject.transform.parent : null;
            if (uiRoot != null && uiRoot.localScale.x > 0) rootScale = uiRoot.localScale.x;
            AddMapLights(profile, WorldPerHeroUnit / rootScale);
            Vector3 rest = s_camera.transform.position;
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
            bool battle = false;
            int frames = 0;
            while (true)
            {
                float t = Time.time - start;
                scan.ScanLen.Override(0.35f + (t * 0.25f) % 0.9f);
                // The camera drifts slowly over the map; the lights stay where the map has them.
                if (!battle && s_camera != null)
                    s_camera.transform.position = new Vector3(rest.x + 0.9f * (float)Math.Sin(t * 0.5f),
                                                              rest.y + 0.5f * (float)Math.Sin(t * 0.31f), rest.z);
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
                    if (blur == null) blur = profile.Add<DualBlur>();
                    blur.BlurRadius.Override(6f);
                    blur.Enable.Override(true);
                    SwitchBattleEffects(profile, true);
                    popup = ShowPopup();
                    battle = true;
                    Log.Info("DemoMap: popup shown over the dual blur");
                }
                if (battle && blur != null && frames > PopupAfterFrames)
                {
                    // The battle comes into focus behind the popup.
                    int since = frames - PopupAfterFrames;
                    blur.BlurRadius.Override(6f * Math.Max(0f, 1f - since / (float)BlurFrames));
                    if (since == BlurFrames)
                    {
                        blur.Enable.Override(false);
                        Log.Info("DemoMap: the battle camera shows the characters' shadows, reflection and volumetric lights");
                    }
                }
                if (frames == PopupAfterFrames + PopupFrames)
                {
                    if (blur != null) blur.Enable.Override(false);
                    if (galaxy != null) galaxy.Enable.Override(false);
                    ClosePopup(popup);
                    SwitchBattleEffects(profile, false);
                    popup = null;
                    battle = false;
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

        // The hero walks the map, not the battle: it rests while the battle shows.
        public static void SetHero(GameObject hero) { s_hero = hero; }

        static void SwitchBattleEffects(VolumeProfile profile, bool on)
        {
            if (s_shadow == null)
            {
                s_shadow = profile.Add<ProjShadowVolume>();
                s_shadow.ShadowMask.Override(RoleMask);
                s_reflection = profile.Add<PlaneReflectionVolume>();
                s_cones = profile.Add<MeshVolumetricLightVolume>();
                s_cones.IsUpdate.Override(true);
            }
            s_shadow.Enable.Override(on);
            s_reflection.Enable.Override(on);
            s_cones.Enable.Override(on);
            if (s_hero != null) s_hero.SetActive(!on);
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
            if (s_camera != null)
            {
                s_camera.name = BattleCamera;
                DemoBattle.Enter(s_camera);
            }
            SetHeroCamera(false);
            return popup;
        }

        static void ClosePopup(GameObject popup)
        {
            if (popup != null) Main.Instance.DestroyGO(popup);
            DemoBattle.Leave();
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
