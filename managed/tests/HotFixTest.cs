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

    // Says so in the engine log every frame, which outlives the domain it runs in.
    public class Chatter : Behaviour
    {
        void Update() { Log.Info("Chatter.Update"); }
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

    // Typed contact handlers: the contact for collisions, the other collider for triggers.
    public class Bumper : Behaviour
    {
        void OnCollisionEnter2D(Collision2D c) { Probe.Add("enter:" + c.gameObject.name + "/" + c.collider.gameObject.name + "/" + c.otherCollider.gameObject.name + "/" + c.transform.position.x); }
        void OnCollisionStay2D(Collision2D c) { Probe.Add("stay:" + c.gameObject.name); }
        void OnCollisionExit2D(Collision2D c) { Probe.Add("exit:" + c.gameObject.name); }
        void OnTriggerEnter2D(Collider2D other) { Probe.Add("trigger:" + other.gameObject.name + ":" + other.isTrigger + ":" + (other is BoxCollider2D)); }
        void OnTriggerExit2D(Collider2D other) { Probe.Add("untrigger:" + other.gameObject.name); }
    }

    // A collision handler written for the other collider: it cannot take the contact.
    public class WrongBumper : Behaviour
    {
        void OnCollisionEnter2D(Collider2D other) { Probe.Add("wrong:" + other.name); }
    }

    // Not a behaviour, not even an engine object: lives on a scene object all the same.
    public class Plain
    {
        public int updates = 3; // stays 0: made without its constructor
        void Awake() { Probe.Add("Plain.Awake:" + updates); }
        void OnEnable() { Probe.Add("Plain.OnEnable"); }
        void Update() { updates++; }
    }

    // A component class that is not a behaviour.
    public class Part : Component
    {
        void Start() { Probe.Add("Part.Start on " + gameObject.name); }
    }

    public abstract class Unfinished : Behaviour
    {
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
        public static object AddPlain(GameObject go) { return go.AddComponent<Plain>(); }
        public static int PlainUpdates(GameObject go) { var p = go.GetComponent<Plain>(); return p == null ? -1 : p.updates; }
        public static string AddPart(GameObject go) { var p = go.AddComponent<Part>(); return p.gameObject.name + ":" + (go.GetComponent<Part>() == p); }
        public static string AddUnfinished(GameObject go)
        {
            try { go.AddComponent<Unfinished>(); return "added"; }
            catch (Exception e) { return e.GetType().Name + ": " + e.Message; }
        }
        public static void AddCollider(GameObject go, bool trigger, float size)
        {
            var box = go.AddComponent<BoxCollider2D>();
            box.isTrigger = trigger;
            box.size = new Vector2(size, size);
        }
        public static string DescribeCollider(GameObject go)
        {
            var c = go.GetComponent<Collider2D>();
            var box = go.GetComponent<BoxCollider2D>();
            return c == null ? "none" : c.GetType().Name + ":" + c.isTrigger + ":" + box.size + ":" + box.offset;
        }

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
        // What a facade call gave: its result, or the failure it raised here.
        public static string TryLoad(string address)
        {
            try { var a = Main.Instance.ResLoad(address); return a == null ? "none" : a.name; }
            catch (Exception e) { return e.GetType().FullName + ": " + e.Message; }
        }
        public static string TryCreate(string address)
        {
            try { var go = Main.Instance.CreateGO(address, null, 0, 0, 0); return go == null ? "none" : go.name; }
            catch (Exception e) { return e.GetType().FullName + ": " + e.Message; }
        }
        public static void WatchPause() { Main.Instance.onApplicationPause = p => Probe.Add("pause:" + p); }
        public static string RootName() { var t = Main.Instance.CombatRoot; return t == null ? "none" : t.gameObject.name; }
        public static string CreateAt(string address, object parent)
        {
            var go = Main.Instance.CreateGO(address, (Transform)parent, 1, 2, 3);
            return go == null ? "none" : go.name + "@" + go.transform.position + "x" + go.transform.localScale;
        }
        public static void WireWidgets(GameObject button, GameObject list, GameObject fade)
        {
            button.GetComponent<UIButton>().onClick = () => Probe.Add("button");
            UICamera.onMouseMove = d => Probe.Add("move" + d);
            list.GetComponent<UIWrapContent>().onInitializeItem = (go, i, real) => Probe.Add("item:" + go.name + ":" + i + ":" + real);
            fade.GetComponent<UITweener>().onFinished = () => Probe.Add("tweened");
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
    // One hot-fix callback of every shape the host registers, and one it does not.
    public static class Registrations
    {
        static readonly Delegate[] s_all = {
            new Action<Behaviour>(b => { }), new Action<int, Vector3>((i, v) => { }),
            new Action<string>(x => { }), new Action<int>(x => { }), new Action<Collision2D>(x => { }),
            new Action<Collider2D>(x => { }), new Action<bool>(x => { }), new Action<float>(x => { }),
            new Action<TrackEntry>(x => { }), new Action<IMessage>(x => { }), new Action<VideoPlayer>(x => { }),
            new Action<Vector2>(x => { }), new Action<GameObject>(x => { }), new Action<object>(x => { }),
            new Action<PointerEventData>(x => { }), new Action<List<object>>(x => { }), new Action<Action>(x => { }),
            new Action<List<Vector2>>(x => { }), new Action<RepeatedField<IMessage>>(x => { }),
            new Action<TrackEntry, Event>((x, y) => { }), new Action<GameObject, Vector2>((x, y) => { }),
            new Action<byte[], bool>((x, y) => { }), new Action<string, object>((x, y) => { }),
            new Action<string, int>((x, y) => { }), new Action<int, int>((x, y) => { }),
            new Action<object, bool>((x, y) => { }), new Action<GameObject, object>((x, y) => { }),
            new Action<GameObject, bool>((x, y) => { }), new Action<GameObject, int>((x, y) => { }),
            new Action<Vector2, object>((x, y) => { }), new Action<int, Transform>((x, y) => { }),
            new Action<Transform, Transform>((x, y) => { }), new Action<IMessage, int>((x, y) => { }),
            new Action<Action, string>((x, y) => { }), new Action<int, string>((x, y) => { }),
            new Action<GameObject, int, int>((x, y, z) => { }), new Action<int, int, int>((x, y, z) => { }),
            new Func<IMessage>(() => null), new Func<object, object, int>((x, y) => 0),
            new Func<KeyValuePair<int, object>, bool>(x => true), new Func<KeyValuePair<int, object>, object>(x => null),
            new Func<object, bool>(x => true), new Func<object, int>(x => 0), new Func<IMessage, int>(x => 0),
            new Func<IMessage, IMessage, int>((x, y) => 0), new Func<char, bool>(x => true), new Func<string, string>(x => x),
            new Func<KeyValuePair<object, object>, bool>(x => true), new Func<KeyValuePair<string, IMessage>, bool>(x => true),
            new Func<object, string>(x => ""), new Func<KeyValuePair<string, object>, bool>(x => true),
            new Func<string, bool>(x => true), new Func<int, bool>(x => true), new Func<object>(() => null),
            new Func<bool>(() => true), new Func<IMessage, bool>(x => true), new Func<int, int, int>((x, y) => 0),
            new Func<float>(() => 0f), new Func<List<object>, bool>(x => true),
        };
        public static int Count() { return s_all.Length; }
        public static Delegate At(int i) { return s_all[i]; }
        public static Delegate Unregistered() { return new Action<double>(x => { }); }
    }

    // The callback converter n wraps; each one writes what it received to the probe.
    public static class ConverterCallbacks
    {
        static string F(float v) { return v.ToString("0.###", System.Globalization.CultureInfo.InvariantCulture); }

        public static Delegate Make(int n)
        {
            switch (n)
            {
                case 0: return new Action<GameObject, bool>((go, on) => Probe.Add("0:" + go.name + ":" + on));
                case 1: return new Action<GameObject>(go => Probe.Add("1:" + go.name));
                case 2: return new Func<object, object, int>((x, y) => ((Item)x).rank - ((Item)y).rank);
                case 3: return new Action(() => Probe.Add("3"));
                case 4: return new Action<Vector2>(d => Probe.Add("4:" + d));
                case 5: return new Action<GameObject, Vector2>((go, d) => Probe.Add("5:" + go.name + d));
                case 6: return new Action(() => Probe.Add("6"));
                case 7: return new Action<TrackEntry>(e => Probe.Add("7:" + e.Animation + "@" + e.TrackIndex + ":" + e.Loop + ":" + F(e.TrackTime)));
                case 8: return new Action<TrackEntry, Event>((e, ev) => Probe.Add("8:" + e + "/" + ev.Name + ":" + ev.Int + ":" + F(ev.Float) + ":" + ev.String + ":" + F(ev.Time)));
                case 9: return new Func<IMessage, IMessage, int>((x, y) => x.CalculateSize() - y.CalculateSize());
                case 10: return new Action(() => Probe.Add("10"));
                case 11: return new Action<GameObject, int, int>((go, i, r) => Probe.Add("11:" + go.name + ":" + i + ":" + r));
                case 12: return new Action<GameObject, int>((go, i) => Probe.Add("12:" + go.name + ":" + i));
                case 13: return new Action<VideoPlayer>(p => Probe.Add("13:" + p.gameObject.name + ":" + p.isPlaying));
                case 14: return new Action(() => Probe.Add("14"));
                case 15: return new Func<object, bool>(o => ((Item)o).rank > 1);
                case 16: return new Action(() => Probe.Add("16"));
                case 17: return new Func<float>(() => 2.5f);
                case 18: return new Action<float>(v => Probe.Add("18:" + F(v)));
                default: return new Action<object>(o => Probe.Add("19:" + ((Item)o).rank));
            }
        }

        public static object MakePing(int size) { var p = new Ping(); p.MergeFrom(new byte[size]); return p; }
    }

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
