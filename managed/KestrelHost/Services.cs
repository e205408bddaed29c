// Host classes that hot-fix code calls directly: the resource loader and the bundle
// manifest, the game-server connection, the object pool, the on-screen console and the
// road search. Each forwards to the native class of the same name.
//
//   var loader = new ResLoader();
//   var hero = loader.Load<Asset>("Prefabs/Hero");          // a template, or null
//   loader.ReleaseAll();
//   var fx = CommonObjectPool.Get("Effect/Fire", parent, 0, 1, 0, true);
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using Kestrel;

namespace CoolFramework
{
    // A failure of the host's resource loader (a synchronous load of a resource that is
    // loading asynchronously, or one that failed to load); the message is the loader's.
    public sealed class ResLoadException : Exception
    {
        public ResLoadException(string message) : base(message) { }
    }

    // A resource loader of hot-fix code's own: it holds one reference to each record it
    // used until ReleaseAll.
    public sealed class ResLoader
    {
        int m_handle;

        public ResLoader() { m_handle = Internal_Create(); }

        // Loads by slash path or "resources://" address. T names the asset kind:
        // Asset (any), GameObject (a template), Sprite, Texture2D, TextAsset, AudioClip,
        // AnimationClip, SkeletonDataAsset. A resource that does not exist gives null; the
        // loader's failures arrive as ResLoadException with the loader's message.
        public T Load<T>(string name) where T : Kestrel.Object
        {
            object o = Internal_Load(m_handle, typeof(T).Name, name);
            HostFailure.Check();
            return o as T;
        }

        public Asset Load(string name) { return Load<Asset>(name); }

        public void ReleaseAll() { Internal_ReleaseAll(m_handle); }

