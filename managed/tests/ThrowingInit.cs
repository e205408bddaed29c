// A hot-fix assembly whose "init" fails: the game is not entered.
using Kestrel;

namespace HotFix_Kestrel
{
    public static class HotFix_Main
    {
        public static void init(GameObject mainObject) { throw new System.InvalidOperationException("no game data"); }
    }
}
