// The host's build settings, login and live-room data, and the update records, as hot-fix
// code reads and sets them. The update records are snapshots: reading a record again
// gives the host's current one.
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using Kestrel;

public static class DataManager
{
    public enum LoginType { Normal = 0, SecondPublisherSDK = 1, PublisherSDK = 2 }

    public static string ApkVersion { get { return Internal_GetText(100); } }
    public static string FeedbackUrl { get { return Internal_GetText(101); } }
    public static string ErrCollectUrl { get { return Internal_GetText(102); } }
    public static string WebSocketUrl { get { return Internal_GetText(103); } }
    public static string cloudUserId { get { return Internal_GetText(0); } set { Internal_SetText(0, value); } }
    public static string roomId { get { return Internal_GetText(1); } set { Internal_SetText(1, value); } }
    public static string cloudUserName { get { return Internal_GetText(2); } set { Internal_SetText(2, value); } }
    public static string cId { get { return Internal_GetText(3); } set { Internal_SetText(3, value); } }
    public static string streamId { get { return Internal_GetText(4); } set { Internal_SetText(4, value); } }
    public static string WRENUserId { get { return Internal_GetText(5); } set { Internal_SetText(5, value); } }
    public static int PlayerType { get { return Internal_GetInt(0); } set { Internal_SetInt(0, value); } }
    public static LoginType CurLoginType { get { return (LoginType)Internal_GetInt(1); } set { Internal_SetInt(1, (int)value); } }
    public static bool UseLocalRes { get { return Internal_GetInt(2) != 0; } set { Internal_SetInt(2, value ? 1 : 0); } }
    public static void ResetLiveData() { Internal_ResetLiveData(); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetText(int which);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetText(int which, string value);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetInt(int which);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetInt(int which, int value);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ResetLiveData();
}

public static class HotLoadManager
{
    public static string localPath { get { return Internal_GetText(0); } }
    public static string manifestName { get { return Internal_GetText(1); } }
    public static string abResourcestName { get { return Internal_GetText(2); } }
    public static string startBackPath { get { return Internal_GetText(3); } }
    public static string loadingUIPath { get { return Internal_GetText(4); } }
    public static Manifest localManifest { get { return JsonMapper.ToObject<Manifest>(Internal_GetRecord(0)); } }
    public static Manifest urlManifest { get { return JsonMapper.ToObject<Manifest>(Internal_GetRecord(1)); } }
    public static Config config { get { var text = Internal_GetRecord(2); return text == null ? null : JsonMapper.ToObject<Config>(text); } }

    // Whether the server's version is newer than the local one, field by field.
    public static bool IsLoadHot(string urlVer, string localVer) { return Internal_IsLoadHot(urlVer, localVer); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetText(int which);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetRecord(int which);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_IsLoadHot(string urlVer, string localVer);
}

public class ABData
{
    public string Name;
    public string Path;
    public string MD5;
    public double Size;
}

public class Manifest
{
    public Dictionary<string, ABData> Assets = new Dictionary<string, ABData>();
    public string Version = "0.0.0";
    public string PackageUrl;

    public int GetFirstVersion() { return Field(0); }
    public int GetSecondVersion() { return Field(1); }
    public int GetThirdVersion() { return Field(2); }

    int Field(int index)
    {
        string[] parts = (Version ?? "").Split('.');
        if (index >= parts.Length) throw new System.FormatException("version " + Version + " has no field " + (index + 1));
        return int.Parse(parts[index], System.Globalization.CultureInfo.InvariantCulture);
    }
}

public class Config
{
    public string Ver;
    public string Path;
    public string DllMd5;
    public string PdbMd5;
    public string ManifestMd5;
}
