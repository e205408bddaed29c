// Test classes for the hot-fix host: components, callbacks, tasks and messages with
// effects the host-side tests read back through Probe.
using System;
using System.Collections;
using System.Collections.Generic;
using Kestrel;

namespace HotFixTest
{
    public static class Probe
    {
        public static readonly List<string> events = new List<string>();
        public static void Add(string e) { events.Add(e); }
        public static string Dump() { return string.Join(",", events.ToArray()); }
        public static void Clear() { events.Clear(); }
        public static int Count() { return events.Count; }
    }

    public class Counter : Behaviour
    {
        public int value = 5; // stays 0 when the instance is made without its constructor
        public string tagText;
        void Awake() { Probe.Add("Awake:" + value + ":" + (gameObject == null ? "none" : gameObject.name)); }
        void OnEnable() { Probe.Add("OnEnable"); }
        void Start() { Probe.Add("Start"); }
        void Update() { Probe.Add("Update"); }
        void FixedUpdate() { }
        void OnDestroy() { Probe.Add("OnDestroy"); }
        void OnTriggerEnter2D(object other) { Probe.Add("OnTriggerEnter2D"); }
    }

    public class NoUpdate : Behaviour
    {
        void Start() { Probe.Add("NoUpdate.Start"); }
    }

    public class Thrower : Behaviour
    {
        void Update() { throw new InvalidOperationException("boom in Update"); }
    }

    public class Ticker : Behaviour
    {
        public static int ticks;
        void Update() { ticks++; }
    }

    // Bound by name through the scene-placed adapter: its constructor runs.
    public class Bound
    {
        int m_made;
        public Bound() { m_made = 7; }
        void Awake() { Probe.Add("Bound.Awake:" + m_made); }
        void Start() { Probe.Add("Bound.Start"); }
        void Update() { Probe.Add("Bound.Update"); }
        void OnDestroy() { Probe.Add("Bound.OnDestroy"); }
    }

    public class Item
    {
        public int rank;
        public Item(int rank) { this.rank = rank; }
    }

    public class Ping : IMessage
    {
        public byte[] data = new byte[0];
        public void MergeFrom(byte[] input) { data = input; }
        public void WriteTo(System.IO.Stream output) { output.Write(data, 0, data.Length); }
        public int CalculateSize() { return data.Length; }
    }

    // Derives from a host base without message members: lookups through AdaptHelper fail.
    public class NotAMessage : Behaviour
    {
    }

    public static class Calls
    {
        public static object AddCounter(GameObject go) { return go.AddComponent<Counter>(); }
        public static object GetCounter(GameObject go) { return go.GetComponent<Counter>(); }
        public static object AddType(GameObject go, string type) { return go.AddComponent(Type.GetType(type)); }
        public static bool HasNoUpdate(GameObject go) { return go.GetComponent<NoUpdate>() == null; }
        public static object GetTransform(GameObject go) { return go.GetComponent<Transform>(); }
        public static int CounterValue(object counter) { return ((Counter)counter).value; }
        public static bool SameObject(object counter, GameObject go) { return ((Counter)counter).gameObject == go; }
        public static object AddToNull() { GameObject go = null; return go.AddComponent<Counter>(); }

        public static Action<GameObject> MakeClick() { return go => Probe.Add("clicked:" + go.name); }
        public static Action<int> MakeWrongClick() { return i => Probe.Add("wrong:" + i); }
        public static Func<object, object, int> MakeCompare() { return (a, b) => ((Item)a).rank - ((Item)b).rank; }
        public static object MakeItem(int rank) { return new Item(rank); }
        public static int RankOf(object item) { return ((Item)item).rank; }
        public static Action<float> MakeSetter() { return v => Probe.Add("set:" + v.ToString("0.###", System.Globalization.CultureInfo.InvariantCulture)); }
        public static Action MakeAction() { return () => Probe.Add("action"); }
        public static Func<float> MakeGetter() { return () => 2.5f; }
        public static Func<object, bool> MakePredicate() { return o => ((Item)o).rank > 1; }
        public static Action<GameObject, bool> MakePress() { return (go, state) => Probe.Add("press:" + go.name + ":" + state); }

