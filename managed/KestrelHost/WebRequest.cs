// A web request of the host (GET or POST). Yield it from a task to wait until it is done:
//
//   var req = WebRequest.Get(url).Send();
//   yield return req;
//   if (req.error == null) Use(req.text);
//   req.Dispose();
using System;
using System.Runtime.CompilerServices;

namespace Kestrel
{
    public sealed class WebRequest : CustomYieldInstruction, IDisposable
    {
        int m_handle;

        WebRequest(int handle) { m_handle = handle; }

        public static WebRequest Get(string url) { return new WebRequest(Internal_Create(0, url, null, null)); }
        public static WebRequest Post(string url, string body, string contentType)
        {
            return new WebRequest(Internal_Create(1, url, body, contentType));
        }

        public void SetRequestHeader(string name, string value) { Internal_SetHeader(Check(), name, value); }
        public WebRequest Send() { Internal_Send(Check()); return this; }

        public bool isDone { get { return m_handle == 0 || Internal_IsDone(m_handle); } }
        public override bool keepWaiting { get { return !isDone; } }
        // Null on success.
        public string error { get { return m_handle == 0 ? "disposed" : Internal_Error(m_handle); } }
        public long responseCode { get { return m_handle == 0 ? 0 : Internal_ResponseCode(m_handle); } }
        public byte[] data { get { return m_handle == 0 ? null : Internal_Data(m_handle); } }
        public string text { get { var d = data; return d == null ? null : System.Text.Encoding.UTF8.GetString(d); } }

        public void Dispose()
        {
            if (m_handle != 0) Internal_Release(m_handle, false);
            m_handle = 0;
            GC.SuppressFinalize(this);
        }

        ~WebRequest()
        {
            // The collector's thread only queues the release; the host drops it on its own thread.
            if (m_handle != 0) Internal_Release(m_handle, true);
        }

        int Check()
        {
            if (m_handle == 0) throw new ObjectDisposedException("WebRequest");
            return m_handle;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_Create(int method, string url, string body, string contentType);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetHeader(int handle, string name, string value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Send(int handle);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_IsDone(int handle);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_Error(int handle);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern long Internal_ResponseCode(int handle);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern byte[] Internal_Data(int handle);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Release(int handle, bool fromCollector);
    }
}
