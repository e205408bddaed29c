// The failure of the host call just made, thrown in the calling hot-fix code with the
// host's message unchanged. Every facade and loader call checks it right after the call.
using System;
using System.Runtime.CompilerServices;

namespace Kestrel
{
    internal static class HostFailure
    {
        internal static void Check()
        {
            string message;
            int kind = Internal_Take(out message);
            switch (kind)
            {
                case 0: return;
                case 1: throw new CoolFramework.ResLoadException(message);
                case 2: throw new InvalidCastException(message);
                default: throw new InvalidOperationException(message);
            }
        }

        // A host call's result, after checking for its failure.
        internal static T Checked<T>(T result) { Check(); return result; }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_Take(out string message);
    }
}
