// The host's root component as hot-fix code reaches it: Main.Instance and its facade.
using System;
using System.Collections;
using System.Runtime.CompilerServices;
using Kestrel;

public sealed class Main
{
    static Main s_instance;

    public static Main Instance { get { return s_instance ?? (s_instance = new Main()); } }
    public static Main instance { get { return Instance; } }

    // Scene references of Main.
    public GameObject gameObject { get { return Reference("gameObject") as GameObject; } }
    public Transform CombatRoot { get { return Reference("CombatRoot") as Transform; } }
    public Transform ObjectPool { get { return Reference("ObjectPool") as Transform; } }
    public Transform GlobalVolume { get { return Reference("GlobalVolume") as Transform; } }
    public Camera combatCamera { get { return Reference("combatCamera") as Camera; } }
    public Asset matGray { get { return Reference("matGray") as Asset; } }
    public GameObject startBack { get { return Reference("startBack") as GameObject; } }
    public GameObject videoMask { get { return Reference("videoMask") as GameObject; } }

    // The game-server connection; null until the hot-fix entry creates it.
    public GameWebSocket gameWebSocket { get { return GameWebSocket.Exists ? s_socket : null; } }
    static readonly GameWebSocket s_socket = new GameWebSocket();

    // Called with the paused state when the application is paused or resumed.
    public Action<bool> onApplicationPause
    {
        set { Check(HostFailure.Checked(Internal_SetOnApplicationPause(value)), "onApplicationPause"); }
    }

    // Runs the enumerator as a frame-stepped task of Main, for as long as Main lives.
    public void DoFrameTask(IEnumerator task) { Internal_DoFrameTask(task); HostFailure.Check(); }

    // Synchronous loads through Main's resource loader: null for a resource that does not
    // exist; the loader's failures arrive as CoolFramework.ResLoadException, its message unchanged.
    public Asset ResLoad(string address) { return Load(0, address); }
    public Asset ResSpriteLoad(string address) { return Load(1, address); }
    public Asset ResTextureLoad(string address) { return Load(2, address); }
    public Asset ResSkeletonLoad(string address) { return Load(3, address); }
    public Asset ResAnimationLoad(string address) { return Load(4, address); }
    public Asset ResAudioClipLoad(string address) { return Load(5, address); }
    public void ReleaseResLoader() { Internal_ReleaseResLoader(); HostFailure.Check(); }

    // A copy of the template at address, at the world position, under parent, with
    // local scale 1.
    public GameObject CreateGO(string address, Transform parent, float x, float y, float z)
    {
        int id = HostFailure.Checked(Internal_CreateGO(address, parent == null ? 0 : parent.GetInstanceID(), x, y, z));
        return Kestrel.Object.WrapAs<GameObject>(id, 1);
    }

    public void DestroyGO(GameObject go) { Kestrel.Object.Destroy(go); }

    // Puts the camera first in the base camera's overlay stack.
    public void AddCamera(Camera camera)
    {
        if (!HostFailure.Checked(Internal_AddCamera(camera == null ? 0 : camera.GetInstanceID())))
            throw new InvalidOperationException("AddCamera: no camera or no base camera to stack on");
    }

    // The game-server connection.
    public void initWebSocket(string address, Action connected, Action disconnected)
    {
        Check(HostFailure.Checked(Internal_InitWebSocket(address, connected, disconnected)), "initWebSocket");
    }

    public void sendMsg(byte[] bytes)
    {
        if (!HostFailure.Checked(Internal_SendMsg(bytes))) throw new InvalidOperationException("sendMsg: no game-server connection");
    }

    public void CopyStringToZTB(string text) { Internal_CopyStringToZTB(text); HostFailure.Check(); }

    public void onAnimationEventHandler(string text) { Internal_OnAnimationEvent(text); HostFailure.Check(); }

    static object Reference(string name) { return HostFailure.Checked(Internal_GetReference(name)); }
    static Asset Load(int kind, string address) { return HostFailure.Checked(Internal_LoadAsset(kind, address)) as Asset; }

    static void Check(int status, string what)
    {
        if (status == 1) throw new InvalidOperationException(what + ": not available in this host");
        if (status == 2) throw new InvalidCastException(what + ": callback of another signature");
    }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern object Internal_GetReference(string name);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern object Internal_LoadAsset(int kind, string address);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ReleaseResLoader();
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_InitWebSocket(string address, Action connected, Action disconnected);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_SendMsg(byte[] bytes);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_SetOnApplicationPause(Action<bool> callback);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_DoFrameTask(IEnumerator task);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_CreateGO(string address, int parent, float x, float y, float z);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_AddCamera(int camera);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CopyStringToZTB(string text);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_OnAnimationEvent(string text);
}
