// 2D contacts as hot-fix code receives them: box colliders on scene objects, and the
// contact a collision handler gets. Trigger handlers get the other collider.
//
//   void OnCollisionEnter2D(Collision2D c) { if (c.gameObject.name == "Wall") Stop(); }
//   void OnTriggerEnter2D(Collider2D other) { if (other.isTrigger) Collect(other.gameObject); }
using System.Runtime.CompilerServices;

namespace Kestrel
{
    public class Collider2D : Behaviour
    {
        public bool isTrigger
        {
            get { return Internal_GetTrigger(m_id); }
            set { Internal_SetTrigger(m_id, value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_GetTrigger(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetTrigger(int id, bool value);
    }

    public sealed class BoxCollider2D : Collider2D
    {
        public Vector2 offset
        {
            get { Vector2 v; Internal_GetBox(m_id, 0, out v); return v; }
            set { Internal_SetBox(m_id, 0, ref value); }
        }
        public Vector2 size
        {
            get { Vector2 v; Internal_GetBox(m_id, 1, out v); return v; }
            set { Internal_SetBox(m_id, 1, ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetBox(int id, int which, out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetBox(int id, int which, ref Vector2 value);
    }

    // One contact between two colliders, seen from the object that receives it.
    public sealed class Collision2D
    {
        // The other object and its collider.
        public GameObject gameObject { get; private set; }
        public Collider2D collider { get; private set; }
        // This object's collider.
        public Collider2D otherCollider { get; private set; }
        public Transform transform { get { return gameObject == null ? null : gameObject.transform; } }

        Collision2D() { }

        // Called by the host for each contact it delivers.
        internal static Collision2D Create(GameObject gameObject, Collider2D collider, Collider2D otherCollider)
        {
            return new Collision2D { gameObject = gameObject, collider = collider, otherCollider = otherCollider };
        }
    }
}
