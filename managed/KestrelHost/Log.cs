// The engine log, time and task waits.
using System.Collections;
using System.Runtime.CompilerServices;

namespace Kestrel
{
    public static class Log
    {
        public static void Info(object message) { Internal_Write(0, message == null ? "null" : message.ToString()); }
        public static void Warning(object message) { Internal_Write(1, message == null ? "null" : message.ToString()); }
        public static void Error(object message) { Internal_Write(2, message == null ? "null" : message.ToString()); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Write(int level, string text);
    }

    public static class Time
    {
        public static float deltaTime { get { return Internal_DeltaTime(); } }
        public static float time { get { return (float)Internal_Time(); } }
        public static int frameCount { get { return Internal_FrameCount(); } }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_DeltaTime();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern double Internal_Time();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_FrameCount();
    }

    // Yielded from a task: wait this many seconds of game time.
    public sealed class WaitForSeconds
    {
        public readonly float seconds;
        public WaitForSeconds(float seconds) { this.seconds = seconds; }
    }

    // Yielded from a task: wait, checking once per frame, while keepWaiting is true.
    // Pending host operations (web requests, loads) derive from it.
    public abstract class CustomYieldInstruction : IEnumerator
    {
        public abstract bool keepWaiting { get; }
        public object Current { get { return null; } }
        public bool MoveNext() { return keepWaiting; }
        public void Reset() { }
    }

    public sealed class WaitUntil : CustomYieldInstruction
    {
        readonly System.Func<bool> m_predicate;
        public WaitUntil(System.Func<bool> predicate) { m_predicate = predicate; }
        public override bool keepWaiting { get { return !m_predicate(); } }
    }
}
