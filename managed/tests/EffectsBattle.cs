// Hot-fix side of the battle effects tests: the volumetric lights, masks, projected
// shadows and plane reflection as game code switches them, and the ProjShadow component.
using Kestrel;

namespace HotFixEffects
{
    public static class Battle
    {
        static VolumeProfile Profile() { return Volume.Of(GameObject.Find("GlobalVolume")).profile; }

        public static string SwitchAllOn()
        {
            var p = Profile();
            var shadow = p.Add<ProjShadowVolume>();
            shadow.Enable.Override(true);
            shadow.ShadowMask.Override(1 << 8);
            var reflection = p.Add<PlaneReflectionVolume>();
            reflection.Enable.Override(true);
            reflection.ReflectionPlanePos.Override(new Vector3(0, 0.5f, 0));
            var tone = p.Add<ToneMappingVolume>();
            tone.Enable.Override(true);
            tone.Mask.Override(1 << 8);
            var zoom = p.Add<ZoomVolumetricLightVolume>();
            zoom.Enable.Override(true);
            zoom.focusPower.Override(0.5f);
            zoom.focusScreenPosition.Override(new Vector2(0.25f, 0.75f));
            var mesh = p.Add<MeshVolumetricLightVolume>();
            mesh.Enable.Override(true);
            mesh.Atten.Override(3);
            return "atten " + mesh.Atten.value + ", mask " + shadow.ShadowMask.value;
        }

        public static string StackShadow()
        {
            var shadow = VolumeManager.instance.stack.GetComponent<ProjShadowVolume>();
            var point = shadow._PlanePoint;
            return "point y " + point.y.ToString("F3") + ", gradient " + shadow._ShadowGradient + ", light y " + shadow._ProjLightPos.y +
                   ", enable " + shadow.Enable.value;
        }

        public static string ChangeGradient()
        {
            var component = GameObject.Find("ProjShadowManager").GetComponent<ProjShadow>();
            if (component == null) return "no component";
            string before = "gradient " + component.gradient;
            component.gradient = 0.8f;
            component.c = new Color(0.1f, 0, 0, 0.5f);
            component.init();
            var shadow = VolumeManager.instance.stack.GetComponent<ProjShadowVolume>();
            return before + ", now " + component.gradient + ", stack " + shadow._ShadowGradient + ", alpha " + shadow._ProjShadowCol.a;
        }
    }
}
