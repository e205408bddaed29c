// The render effects' volume components as hot-fix code reaches them. A component
// wrapper names its target: the blended stack of the frame, or the profile of one
// Volume in the scene. The stack holds what the effects read this frame; it is blended
// anew from the volumes every frame, so game code writes parameters on a volume's
// profile (its override flag on) and plain fields (MapSize, IsChangeMap) on the stack:
//
//   var global = Volume.Of(Main.Instance.GlobalVolume.gameObject);
//   var light = global.profile.Add<LightEffectVolume>();
//   light.Enable.Override(true);
//   light._DarkIntensity.Override(0.4f);
//   var lights = VolumeManager.instance.stack.GetComponent<MapAddLightsVolume>();
//   lights.IsChangeMap = true;
//
// A component class is one line per member over the accessors below; the host finds
// parameters by name, plain fields through the family's member table.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace Kestrel
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Vector4
    {
        public float x, y, z, w;
        public Vector4(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }
    }

    // One row of a record list: up to 16 floats, as the component's family packs them.
    [StructLayout(LayoutKind.Sequential)]
    public struct VolumeRecord
    {
        public float f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15;
    }

    public abstract class VolumeComponent
    {
        internal int m_volume;
        readonly Dictionary<string, VolumeParameter> m_parameters = new Dictionary<string, VolumeParameter>();

        internal string TypeName { get { return GetType().Name; } }

        // Whether the effect should run (the host component's own test, usually Enable).
        public bool IsActive() { return VolumeAccess.Internal_IsActive(m_volume, TypeName); }

        protected T Param<T>(string member) where T : VolumeParameter, new()
        {
            VolumeParameter p;
            if (!m_parameters.TryGetValue(member, out p))
            {
                p = new T();
                p.m_owner = this;
                p.m_member = member;
                m_parameters[member] = p;
            }
            return (T)p;
        }

        // Plain fields of the host component.
        protected bool GetBool(string member) { return VolumeAccess.Internal_GetBool(m_volume, TypeName, member); }
        protected void SetBool(string member, bool value) { VolumeAccess.Internal_SetBool(m_volume, TypeName, member, value); }
        protected int GetInt(string member) { return VolumeAccess.Internal_GetInt(m_volume, TypeName, member); }
        protected void SetInt(string member, int value) { VolumeAccess.Internal_SetInt(m_volume, TypeName, member, value); }
        protected float GetFloat(string member) { return VolumeAccess.Internal_GetFloat(m_volume, TypeName, member); }
        protected void SetFloat(string member, float value) { VolumeAccess.Internal_SetFloat(m_volume, TypeName, member, value); }
        protected Vector4 GetVector(string member)
        {
            Vector4 v;
            VolumeAccess.Internal_GetVector(m_volume, TypeName, member, out v);
            return v;
        }
        protected void SetVector(string member, Vector4 value) { VolumeAccess.Internal_SetVector(m_volume, TypeName, member, ref value); }
        protected Vector2 GetVector2(string member) { var v = GetVector(member); return new Vector2(v.x, v.y); }
        protected void SetVector2(string member, Vector2 value) { SetVector(member, new Vector4(value.x, value.y, 0, 0)); }

        // Record lists: rows in list order (record-list parameters use these).
        internal List<VolumeRecord> Records(string member) { return GetRecords(member); }
        internal void Records(string member, IEnumerable<VolumeRecord> rows) { SetRecords(member, rows); }
        protected List<VolumeRecord> GetRecords(string member)
        {
            var rows = new List<VolumeRecord>();
            int n = VolumeAccess.Internal_RecordCount(m_volume, TypeName, member);
            for (int i = 0; i < n; ++i)
            {
                VolumeRecord r;
                VolumeAccess.Internal_GetRecord(m_volume, TypeName, member, i, out r);
                rows.Add(r);
            }
            return rows;
        }
        protected void SetRecords(string member, IEnumerable<VolumeRecord> rows)
        {
            VolumeAccess.Internal_BeginRecords(m_volume, TypeName, member);
            foreach (var r in rows)
            {
                var row = r;
                VolumeAccess.Internal_AddRecord(ref row);
            }
            VolumeAccess.Internal_EndRecords();
        }
    }

    public abstract class VolumeParameter
    {
        internal VolumeComponent m_owner;
        internal string m_member;

        // Only parameters with the flag on take part in blending from a profile.
        public bool overrideState
        {
            get { return VolumeAccess.Internal_GetOverride(m_owner.m_volume, m_owner.TypeName, m_member); }
            set { VolumeAccess.Internal_SetOverride(m_owner.m_volume, m_owner.TypeName, m_member, value); }
        }
        internal int Volume { get { return m_owner.m_volume; } }
        internal string Component { get { return m_owner.TypeName; } }
    }

    public class BoolParameter : VolumeParameter
    {
        public bool value
        {
            get { return VolumeAccess.Internal_GetBool(Volume, Component, m_member); }
            set { VolumeAccess.Internal_SetBool(Volume, Component, m_member, value); }
        }
        public void Override(bool x) { overrideState = true; value = x; }
    }

    public class FloatParameter : VolumeParameter
    {
        // A clamped parameter clamps what is assigned into its range.
        public float value
        {
            get { return VolumeAccess.Internal_GetFloat(Volume, Component, m_member); }
            set { VolumeAccess.Internal_SetFloat(Volume, Component, m_member, value); }
        }
        public void Override(float x) { overrideState = true; value = x; }
    }
    public sealed class ClampedFloatParameter : FloatParameter { }

    public class IntParameter : VolumeParameter
    {
        public int value
        {
            get { return VolumeAccess.Internal_GetInt(Volume, Component, m_member); }
            set { VolumeAccess.Internal_SetInt(Volume, Component, m_member, value); }
        }
        public void Override(int x) { overrideState = true; value = x; }
    }
    public sealed class ClampedIntParameter : IntParameter { }
    // A 32-bit layer set.
    public sealed class LayerMaskParameter : IntParameter { }

    public class VectorParameter : VolumeParameter
    {
        protected Vector4 Raw
        {
            get { Vector4 v; VolumeAccess.Internal_GetVector(Volume, Component, m_member, out v); return v; }
            set { VolumeAccess.Internal_SetVector(Volume, Component, m_member, ref value); }
        }
    }
    public sealed class Vector2Parameter : VectorParameter
    {
        public Vector2 value { get { var v = Raw; return new Vector2(v.x, v.y); } set { Raw = new Vector4(value.x, value.y, 0, 0); } }
        public void Override(Vector2 x) { overrideState = true; value = x; }
    }
    public sealed class Vector3Parameter : VectorParameter
    {
        public Vector3 value { get { var v = Raw; return new Vector3(v.x, v.y, v.z); } set { Raw = new Vector4(value.x, value.y, value.z, 0); } }
        public void Override(Vector3 x) { overrideState = true; value = x; }
    }
    public sealed class Vector4Parameter : VectorParameter
    {
        public Vector4 value { get { return Raw; } set { Raw = value; } }
        public void Override(Vector4 x) { overrideState = true; value = x; }
    }
    public sealed class ColorParameter : VectorParameter
    {
        public Color value { get { var v = Raw; return new Color(v.x, v.y, v.z, v.w); } set { Raw = new Vector4(value.r, value.g, value.b, value.a); } }
        public void Override(Color x) { overrideState = true; value = x; }
    }

    // The components of one frame's blend, one of each registered type.
    public sealed class VolumeStack
    {
        internal VolumeStack() { }

        // null when the host has no component of that type.
        public T GetComponent<T>() where T : VolumeComponent, new()
        {
            if (!VolumeAccess.Internal_IsRegistered(typeof(T).Name)) return null;
            return new T { m_volume = 0 };
        }
    }

    public sealed class VolumeManager
    {
        static readonly VolumeManager s_instance = new VolumeManager();
        readonly VolumeStack m_stack = new VolumeStack();
        public static VolumeManager instance { get { return s_instance; } }
        public VolumeStack stack { get { return m_stack; } }
    }

    public sealed class VolumeProfile
    {
        readonly int m_volume;
        internal VolumeProfile(int volume) { m_volume = volume; }

        public bool Has<T>() where T : VolumeComponent, new() { return VolumeAccess.Internal_Has(m_volume, typeof(T).Name); }

        public bool TryGet<T>(out T component) where T : VolumeComponent, new()
        {
            component = Has<T>() ? new T { m_volume = m_volume } : null;
            return component != null;
        }

        // The profile's component of type T, added when missing (every override flag on with
        // overrides, else as the component creates them);
        // null when the host has no such component type.
        public T Add<T>(bool overrides = false) where T : VolumeComponent, new()
        {
            if (!VolumeAccess.Internal_ProfileAdd(m_volume, typeof(T).Name, overrides)) return null;
            return new T { m_volume = m_volume };
        }
    }

    // A Volume component of a scene object.
    public sealed class Volume
    {
        readonly int m_id;
        Volume(int id) { m_id = id; }

        // The object's Volume, or null.
        public static Volume Of(GameObject go)
        {
            if (go == null) return null;
            int id = VolumeAccess.Internal_VolumeOf(go.GetInstanceID());
            return id == 0 ? null : new Volume(id);
        }

        public VolumeProfile profile { get { return new VolumeProfile(m_id); } }
        public float weight
        {
            get { return VolumeAccess.Internal_GetWeight(m_id); }
            set { VolumeAccess.Internal_SetWeight(m_id, value); }
        }
    }

    internal static class VolumeAccess
    {
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool Internal_Has(int volume, string component);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool Internal_IsRegistered(string component);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool Internal_ProfileAdd(int volume, string component, bool overrides);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool Internal_IsActive(int volume, string component);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int Internal_VolumeOf(int gameObject);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern float Internal_GetWeight(int volume);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_SetWeight(int volume, float weight);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool Internal_GetBool(int volume, string component, string member);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_SetBool(int volume, string component, string member, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int Internal_GetInt(int volume, string component, string member);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_SetInt(int volume, string component, string member, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern float Internal_GetFloat(int volume, string component, string member);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_SetFloat(int volume, string component, string member, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_GetVector(int volume, string component, string member, out Vector4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_SetVector(int volume, string component, string member, ref Vector4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool Internal_GetOverride(int volume, string component, string member);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_SetOverride(int volume, string component, string member, bool state);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int Internal_RecordCount(int volume, string component, string member);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_GetRecord(int volume, string component, string member, int index, out VolumeRecord row);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_BeginRecords(int volume, string component, string member);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_AddRecord(ref VolumeRecord row);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_EndRecords();
    }
}

// The template effect's component.
public sealed class TempVolume : Kestrel.VolumeComponent
{
    public Kestrel.BoolParameter Enable { get { return Param<Kestrel.BoolParameter>("Enable"); } }
}
