// A hot-fix assembly whose entry class has no "recMsgHandler": messages are dropped.
using Kestrel;

namespace HotFix_Kestrel
{
    public static class HotFix_Main
    {
        public static void init(GameObject mainObject) { Log.Info("NoRecMsg.init " + mainObject.name); }
    }
}
