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
    public GameObject gameObject { get { return Internal_GetReference("gameObject") as GameObject; } }
    public Transform CombatRoot { get { return Internal_GetReference("CombatRoot") as Transform; } }
    public Transform ObjectPool { get { return Internal_GetReference("ObjectPool") as Transform; } }
    public Transform GlobalVolume { get { return Internal_GetReference("GlobalVolume") as Transform; } }
    public Camera combatCamera { get { return Internal_GetReference("combatCamera") as Camera; } }
    public Asset matGray { get { return Internal_GetReference("matGray") as Asset; } }
    public GameObject startBack { get { return Internal_GetReference("startBack") as GameObject; } }
    public GameObject videoMask { get { return Internal_GetReference("videoMask") as GameObject; } }

    // The game-server connection; null until the hot-fix entry creates it.
    public GameWebSocket gameWebSocket { get { return GameWebSocket.Exists ? s_socket : null; } }
    static readonly GameWebSocket s_socket = new GameWebSocket();

    // Called with the paused state when the application is paused or resumed.
    public Action<bool> onApplicationPause
    {
        set { Check(Internal_SetOnApplicationPause(value), "onApplicationPause"); }
    }

    // Runs the enumerator as a frame-stepped task of Main, for as long as Main lives.
    public void DoFrameTask(IEnumerator task) { Internal_DoFrameTask(task); }

    // Synchronous loads through Main's resource loader; null when missing.
    public Asset ResLoad(string address) { return Internal_LoadAsset(0, address) as Asset; }
    public Asset ResSpriteLoad(string address) { return Internal_LoadAsset(1, address) as Asset; }
    public Asset ResTextureLoad(string address) { return Internal_LoadAsset(2, address) as Asset; }
    public Asset ResSkeletonLoad(string address) { return Internal_LoadAsset(3, address) as Asset; }
    public Asset ResAnimationLoad(string address) { return Internal_LoadAsset(4, address) as Asset; }
    public Asset ResAudioClipLoad(string address) { return Internal_LoadAsset(5, address) as Asset; }
    public void ReleaseResLoader() { Internal_ReleaseResLoader(); }

    // A copy of the template at address, at the world position, under parent, with
    // local scale 1.
    public GameObject CreateGO(string address, Transform parent, float x, float y, float z)
    {
        return Kestrel.Object.WrapAs<GameObject>(Internal_CreateGO(address, parent == null ? 0 : parent.GetInstanceID(), x, y, z), 1);
    }

    public void DestroyGO(GameObject go) { Kestrel.Object.Destroy(go); }

    // Puts the camera first in the base camera's overlay stack.
    public void AddCamera(Camera camera)
    {
        if (!Internal_AddCamera(camera == null ? 0 : camera.GetInstanceID()))
            throw new InvalidOperationException("AddCamera: no camera or no base camera to stack on");
    }

    // The game-server connection.
    public void initWebSocket(string address, Action connected, Action disconnected)
    {
        Check(Internal_InitWebSocket(address, connected, disconnected), "initWebSocket");
    }

    public void sendMsg(byte[] bytes)
    {
        if (!Internal_SendMsg(bytes)) throw new InvalidOperationException("sendMsg: no game-server connection");
    }

    public void CopyStringToZTB(string text) { Internal_CopyStringToZTB(text); }

    public void onAnimationEventHandler(string text) { Internal_OnAnimationEvent(text); }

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
