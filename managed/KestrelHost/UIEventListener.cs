// Pointer-event handlers of one scene object. Assigning a handler replaces the
// previous one; null clears it.
//
//   UIEventListener.Get(button).onClick = go => OnConfirm(go);
using System;
using System.Runtime.CompilerServices;

namespace Kestrel
{
    public sealed class UIEventListener : Behaviour
    {
        public static UIEventListener Get(GameObject go)
        {
            if (go == null) throw new NullReferenceException("UIEventListener.Get: no scene object");
            return Internal_Get(go.GetInstanceID()) as UIEventListener;
        }

        public Action<GameObject> onClick { set { Set(0, value); } }
        public Action<GameObject> onDoubleClick { set { Set(1, value); } }
        public Action<GameObject, bool> onPress { set { Set(2, value); } }
        public Action<GameObject, bool> onHover { set { Set(3, value); } }
        public Action<GameObject, bool> onSelect { set { Set(4, value); } }
        public Action<GameObject> onDragStart { set { Set(5, value); } }
        public Action<GameObject, Vector2> onDrag { set { Set(6, value); } }
        public Action<GameObject> onDragEnd { set { Set(7, value); } }

        void Set(int which, Delegate handler)
        {
            if (!Internal_SetHandler(m_id, which, handler))
                throw new InvalidCastException("UIEventListener: handler of another signature");
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern object Internal_Get(int go);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_SetHandler(int id, int which, Delegate handler);
    }
}
