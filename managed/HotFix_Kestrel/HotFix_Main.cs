// Stub of the game's hot-fix assembly: every entry point the host calls, each with an
// effect the host can observe (a log line, a call back into the host).
using System.Collections;
using Kestrel;

namespace HotFix_Kestrel
{
    public static class HotFix_Main
    {
        static GameObject s_root;
        static int s_messages;

        public static void init(GameObject mainObject)
        {
            Log.Info("HotFix_Main.init " + mainObject.name);
            s_root = new GameObject("HotFixRoot");
            s_root.transform.SetParent(mainObject.transform, false);
            s_root.AddComponent<Heartbeat>();
            Main.Instance.DoFrameTask(Boot());
        }

        static IEnumerator Boot()
        {
            yield return null;
            Log.Info("HotFix_Main.boot frame " + Time.frameCount);
        }

        public static void recMsgHandler(byte[] message)
        {
            s_messages++;
            Log.Info("HotFix_Main.recMsgHandler " + message.Length + " bytes, #" + s_messages);
        }

        public static void zegoZBLoginRoomHandler() { Log.Info("HotFix_Main.zegoZBLoginRoomHandler"); }
        public static void zegoGZLoginRoomHandler() { Log.Info("HotFix_Main.zegoGZLoginRoomHandler"); }
        public static void PlumeSDKLogin() { Log.Info("HotFix_Main.PlumeSDKLogin"); }
        public static void WrenLogin() { Log.Info("HotFix_Main.WrenLogin"); }
        public static void WrenLogout() { Log.Info("HotFix_Main.WrenLogout"); }
        public static void AnimationEventLogic(string text) { Log.Info("HotFix_Main.AnimationEventLogic " + text); }
        public static int GetUid() { return 10001; }
        public static string GetToken() { return "stub-token"; }
    }

    // Lives on the root the stub creates; shows that forwarded notifications arrive.
    public class Heartbeat : Behaviour
    {
        int m_frames;
        void Awake() { Log.Info("Heartbeat.Awake"); }
        void Start() { Log.Info("Heartbeat.Start on " + gameObject.name); }
        void Update() { m_frames++; }
        void OnDestroy() { Log.Info("Heartbeat.OnDestroy after " + m_frames + " frames"); }
    }
}
