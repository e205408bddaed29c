// The host's build settings, login and live-room data, and the update records, as hot-fix
// code reads and sets them. The manifest records are shared with the host (see
// HotLoadManager.SharedRecord); config is a snapshot of the host's current one.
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
    // The manifests are the host's records: what hot-fix code assigns, and what it
    // changes in the object it read, is what the host and later reads see.
    public static Manifest localManifest { get { return s_local.Get(); } set { s_local.Set(value); } }
    public static Manifest urlManifest { get { return s_url.Get(); } set { s_url.Set(value); } }
    public static Config config { get { var text = Internal_GetRecord(2); return text == null ? null : JsonMapper.ToObject<Config>(text); } }

    // Whether the server's version is newer than the local one, field by field.
    public static bool IsLoadHot(string urlVer, string localVer) { return Internal_IsLoadHot(urlVer, localVer); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetText(int which);
    static readonly SharedRecord s_local = new SharedRecord(0), s_url = new SharedRecord(1);

    // One manifest record shared with the host. The object handed out stays the same
    // while the host's record is unchanged, so changes made to it are kept; each access
    // first writes such changes back to the host, and a record the host replaced in the
    // meantime is read afresh.
    sealed class SharedRecord
    {
        readonly int m_which;
        Manifest m_object;
        string m_synced; // the host's JSON when both sides last agreed
        string m_mine;   // the object's JSON at that point

        public SharedRecord(int which) { m_which = which; }

        public Manifest Get()
        {
            string host = Internal_GetRecord(m_which);
            if (m_object != null && host == m_synced)
            {
                WriteBack();
                return m_object;
            }
            m_object = JsonMapper.ToObject<Manifest>(host);
            m_synced = host;
            m_mine = JsonMapper.ToJson(m_object);
            return m_object;
        }

        public void Set(Manifest value)
        {
            if (value == null) throw new System.ArgumentNullException("value", "HotLoadManager: a manifest record cannot be null");
            m_object = value;
            m_mine = null;
            WriteBack();
        }

        void WriteBack()
        {
            string mine = JsonMapper.ToJson(m_object);
            if (mine == m_mine) return;
            Internal_SetRecord(m_which, mine);
            HostFailure.Check();
            m_mine = mine;
            m_synced = Internal_GetRecord(m_which);
        }
    }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetRecord(int which);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetRecord(int which, string json);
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
