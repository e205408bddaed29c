// The host's root component as hot-fix code reaches it: Main.Instance and its facade.
// Members whose host services are not part of this build yet are left out rather
// than declared without a working body.
using System;
using System.Collections;
using System.Runtime.CompilerServices;
using Kestrel;

public sealed class Main
{
    static Main s_instance;

    public static Main Instance { get { return s_instance ?? (s_instance = new Main()); } }
    public static Main instance { get { return Instance; } }

    // Called with the paused state when the application is paused or resumed.
    public Action<bool> onApplicationPause;

    public GameObject gameObject { get { return Kestrel.Object.WrapAs<GameObject>(Internal_GetReference("gameObject"), 1); } }
    public GameObject CombatRoot { get { return Kestrel.Object.WrapAs<GameObject>(Internal_GetReference("CombatRoot"), 1); } }
    public GameObject ObjectPool { get { return Kestrel.Object.WrapAs<GameObject>(Internal_GetReference("ObjectPool"), 1); } }
    public GameObject startBack { get { return Kestrel.Object.WrapAs<GameObject>(Internal_GetReference("startBack"), 1); } }
    public GameObject videoMask { get { return Kestrel.Object.WrapAs<GameObject>(Internal_GetReference("videoMask"), 1); } }
    public GameObject GlobalVolume { get { return Kestrel.Object.WrapAs<GameObject>(Internal_GetReference("GlobalVolume"), 1); } }

    // Runs the enumerator as a frame-stepped task of Main, for as long as Main lives.
    public void DoFrameTask(IEnumerator task) { Internal_DoFrameTask(task); }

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
            throw new InvalidOperationException("AddCamera: no base camera to stack on");
    }

    public void CopyStringToZTB(string text) { Internal_CopyStringToZTB(text); }

    public void onAnimationEventHandler(string text) { Internal_OnAnimationEvent(text); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetReference(string name);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_DoFrameTask(IEnumerator task);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_CreateGO(string address, int parent, float x, float y, float z);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_AddCamera(int camera);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CopyStringToZTB(string text);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_OnAnimationEvent(string text);
}
