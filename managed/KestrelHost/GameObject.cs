// Scene objects. AddComponent<T>/GetComponent<T> go through host handlers that also
// accept hot-fix classes.
using System;
using System.Runtime.CompilerServices;

namespace Kestrel
{
    public sealed class GameObject : Object
    {
        internal GameObject(int id) { m_id = id; }
        public GameObject() : this("New Game Object") { }
        public GameObject(string name) { Link(this, Internal_Create(name)); }

        public Transform transform { get { return WrapAs<Transform>(Internal_GetTransform(Check()), KindTransform); } }
        public bool activeSelf { get { return Internal_GetActive(Check(), false); } }
        public bool activeInHierarchy { get { return Internal_GetActive(Check(), true); } }
        public void SetActive(bool value) { Internal_SetActive(Check(), value); }
        public string tag { get { return Internal_GetTag(Check()); } set { Internal_SetTag(Check(), value); } }
        public int layer { get { return Internal_GetLayer(Check()); } set { Internal_SetLayer(Check(), value); } }

        // T is a host component type or any hot-fix class: a hot-fix instance lives on
        // the object through the host's behaviour adaptor and is what these return.
        public T AddComponent<T>() where T : class { return (T)Add(typeof(T)); }
        public T GetComponent<T>() where T : class { return Get(typeof(T)) as T; }

        public Component AddComponent(Type type) { return Add(type) as Component; }
        public Component GetComponent(Type type) { return Get(type) as Component; }

        object Add(Type type)
        {
            object result;
            int status = Internal_AddComponent(this, type, out result);
            ThrowOnStatus(status, type);
            return result;
        }

        object Get(Type type)
        {
            object result;
            int status = Internal_GetComponent(this, type, out result);
            ThrowOnStatus(status, type);
            return result;
        }

        public static GameObject Find(string name) { return WrapAs<GameObject>(Internal_Find(name), KindGameObject); }

        // The host reports failures as codes: raising managed exceptions from native
        // frames is not safe in the embedded runtime.
        internal static void ThrowOnStatus(int status, Type type)
        {
            switch (status)
            {
                case 0: return;
                case 1: throw new NullReferenceException("the receiver is not a live scene object");
                case 2: throw new ArgumentException("not a component type: " + type);
                case 3: throw new InvalidOperationException("cannot add component " + type);
                default: throw new InvalidOperationException("component call failed: " + status);
            }
        }

        int Check()
        {
            if (!this) throw new NullReferenceException("the scene object has been destroyed");
            return m_id;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_Create(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetTransform(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_GetActive(int id, bool inHierarchy);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetActive(int id, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetTag(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetTag(int id, string tag);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetLayer(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetLayer(int id, int layer);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_Find(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_AddComponent(GameObject self, Type type, out object result);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetComponent(GameObject self, Type type, out object result);
    }
}
