// The text of a label widget. The host API has no label type yet, so the kestrel client
// binds this one call for its demo.
using System.Runtime.CompilerServices;
using Kestrel;

namespace HotFix_Kestrel
{
    public static class DemoLabel
    {
        public static void SetText(GameObject label, string text)
        {
            if (!Internal_SetText(label.GetInstanceID(), text))
                Log.Error("DemoLabel: " + label.name + " carries no label");
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_SetText(int gameObject, string text);
    }
}