        ~ResLoader()
        {
            // The collector's thread only queues the release.
            if (m_handle != 0) Internal_Release(m_handle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_Create();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern object Internal_Load(int handle, string kind, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ReleaseAll(int handle);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Release(int handle);
    }

    // The bundle manifest as loaded from the manifest bundle (direct dependencies per bundle).
    public sealed class AssetBundleManifest
    {
        public string[] GetAllAssetBundles() { return Internal_Query(0, null); }
        public string[] GetDirectDependencies(string bundle) { return Internal_Query(1, bundle); }
        public string[] GetAllDependencies(string bundle) { return Internal_Query(2, bundle); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string[] Internal_Query(int which, string bundle);
    }

    public static class AssetBundleRes
    {
        static readonly AssetBundleManifest s_manifest = new AssetBundleManifest();

        // Loads the manifest bundle on first use; null when it cannot be loaded.
        public static AssetBundleManifest Manifest { get { return Internal_HasManifest() ? s_manifest : null; } }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_HasManifest();
    }

    // The toolkit's drag-and-drop item with callbacks for each step; each callback gets
    // the item's data. Callbacks and data stay on this side; the host raises the steps.
    public sealed class WidgetDragHandler : Behaviour
    {
        // Items with callbacks, by instance id: the wrapper must outlive the caller's reference.
        static readonly Dictionary<int, WidgetDragHandler> s_withHandlers = new Dictionary<int, WidgetDragHandler>();

        Action<object> m_start;
        Action<Vector2, object> m_move;
        Action<GameObject, object> m_release;

        public object data;

        public Action<object> OnDragDropStartHandler { get { return m_start; } set { m_start = value; Hook(); } }
        public Action<Vector2, object> OnDragDropMoveHandler { get { return m_move; } set { m_move = value; Hook(); } }
        public Action<GameObject, object> OnDragDropReleaseHandler { get { return m_release; } set { m_release = value; Hook(); } }

        void Hook()
        {
            s_withHandlers[m_id] = this;
            Internal_Hook(m_id);
        }

        // Called by the host for each drag step: 0 start, 1 move, 2 release.
        static void Raise(int id, int step, float dx, float dy, GameObject surface)
        {
            WidgetDragHandler item;
            if (!s_withHandlers.TryGetValue(id, out item)) return;
            if (!(item as Kestrel.Object)) { s_withHandlers.Remove(id); return; }
            switch (step)
            {
                case 0: if (item.m_start != null) item.m_start(item.data); break;
                case 1: if (item.m_move != null) item.m_move(new Vector2(dx, dy), item.data); break;
                default: if (item.m_release != null) item.m_release(surface, item.data); break;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Hook(int id);
    }

    // The on-screen debug console (the one that woke last).
    public sealed class DebugMessage : Behaviour
    {
        public static DebugMessage Instance { get { return Internal_Instance() as DebugMessage; } }

        public void Print(string tip) { Internal_Write(m_id, false, tip); }
        public void Error(string tip) { Internal_Write(m_id, true, tip); }
        public void OnClear(GameObject btn) { Internal_OnClear(m_id); }
        public string text { get { return Internal_Text(m_id); } }

        public GameObject logBtn
        {
            get { return WrapId(Internal_GetLogBtn(m_id)) as GameObject; }
            set { Internal_SetLogBtn(m_id, value == null ? 0 : value.GetInstanceID()); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern object Internal_Instance();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Write(int id, bool error, string tip);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_OnClear(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_Text(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetLogBtn(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetLogBtn(int id, int go);
    }
}

// Main's connection to the game server. The fields read and write the live connection.
public sealed class GameWebSocket
{
    internal GameWebSocket() { }

    public bool isConnect
    {
        get { return Internal_GetFlag(0); }
        set { Internal_SetFlag(0, value); }
    }

    public float netCutTime
    {
        get { return Internal_GetNetCutTime(); }
        set { Internal_SetNetCutTime(value); }
    }

    // The underlying socket; null before the first initWebSocket.
    public WebSocket ws { get { return Internal_GetFlag(1) ? WebSocket.s_current : null; } }

    internal static bool Exists { get { return Internal_GetFlag(2); } }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_GetFlag(int which);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetFlag(int which, bool value);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetNetCutTime();
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetNetCutTime(float value);
}

// The socket under Main's game-server connection.
public sealed class WebSocket
{
    internal static readonly WebSocket s_current = new WebSocket();

    public enum WebSocketState { None, Connecting, Open, CloseSent, CloseReceived, Closed, Aborted }

    WebSocket() { }

    public WebSocketState State { get { return (WebSocketState)Internal_State(); } }
    public void Close() { Internal_Close(); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_State();
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Close();
}

// Inactive copies of templates kept for reuse, one queue per template address.
public static class CommonObjectPool
{
    public static void CreatePool(string key, Transform parent, float x, float y, float z, int num)
    {
        Internal_CreatePool(key, Id(parent), x, y, z, num);
    }

    public static GameObject Get(string key, Transform parent, float x, float y, float z, bool active)
    {
        return Kestrel.Object.WrapId(Internal_Get(key, Id(parent), x, y, z, active)) as GameObject;
    }

    public static void Remove(string key, GameObject obj) { Internal_Remove(key, Id(obj)); }

    static int Id(Kestrel.Object o) { return o == null ? 0 : o.GetInstanceID(); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreatePool(string key, int parent, float x, float y, float z, int num);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_Get(string key, int parent, float x, float y, float z, bool active);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Remove(string key, int obj);
}

namespace Map
{
    // One map cell as the road search sees it.
    public class RoadNode
    {
        public int Cx, Cy, F, G, H, S;
        public bool Pass;
        public RoadNode Parent;

        public RoadNode() { }
        public RoadNode(int cx, int cy, bool pass) { Cx = cx; Cy = cy; Pass = pass; }

        public override string ToString() { return "Cx:" + Cx + " Cy:" + Cy + " F:" + F + " G:" + G + " H:" + H + " S:" + S; }
    }

    // A* over the nodes by cell key ("x_y"); the search runs in the host.
    public class AStarRoadSeeker
    {
        public enum Result { Unreachable = 0, Reachable = 1, OutOfStepRange = 2 }

        public int maxStep = 50;
        readonly Dictionary<string, RoadNode> _roadNodes;

        public AStarRoadSeeker(Dictionary<string, RoadNode> roadNodes)
        {
            if (roadNodes == null) throw new ArgumentNullException("roadNodes");
            _roadNodes = roadNodes;
        }

        // Fills roadNodes with the route, start first: to the target (Reachable) or to the
        // expanded cell nearest to it (Unreachable).
        public Result SeekPath(bool isFly, RoadNode startNode, RoadNode targetNode, List<RoadNode> roadNodes)
        {
            int n = _roadNodes.Count;
            var keys = new string[n];
            var nodes = new RoadNode[n];
            var cells = new int[n * 3];
            int start = -1, target = -1, i = 0;
            foreach (var pair in _roadNodes)
            {
                keys[i] = pair.Key;
                nodes[i] = pair.Value;
                cells[i * 3] = pair.Value.Cx;
                cells[i * 3 + 1] = pair.Value.Cy;
                cells[i * 3 + 2] = pair.Value.Pass ? 1 : 0;
                if (ReferenceEquals(pair.Value, startNode)) start = i;
                if (ReferenceEquals(pair.Value, targetNode)) target = i;
                ++i;
            }
            if (start < 0 || target < 0) throw new ArgumentException("SeekPath: start and target must be nodes of the seeker's table");
            int result;
            int[] route = Internal_SeekPath(keys, cells, isFly, start, target, maxStep, out result);
            roadNodes.Clear();
            RoadNode previous = null;
            foreach (int index in route)
            {
                var node = nodes[index];
                node.Parent = previous;
                roadNodes.Add(node);
                previous = node;
            }
            return (Result)result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int[] Internal_SeekPath(string[] keys, int[] cells, bool isFly, int start, int target, int maxStep, out int result);
    }
}
