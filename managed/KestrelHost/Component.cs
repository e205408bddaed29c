// Components and the script-component base hot-fix classes derive from. A hot-fix
// Behaviour lives on a scene object through the host's behaviour adaptor; the host
// calls its Awake, OnEnable, Start, Update, FixedUpdate, OnDestroy and 2D contact
// methods by name when they exist.
using System.Collections;
using System.Runtime.CompilerServices;

namespace Kestrel
{
    public class Component : Object
    {
        public GameObject gameObject { get { return WrapAs<GameObject>(Internal_GetGameObject(m_id), KindGameObject); } }
        public Transform transform { get { var go = gameObject; return go == null ? null : go.transform; } }
        public T GetComponent<T>() where T : class { var go = gameObject; return go == null ? null : go.GetComponent<T>(); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetGameObject(int id);
    }

    public class Behaviour : Component
    {
        public bool enabled
        {
            get { return Internal_GetEnabled(m_id); }
            set { Internal_SetEnabled(m_id, value); }
        }

        // Runs the enumerator as a frame-stepped task of this component.
        public void StartTask(IEnumerator routine) { Internal_StartTask(m_id, routine); }
        public void StopAllTasks() { Internal_StopAllTasks(m_id); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_GetEnabled(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetEnabled(int id, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_StartTask(int id, IEnumerator routine);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_StopAllTasks(int id);
    }

    // A camera component; the overlay stack is managed by the host.
    public sealed class Camera : Behaviour
    {
    }
}
