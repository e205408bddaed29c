// The encounter's battle: the host builds the battle test scene (a ground, three
// characters, a shadow light, two spot lights) and lends the given camera the battle
// camera's view; Leave takes the scene away and gives the camera its own view back.
// The kestrel client binds both calls for its demo.
using System.Runtime.CompilerServices;
using Kestrel;

namespace HotFix_Kestrel
{
    public static class DemoBattle
    {
        public static bool Enter(GameObject camera)
        {
            if (camera != null && Internal_Enter(camera.GetInstanceID())) return true;
            Log.Error("DemoBattle: " + (camera == null ? "no camera" : camera.name + " carries no camera") +
                      ", the encounter shows no battle");
            return false;
        }

        public static void Leave() { Internal_Leave(); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_Enter(int camera);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Leave();
    }
}
