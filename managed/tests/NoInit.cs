// A hot-fix assembly whose entry class has no "init": it cannot be entered.
using Kestrel;

namespace HotFix_Kestrel
{
    public static class HotFix_Main
    {
        public static void recMsgHandler(byte[] message) { Log.Info("NoInit.recMsgHandler"); }
    }
}
