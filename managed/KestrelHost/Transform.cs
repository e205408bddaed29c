using System.Runtime.CompilerServices;

namespace Kestrel
{
    public sealed class Transform : Component
    {
        public Vector3 position { get { Vector3 v; Internal_Get(m_id, 0, out v); return v; } set { Internal_Set(m_id, 0, ref value); } }
        public Vector3 localPosition { get { Vector3 v; Internal_Get(m_id, 1, out v); return v; } set { Internal_Set(m_id, 1, ref value); } }
        public Vector3 localScale { get { Vector3 v; Internal_Get(m_id, 2, out v); return v; } set { Internal_Set(m_id, 2, ref value); } }
        public Vector3 lossyScale { get { Vector3 v; Internal_Get(m_id, 3, out v); return v; } }
        public Vector3 eulerAngles { get { Vector3 v; Internal_Get(m_id, 4, out v); return v; } set { Internal_Set(m_id, 4, ref value); } }
        public Quaternion rotation { get { Quaternion q; Internal_GetRotation(m_id, false, out q); return q; } set { Internal_SetRotation(m_id, false, ref value); } }
        public Quaternion localRotation { get { Quaternion q; Internal_GetRotation(m_id, true, out q); return q; } set { Internal_SetRotation(m_id, true, ref value); } }

        public Transform parent { get { return WrapAs<Transform>(Internal_GetParent(m_id), KindTransform); } set { SetParent(value, true); } }
        public void SetParent(Transform parent) { SetParent(parent, true); }
        public void SetParent(Transform parent, bool worldPositionStays) { Internal_SetParent(m_id, parent == null ? 0 : parent.m_id, worldPositionStays); }
        public int childCount { get { return Internal_ChildCount(m_id); } }
        public Transform GetChild(int index) { return WrapAs<Transform>(Internal_GetChild(m_id, index), KindTransform); }
        public Transform Find(string path) { return WrapAs<Transform>(Internal_Find(m_id, path), KindTransform); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Get(int id, int which, out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Set(int id, int which, ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetRotation(int id, bool local, out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetRotation(int id, bool local, ref Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetParent(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetParent(int id, int parent, bool keepWorld);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_ChildCount(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetChild(int id, int index);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_Find(int id, string path);
    }
}
