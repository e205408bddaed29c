// Hot-fix side of the effect tests: game code switching effects through the volume
// components, as the host API assembly offers them. Each method reports what it saw.
using System;
using Kestrel;

namespace HotFixEffects
{
    public static class Effects
    {
        static Volume Global()
        {
            var go = GameObject.Find("GlobalVolume");
            return Volume.Of(go);
        }

        // Switches the template effect on in the global volume's profile.
        public static string SwitchTempOn()
        {
            var volume = Global();
            if (volume == null) return "no volume";
            TempVolume temp;
            bool had = volume.profile.TryGet(out temp);
            temp = volume.profile.Add<TempVolume>();
            temp.Enable.Override(true);
            return "had " + had + ", enable " + temp.Enable.value + ", override " + temp.Enable.overrideState;
        }

        public static string SwitchTempOff()
        {
            TempVolume temp;
            if (!Global().profile.TryGet(out temp)) return "missing";
            temp.Enable.value = false;
            return "off";
        }

        // What the blended stack holds after the host's last blend.
        public static string StackTemp()
        {
            var temp = VolumeManager.instance.stack.GetComponent<TempVolume>();
            return temp == null ? "null" : "enable " + temp.Enable.value + ", active " + temp.IsActive();
        }

        public static string NoVolumeOnAPlainObject()
        {
            return Volume.Of(new GameObject("Plain")) == null ? "null" : "volume";
        }
    }
}
