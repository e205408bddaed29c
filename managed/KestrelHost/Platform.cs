// The live-video rooms and the publishers' account SDKs as hot-fix code calls them.
//
//   ZegoUtils.CreateEngine();
//   ZegoUtils.LoginRoom(DataManager.cloudUserId, DataManager.cloudUserName, DataManager.roomId);
//   ZegoUtils.PullStream2Renderer(DataManager.streamId, videoPlane);
using System.Runtime.CompilerServices;
using Kestrel;

namespace CoolFramework
{
    public static class ZegoUtils
    {
        public static void CreateEngine() { Internal_CreateEngine(); }
        public static void LoginRoom(string userID, string userName, string roomID) { Internal_LoginRoom(userID, userName, roomID); }
        public static void LogOutRoom(string roomID) { Internal_LogOutRoom(roomID); }
        public static void PullStream2Renderer(string streamId, GameObject remoteVideoPlane)
        {
            Internal_PullStream2Renderer(streamId, remoteVideoPlane == null ? 0 : remoteVideoPlane.GetInstanceID());
        }
        public static void StopPlaySteam(string streamId) { Internal_StopPlaySteam(streamId); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateEngine();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_LoginRoom(string userID, string userName, string roomID);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_LogOutRoom(string roomID);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_PullStream2Renderer(string streamId, int plane);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_StopPlaySteam(string streamId);
    }

    public static class AndroidUtils
    {
        public static void LoginPlumeSDK() { Internal_Call(0); }
        public static void LoginOutPlumeSDK() { Internal_Call(1); }
        public static void LogigWRENSDK() { Internal_Call(2); }
        public static void LogoutWRENSDK() { Internal_Call(3); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Call(int which);
    }
}
