// Hot-fix side of the host service tests: each method uses one host class the way game
// code does and reports what it saw as text.
using System;
using System.Collections.Generic;
using CoolFramework;
using Kestrel;
using Map;

namespace HotFixServices
{
    public static class Services
    {
        // A 4 x 3 grid with a wall at x = 1 except (1, 2); the route from (0, 0) to (2, 0).
        public static string Seek(bool isFly)
        {
            var nodes = new Dictionary<string, RoadNode>();
            for (int x = 0; x < 4; ++x)
                for (int y = 0; y < 3; ++y)
                    nodes[x + "_" + y] = new RoadNode(x, y, x != 1 || y == 2);
            var seeker = new AStarRoadSeeker(nodes);
            var route = new List<RoadNode>();
            var result = seeker.SeekPath(isFly, nodes["0_0"], nodes["2_0"], route);
            var parts = new List<string>();
            foreach (var n in route) parts.Add(n.Cx + "_" + n.Cy);
            bool linked = route.Count == 0 || route[0].Parent == null;
            for (int i = 1; i < route.Count; ++i) linked &= route[i].Parent == route[i - 1];
            return result + " " + string.Join(">", parts.ToArray()) + (linked ? "" : " (parents broken)");
        }

        public static string SeekForeignNode()
        {
            var nodes = new Dictionary<string, RoadNode> { { "0_0", new RoadNode(0, 0, true) } };
            try
            {
                new AStarRoadSeeker(nodes).SeekPath(false, nodes["0_0"], new RoadNode(1, 1, true), new List<RoadNode>());
                return "no failure";
            }
            catch (ArgumentException e) { return e.Message; }
        }

        // Loads the address twice around a ReleaseAll; a failure gives its message.
        public static string Load(string address)
        {
            var loader = new CoolFramework.ResLoader();
            try
            {
                var first = loader.Load<Asset>(address);
                if (first == null) return "null";
                string name = first.name;
                loader.ReleaseAll();
                // Released: the asset went with the loader's reference; a new load brings it back.
                string released = first == null ? "released" : "kept";
                var again = loader.Load<Asset>(address);
                return name + "," + released + "," + again.name;
            }
            catch (Exception e) { return "failed: " + e.GetType().FullName + ": " + e.Message; }
        }

        // The update manifests as hot-fix code edits them: fields of the record it read,
        // and a record of its own assigned.
        public static string EditManifests()
        {
            var url = HotLoadManager.urlManifest;
            url.Version = "1.0.3";
            url.Assets["/ui/hero"] = new ABData { Name = "hero", Path = "ui/hero", MD5 = "abc", Size = 12 };
            var again = HotLoadManager.urlManifest;
            var local = new Manifest { Version = "2.0.0", PackageUrl = "http://127.0.0.1/pkg" };
            HotLoadManager.localManifest = local;
            return ReferenceEquals(url, again) + "|" + again.Version + "|" + again.Assets["/ui/hero"].MD5 + "|" +
                   HotLoadManager.localManifest.Version + "|" + HotLoadManager.localManifest.PackageUrl;
        }

        public static string ReadUrlManifest()
        {
            var m = HotLoadManager.urlManifest;
            return m.Version + "|" + string.Join(",", new List<string>(m.Assets.Keys).ToArray());
        }

        public static string AssignNullManifest()
        {
            try { HotLoadManager.urlManifest = null; return "assigned"; }
            catch (Exception e) { return e.GetType().FullName; }
        }

        public static string Dependencies(string bundle)
        {
            var manifest = AssetBundleRes.Manifest;
            if (manifest == null) return "no manifest";
            return string.Join(",", manifest.GetAllAssetBundles()) + "|" + string.Join(",", manifest.GetDirectDependencies(bundle)) +
                   "|" + string.Join(",", manifest.GetAllDependencies(bundle));
        }

        public static string Console(GameObject otherButton)
        {
            var console = DebugMessage.Instance;
            if (console == null) return "none";
            console.Print("hello");
            console.Error("bad");
            console.OnClear(null);
            string seen = console.logBtn.name + "|" + console.text.Length;
            console.logBtn = otherButton;
            return seen;
        }

        public static string Pool(Transform parent)
        {
            CommonObjectPool.CreatePool("Effect/Fire", null, 0, 0, 0, 2);
            var a = CommonObjectPool.Get("Effect/Fire", parent, 1, 2, 3, true);
            var b = CommonObjectPool.Get("Effect/Fire", parent, 0, 0, 0, false);
            string seen = a.name + "," + a.activeSelf + "," + (a.transform.parent == parent) + "," + b.activeSelf + "," + (a == b);
            CommonObjectPool.Remove("Effect/Fire", a);
            return seen;
        }

        static readonly List<string> s_drag = new List<string>();

        public static void HookDrag(GameObject go)
        {
            var item = go.GetComponent<WidgetDragHandler>();
            item.data = "card-3";
            item.OnDragDropStartHandler = d => s_drag.Add("start " + d);
            item.OnDragDropMoveHandler = (delta, d) => s_drag.Add("move " + delta.x + "," + delta.y + " " + d);
            item.OnDragDropReleaseHandler = (surface, d) => s_drag.Add("release " + (surface == null ? "none" : surface.name) + " " + d);
        }

        public static string DragSteps() { return string.Join("|", s_drag.ToArray()); }

        public static string LauncherData()
        {
            DataManager.cloudUserId = "u-42";
            return HotLoadManager.localPath + "|" + DataManager.ApkVersion + "|" +
                   HotLoadManager.IsLoadHot("1.0.10", "1.0.9") + "|" + HotLoadManager.localManifest.Version;
        }

        public static void AccountRequests()
        {
            AndroidUtils.LoginPlumeSDK();
            AndroidUtils.LoginOutPlumeSDK();
            AndroidUtils.LogigWRENSDK();
            AndroidUtils.LogoutWRENSDK();
        }

        public static void EnterLiveRoom(string roomId)
        {
            ZegoUtils.CreateEngine();
            ZegoUtils.LoginRoom(DataManager.cloudUserId, DataManager.cloudUserName, roomId);
        }

        public static void WatchAndLeave(string roomId, string streamId, GameObject plane)
        {
            ZegoUtils.PullStream2Renderer(streamId, plane);
            ZegoUtils.StopPlaySteam(streamId);
            ZegoUtils.LogOutRoom(roomId);
        }

        public static string Socket()
        {
            var socket = Main.Instance.gameWebSocket;
            if (socket == null) return "none";
            string seen = socket.isConnect + "," + socket.netCutTime + "," + (socket.ws == null ? "no ws" : socket.ws.State.ToString());
            socket.netCutTime = 5;
            socket.isConnect = true;
            return seen;
        }
    }
}
