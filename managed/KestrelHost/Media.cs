// Host types that hot-fix callbacks receive from the skeletal animation, video and
// pointer-event sources: a skeletal track entry and its events, the video player
// component, and the pointer event of a UI press or drag.
//
//   state.Complete += entry => Log.Info(entry.Animation + " done on track " + entry.TrackIndex);
//   player.loopPointReached += source => source.gameObject.SetActive(false);
using System.Runtime.CompilerServices;

namespace Kestrel
{
    // One animation playing on a track of a skeletal animation state.
    public sealed class TrackEntry
    {
        public int TrackIndex { get; private set; }
        public string Animation { get; private set; }
        public bool Loop { get; private set; }
        public float TrackTime { get; private set; }

        public TrackEntry(int trackIndex, string animation, bool loop, float trackTime)
        {
            TrackIndex = trackIndex;
            Animation = animation;
            Loop = loop;
            TrackTime = trackTime;
        }

        public override string ToString() { return Animation + "@" + TrackIndex; }

        // Called by the host when it raises a track-entry event.
        internal static TrackEntry Create(int trackIndex, string animation, bool loop, float trackTime)
        {
            return new TrackEntry(trackIndex, animation, loop, trackTime);
        }
    }

    // A keyed event of a skeletal animation with its values.
    public sealed class Event
    {
        public string Name { get; private set; }
        public int Int { get; private set; }
        public float Float { get; private set; }
        public string String { get; private set; }
        public float Time { get; private set; }

        public Event(string name, int intValue, float floatValue, string stringValue, float time)
        {
            Name = name;
            Int = intValue;
            Float = floatValue;
            String = stringValue;
            Time = time;
        }

        public override string ToString() { return Name; }

        // Called by the host when it raises a keyed event.
        internal static Event Create(string name, int intValue, float floatValue, string stringValue, float time)
        {
            return new Event(name, intValue, floatValue, stringValue, time);
        }
    }

    // The component that shows a video source's frames.
    public sealed class VideoPlayer : Behaviour
    {
        public bool isPlaying { get { return Internal_IsPlaying(m_id); } }
        public void Play() { Internal_Play(m_id, true); }
        public void Stop() { Internal_Play(m_id, false); }
        public long frameCount { get { return Internal_FrameCount(m_id); } }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Internal_IsPlaying(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Play(int id, bool play);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern long Internal_FrameCount(int id);
    }

    // A pointer press, move or release over the UI: where, by how much since the last
    // event, where it was pressed, and on which object.
    public sealed class PointerEventData
    {
        public int pointerId;
        public Vector2 position;
        public Vector2 delta;
        public Vector2 pressPosition;
        public GameObject pointerPress;
        public int clickCount;
    }

    // The repeated field of a protocol-buffer message: an ordered list of values.
    public sealed class RepeatedField<T> : System.Collections.Generic.List<T>
    {
    }
}
