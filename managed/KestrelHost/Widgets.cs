// Widgets whose handlers hot-fix code assigns: a button's click, the UI camera's pointer
// move, a wrap-content list's item initialiser and a tween's completion. Assigning a
// handler replaces the previous one; null clears it. A handler of another signature
// fails where it is assigned.
//
//   button.GetComponent<UIButton>().onClick = () => Close();
//   UICamera.onMouseMove = delta => Pan(delta);
using System;
using System.Runtime.CompilerServices;

namespace Kestrel
{
    public sealed class UIButton : Behaviour
    {
        public Action onClick { set { WidgetHandlers.Set(m_id, 0, value); } }
    }

    public sealed class UICamera : Behaviour
    {
        // Every pointer move, with the delta in pixels.
        public static Action<Vector2> onMouseMove { set { WidgetHandlers.Set(0, 1, value); } }
    }

    public sealed class UIWrapContent : Behaviour
    {
        // Called with the item, its index among the children and its real (data) index.
        public Action<GameObject, int, int> onInitializeItem { set { WidgetHandlers.Set(m_id, 2, value); } }
    }

    public class UITweener : Behaviour
    {
        public Action onFinished { set { WidgetHandlers.Set(m_id, 3, value); } }
    }

    public sealed class TweenPosition : UITweener
    {
    }

    public sealed class TweenAlpha : UITweener
    {
    }

    internal static class WidgetHandlers
    {
        internal static void Set(int id, int which, Delegate handler)
        {
            if (!Internal_Set(id, which, handler))
                throw new InvalidCastException("handler of another signature");
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_Set(int id, int which, Delegate handler);
    }
}