        public static IEnumerator Routine()
        {
            Probe.Add("r0:" + Time.frameCount);
            yield return null;
            Probe.Add("r1:" + Time.frameCount);
            yield return new WaitForSeconds(1f);
            Probe.Add("r2:" + Time.time.ToString("0.0", System.Globalization.CultureInfo.InvariantCulture));
            yield return Nested();
            Probe.Add("r3");
            yield return new WaitUntil(() => s_flag);
            Probe.Add("r4");
        }
        static bool s_flag;
        public static void SetFlag() { s_flag = true; }
        static IEnumerator Nested()
        {
            Probe.Add("n0");
            yield return null;
            Probe.Add("n1");
        }
        public static IEnumerator Failing()
        {
            yield return null;
            throw new InvalidOperationException("boom in task");
        }
        public static void StartRoutine(IEnumerator e) { Main.Instance.DoFrameTask(e); }

        public static void Throw() { throw new ArgumentException("boom direct"); }
        // A host call that runs managed code (Awake) before the throw.
        public static void AddThenThrow(GameObject go)
        {
            go.AddComponent<Counter>();
            throw new InvalidOperationException("boom after host call");
        }
        // The host call hands back a wrapper, which runs managed code inside it.
        public static void GetThenThrow(GameObject go)
        {
            go.GetComponent<Transform>();
            throw new InvalidOperationException("boom after host call");
        }
        public static void Connect(string url) { Main.Instance.initWebSocket(url, () => Probe.Add("connected"), () => Probe.Add("cut")); }
        public static void Send(byte[] bytes) { Main.Instance.sendMsg(bytes); }
        public static string LoadName(string address) { var a = Main.Instance.ResLoad(address); return a == null ? "none" : a.name; }
        public static void Release() { Main.Instance.ReleaseResLoader(); }
        public static void WatchPause() { Main.Instance.onApplicationPause = p => Probe.Add("pause:" + p); }
        public static string RootName() { var t = Main.Instance.CombatRoot; return t == null ? "none" : t.gameObject.name; }
        public static string CreateAt(string address, object parent)
        {
            var go = Main.Instance.CreateGO(address, (Transform)parent, 1, 2, 3);
            return go == null ? "none" : go.name + "@" + go.transform.position + "x" + go.transform.localScale;
        }
        public static void ListenClicks(GameObject go)
        {
            var l = UIEventListener.Get(go);
            l.onClick = clicked => Probe.Add("clicked:" + clicked.name);
            l.onDrag = (dragged, delta) => Probe.Add("drag:" + dragged.name + delta);
        }
        public static IEnumerator Fetch(string url)
        {
            var req = WebRequest.Get(url).Send();
            yield return req;
            Probe.Add("fetched:" + (req.error == null ? req.text : "error"));
            req.Dispose();
        }
        public static void AddCamera(object camera) { Main.Instance.AddCamera((Camera)camera); }
        public static int Add(int a, int b) { return a + b; }
        public static string Echo(string s) { return s; }
        public static void Nothing() { }
    }
}

namespace HotFixTest
{
    public enum Job { None, Knight = 3 }

    public class Hero
    {
        public string name;
        public int level;
        public float speed;
        public Job job;
        public bool online { get; set; }
        public List<int> skills;
        public Dictionary<string, Hero> pets;
        public int[] slots;
    }

    public static class Json
    {
        public static string RoundTrip(string text) { return JsonMapper.ToJson(JsonMapper.ToObject<Hero>(text)); }
        public static string Describe(string text)
        {
            var h = JsonMapper.ToObject<Hero>(text);
            return h.name + "/" + h.level + "/" + h.job + "/" + h.online + "/" + h.skills.Count + "/" + h.pets["cat"].name + "/" + h.slots.Length;
        }
    }
}

namespace HotFixTest
{
    public class Machine : System.Runtime.CompilerServices.IAsyncStateMachine
    {
        int m_steps;
        public void MoveNext()
        {
            m_steps++;
            if (m_steps == 3) throw new InvalidOperationException("machine broke");
            Probe.Add("move:" + m_steps);
        }
        public void SetStateMachine(System.Runtime.CompilerServices.IAsyncStateMachine sm) { Probe.Add("set:" + (sm == this)); }
    }
}
