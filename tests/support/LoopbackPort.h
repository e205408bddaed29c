// Loopback ports for the servers a test or benchmark starts: a port the kernel would hand
// out now (free a moment ago, so a server told to listen on it can take it), and whether
// something accepts connections on one yet.
//
//   const int port = FreeLoopbackPort();
//   ... start a server listening on 127.0.0.1:port ...
//   while (!LoopbackPortOpen(port)) ...
#pragma once

namespace kestrel::test {

// A TCP port on 127.0.0.1 that nothing listened on when it was asked for.
int FreeLoopbackPort();

// Whether a TCP connection to 127.0.0.1:port is accepted now.
bool LoopbackPortOpen(int port);

} // namespace kestrel::test
