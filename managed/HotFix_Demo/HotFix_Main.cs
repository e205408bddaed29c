// The demo hot-fix assembly: the game side of the kestrel demo. "init" builds a small
// scene through the host (a loading panel from a bundle, a character made with
// CreateGO, a camera stacked with AddCamera, a frame-stepped walk through DoFrameTask),
// connects to the game server named by DataManager.WebSocketUrl, says hello, and shows
// every server reply in the panel's label.
//
// The build compiles it twice: the packaged 1.0.0 copy, and with KESTREL_DEMO_PATCHED
// the copy that patch 1.0.2 brings, so the entered code shows which one runs. The client
// tests also build a 1.0.3 that cannot start: with KESTREL_DEMO_INIT_THROWS its init
// throws, with KESTREL_DEMO_INIT_DIES it kills its own process.
using System;
using System.Runtime.InteropServices;
using System.Collections;
using System.Text;
using Kestrel;

namespace HotFix_Kestrel
{
    public static class HotFix_Main
    {
#if KESTREL_DEMO_INIT_THROWS || KESTREL_DEMO_INIT_DIES
        public const string Build = "1.0.3";
#elif KESTREL_DEMO_PATCHED
        public const string Build = "1.0.2";
#else
        public const string Build = "1.0.0";
#endif
        const int DemoUid = 10001;
        // HotLoadManager.loadingUIPath + the panel's name.
        const string LoadingPanel = "ui_4/loading/LoadingPanel";

        static GameObject s_panel, s_hero, s_status, s_reply;
        static int s_replies;

        public static void init(GameObject mainObject)
        {
            Log.Info("HotFix_Main.init " + Build + " on " + mainObject.name);
#if KESTREL_DEMO_INIT_THROWS
            if (mainObject != null) throw new InvalidOperationException("demo " + Build + " cannot start");
#elif KESTREL_DEMO_INIT_DIES
            if (mainObject != null) kill(getpid(), 9);
#endif
            Main main = Main.Instance;
            // The game takes the screen over from the start screen.
            if (main.startBack != null) main.startBack.SetActive(false);
            if (main.videoMask != null) main.videoMask.SetActive(false);

            s_panel = main.CreateGO(LoadingPanel, mainObject.transform, 0, 0, 0);
            if (s_panel != null)
            {
                s_panel.transform.localPosition = new Vector3(0, 380, 0);
                s_status = Child(s_panel, "status");
                s_reply = Child(s_panel, "reply");
            }

            GameObject cameraObject = main.CreateGO("demo/hero/DemoCamera", null, 0, 0, -10);
            if (cameraObject != null) main.AddCamera(cameraObject.GetComponent<Camera>());
            // The scene is the world map: its camera shows the map's effects.
            DemoMap.Enter(main, cameraObject, LoadingPanel);
            s_hero = main.CreateGO("demo/hero/Hero", null, 0, -160, 0);
            if (s_hero != null)
            {
                s_hero.AddComponent<Bob>();
                DemoMap.SetHero(s_hero);
                main.DoFrameTask(Walk(s_hero));
            }

            string url = DataManager.WebSocketUrl;
            Show(s_status, "正在连接 " + url);
            main.initWebSocket(url, OnConnected, OnDisconnected);
        }

        static void OnConnected()
        {
            Log.Info("HotFix_Main.connected");
            Show(s_status, "已连接游戏服务器");
            Main.Instance.sendMsg(Encoding.UTF8.GetBytes("hello from HotFix_Kestrel " + Build));
        }

        static void OnDisconnected()
        {
            Log.Info("HotFix_Main.disconnected");
            Show(s_status, "与游戏服务器的连接已断开");
        }

        public static void recMsgHandler(byte[] message)
        {
            s_replies++;
            string text = Printable(message);
            Log.Info("HotFix_Main.recMsgHandler #" + s_replies + ": " + text);
            Show(s_reply, "服务器回复 #" + s_replies + "：" + text);
        }

        // The walk: the character paces left and right, one step per frame.
        static IEnumerator Walk(GameObject hero)
        {
            Log.Info("HotFix_Main.walk starts at frame " + Time.frameCount);
            float x = 0, step = 3;
            while (hero != null)
            {
                x += step;
                if (x > 180 || x < -180) step = -step;
                Vector3 p = hero.transform.position;
                hero.transform.position = new Vector3(x, p.y, p.z);
                yield return null;
            }
        }

#if KESTREL_DEMO_INIT_DIES
        [DllImport("libc.so.6")] static extern int kill(int pid, int signal);
        [DllImport("libc.so.6")] static extern int getpid();
#endif

        static GameObject Child(GameObject parent, string name)
        {
            Transform t = parent.transform.Find(name);
            return t == null ? null : t.gameObject;
        }

        static void Show(GameObject label, string text)
        {
            if (label != null) DemoLabel.SetText(label, text);
        }

        // Text messages as they are; anything else by its size.
        static string Printable(byte[] message)
        {
            foreach (byte b in message)
                if (b < 0x09 || (b > 0x0d && b < 0x20)) return "<" + message.Length + " bytes>";
            return Encoding.UTF8.GetString(message);
        }

        // What the exception report sends along.
        public static int GetUid() { return DemoUid; }
        public static string GetToken() { return "demo-" + DemoUid; }

        public static void zegoZBLoginRoomHandler() { Log.Info("HotFix_Main.zegoZBLoginRoomHandler"); }
        public static void zegoGZLoginRoomHandler() { Log.Info("HotFix_Main.zegoGZLoginRoomHandler"); }
        public static void AnimationEventLogic(string text) { Log.Info("HotFix_Main.AnimationEventLogic " + text); }
    }

    // Lives on the character: the host forwards its per-frame calls through the
    // behaviour adaptor; it bobs the head.
    public class Bob : Behaviour
    {
        Transform m_head;
        float m_time;

        void Start()
        {
            m_head = transform.Find("head");
            Log.Info("Bob.Start on " + gameObject.name);
        }

        void Update()
        {
            if (m_head == null) return;
            m_time += Time.deltaTime;
            m_head.localPosition = new Vector3(0, 150 + (float)Math.Sin(m_time * 6) * 8, 0);
        }
    }
}
