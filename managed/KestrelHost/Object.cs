// Engine objects as hot-fix code sees them: thin wrappers holding the native object's
// instance id. A wrapper of a destroyed object compares equal to null, so "still
// exists" checks read naturally: if (go != null) ...
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Reflection;

namespace Kestrel
{
    // A loaded resource (template, sprite, texture, clip, ...) handed out by the host.
    public sealed class Asset : Object
    {
    }

    public class Object
    {
        internal int m_id;

        // One wrapper per native object while someone holds it; weak so wrappers of
        // destroyed objects can go.
        static readonly Dictionary<int, WeakReference> s_wrappers = new Dictionary<int, WeakReference>();

        public string name
        {
            get { return Internal_GetName(m_id); }
            set { Internal_SetName(m_id, value); }
        }

        public int GetInstanceID() { return m_id; }

        public static void Destroy(Object obj) { Destroy(obj, 0f); }
        public static void Destroy(Object obj, float delay)
        {
            if (!IsAlive(obj)) return;
            Internal_Destroy(obj.m_id, delay);
        }
        public static void DestroyImmediate(Object obj)
        {
            if (!IsAlive(obj)) return;
            Internal_DestroyImmediate(obj.m_id);
        }

        static bool IsAlive(Object o) { return !ReferenceEquals(o, null) && o.m_id != 0 && Internal_IsAlive(o.m_id); }

        public static bool operator ==(Object a, Object b)
        {
            bool aLive = IsAlive(a), bLive = IsAlive(b);
            if (!aLive || !bLive) return aLive == bLive;
            return a.m_id == b.m_id;
        }
        public static bool operator !=(Object a, Object b) { return !(a == b); }
        public static implicit operator bool(Object o) { return IsAlive(o); }
        public override bool Equals(object o) { return (o is Object) && this == (Object)o; }
        public override int GetHashCode() { return m_id; }
        public override string ToString() { return IsAlive(this) ? name : "null"; }

        // Kinds the host passes to Wrap.
        internal const int KindGameObject = 1, KindTransform = 2, KindComponent = 3, KindBehaviour = 4, KindAsset = 6;

        static readonly Dictionary<string, Type> s_componentTypes = new Dictionary<string, Type>();

        // The host API class named after a native component type ("Camera" ->
        // Kestrel.Camera, "DebugMessage" -> CoolFramework.DebugMessage), or null.
        static Type ComponentType(string typeName)
        {
            if (string.IsNullOrEmpty(typeName)) return null;
            Type t;
            if (!s_componentTypes.TryGetValue(typeName, out t))
            {
                var assembly = typeof(Object).Assembly;
                t = assembly.GetType("Kestrel." + typeName) ?? assembly.GetType("CoolFramework." + typeName);
                if (t != null && (!typeof(Component).IsAssignableFrom(t) || t.IsAbstract)) t = null;
                s_componentTypes[typeName] = t;
            }
            return t;
        }

        // Called by the host to hand a native object to managed code.
        internal static Object Wrap(int id, int kind, string typeName)
        {
            if (id == 0) return null;
            WeakReference weak;
            if (s_wrappers.TryGetValue(id, out weak))
            {
                var existing = weak.Target as Object;
                if (existing != null && existing.m_id == id) return existing;
            }
            Object o;
            Type named = (kind == KindComponent || kind == KindBehaviour) ? ComponentType(typeName) : null;
            if (named != null)
                o = (Object)Activator.CreateInstance(named, true);
            else
            {
                switch (kind)
                {
                    case KindGameObject: o = new GameObject(id); break;
                    case KindTransform: o = new Transform(); break;
                    case KindBehaviour: o = new Behaviour(); break;
                    case KindAsset: o = new Asset(); break;
                    default: o = new Component(); break;
                }
            }
            o.m_id = id;
            s_wrappers[id] = new WeakReference(o);
            return o;
        }

        // Called by the host when a hot-fix instance starts standing for a component.
        internal static void Link(Object instance, int id)
        {
            instance.m_id = id;
            s_wrappers[id] = new WeakReference(instance);
        }

        internal static T WrapAs<T>(int id, int kind) where T : Object { return Wrap(id, kind, null) as T; }

        internal static object WrapId(int id) { return id == 0 ? null : Internal_Wrap(id); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern object Internal_Wrap(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetName(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetName(int id, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_IsAlive(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Destroy(int id, float delay);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_DestroyImmediate(int id);
    }
}
