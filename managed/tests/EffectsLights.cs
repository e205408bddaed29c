// Hot-fix side of the lights and blur tests: the members game code uses on the map and
// in battle.
using System.Collections.Generic;
using Kestrel;

namespace HotFixEffects
{
    public static class LightsAndBlur
    {
        static VolumeProfile Profile() { return Volume.Of(GameObject.Find("GlobalVolume")).profile; }

        public static string MapLightsOn()
        {
            var light = Profile().Add<LightEffectVolume>();
            // Enable carries its override flag from the start: the value alone switches it.
            string flag = "override " + light.Enable.overrideState;
            light.Enable.value = true;
            light._DarkIntensity.Override(0.6f);
            light._Center.Override(new Vector2(0.3f, 0.7f));
            var lights = Profile().Add<MapAddLightsVolume>();
            lights.Enable.Override(true);
            lights.AddLightParams.Override(new List<AddLightsData> {
                new AddLightsData { Pos = new Vector3(10, 20, 0), Range = 3, Smoothness = 0.5f, color = new Color(1, 0.5f, 0, 1) },
                new AddLightsData { Pos = new Vector3(40, 5, 0), Range = 2, UseLight = false, UseBGLightMap = true },
            });
            var back = lights.AddLightParams.value;
            return flag + ", lights " + back.Count + ", second on " + back[1].UseLight + ", bg " + back[1].UseBGLightMap +
                   ", first at " + back[0].Pos.x + "," + back[0].Pos.y;
        }

        public static string MapFields()
        {
            var stack = VolumeManager.instance.stack.GetComponent<MapAddLightsVolume>();
            string before = "change " + stack.IsChangeMap;
            stack.MapSize = new Vector2(100, 50);
            stack.IsChangeMap = true;
            return before + ", size " + stack.MapSize.x + "x" + stack.MapSize.y + ", change " + stack.IsChangeMap;
        }

        public static string Clamp()
        {
            var light = Profile().Add<LightEffectVolume>();
            light._DarkIntensity.value = 5;
            float high = light._DarkIntensity.value;
            light._LightCurvity.value = 0.5f;
            return high + " " + light._LightCurvity.value;
        }

        public static string DualBlurOn()
        {
            var blur = Profile().Add<DualBlur>();
            blur.Enable.Override(true);
            blur.BlurRadius.Override(2);
            return "on " + blur.IsActive();
        }

        public static string TooManyLights()
        {
            var lights = Profile().Add<MapAddLightsVolume>();
            var list = new List<AddLightsData>();
            for (int i = 0; i < 55; ++i) list.Add(new AddLightsData { Pos = new Vector3(i, 0, 0) });
            lights.AddLightParams.Override(list);
            return "kept " + lights.AddLightParams.value.Count;
        }
    }
}
