// The protocol-buffer message interface hot-fix messages implement; the host reaches
// their MergeFrom, WriteTo and CalculateSize through its message adaptor.
namespace Kestrel
{
    public interface IMessage
    {
        void MergeFrom(byte[] input);
        void WriteTo(System.IO.Stream output);
        int CalculateSize();
    }
}
