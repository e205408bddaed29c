// Entry class for the test assembly, so the test domain can be entered like the game's.
using Kestrel;

namespace HotFix_Kestrel
{
    public static class HotFix_Main
    {
        // What happened when init handed a click handler to the host: registrations
        // that ran before the entry let it through.
        public static string handOverAtInit;

        public static void init(GameObject mainObject)
        {
            HotFixTest.Probe.Add("init:" + mainObject.name);
            var scratch = new GameObject("InitHandOver");
            try
            {
                UIEventListener.Get(scratch).onClick = go => { };
                handOverAtInit = "handed over";
            }
            catch (System.Exception e) { handOverAtInit = e.GetType().Name + ": " + e.Message; }
            Object.DestroyImmediate(scratch);
        }
        public static string HandOverAtInit() { return handOverAtInit; }
        public static void recMsgHandler(byte[] message)
        {
            if (message.Length == 0) throw new System.FormatException("empty message");
            HotFixTest.Probe.Add("msg:" + message.Length);
        }
        public static void AnimationEventLogic(string text) { HotFixTest.Probe.Add("anim:" + text); }
        public static int GetUid() { return 42; }
        public static string GetToken() { return "t-42"; }
    }
}
