// NetworkThread: the side door of engine/net's own chained transfers (RangedDownload) to
// the one network thread. A transfer started here reports to hooks that run on the
// network thread, never to a WebRequest, so whoever holds it can start the next
// transfer the moment one ends, without waiting for a frame. Internal to engine/net.
#pragma once

#include "engine/net/WebRequest.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine::detail {

using Transfer = WebRequest::Shared;

// How a transfer ended by itself.
struct TransferEnd {
    WebRequestResult result = WebRequestResult::InProgress;
    std::string error;
    long status = 0;
    std::map<std::string, std::string> headers; // names in lower case
    uint64_t received = 0;                      // body bytes its handler took
};

struct TransferSpec {
    std::string method; // "GET" or "HEAD"
    std::string url;    // http(s)
    std::vector<std::pair<std::string, std::string>> headers;
    std::shared_ptr<DownloadHandler> handler;
    int connectTimeout = 0; // as WebRequest::SetConnectTimeout
    // As WebRequest::SetPartialReceiveLimit.
    uint64_t partialLimit = 0, partialSlack = 0;
    // Network thread, under the transfer's lock, once: the partial answer is limitLead
    // bytes short of its limit and long enough to pause there (or has paused). It may
    // start transfers.
    std::function<void()> onLimit;
    uint64_t limitLead = 0;
    // Network thread, under the transfer's lock, per body chunk: true when the answer is
    // to pause at its limit itself rather than past the slack.
    std::function<bool()> pauseAtLimit;
    // Network thread, under the transfer's lock: the answer paused (it takes no more).
    // Inside a transfer's callback: what it does to transfers goes through
    // RunOnNetworkThread.
    std::function<void()> onPause;
    // Network thread, under the transfer's lock: while it says so, the answer hands the
    // thread to the other transfers after every yieldBytes of body (curl would otherwise
    // read a fast answer for many megabytes before anything else moves).
    std::function<bool()> yieldWhen;
    uint64_t yieldBytes = 0;
    // Network thread, under the transfer's lock: body bytes taken so far.
    std::function<void(uint64_t)> onReceived;
    // Network thread: the transfer ended by itself (never after StopTransfer).
    std::function<void(TransferEnd)> onEnd;
};

// Any thread: a transfer made, then sent. Keep what Make returns wherever its hooks
// look for it before sending it: it may end before Send returns.
std::shared_ptr<Transfer> MakeTransfer(TransferSpec spec);
void SendTransfer(const std::shared_ptr<Transfer>& transfer);
// Any thread: fn runs on the network thread at its next turn, outside any callback.
void RunOnNetworkThread(std::function<void()> fn);
// Any thread: no byte reaches the handler after this returns, and onEnd does not run.
// On the network thread the handler is also ended at once (as a success with keep).
void StopTransfer(const std::shared_ptr<Transfer>& transfer, bool keep);
// Adds to the count WebRequest::InFlight reports.
void CountInFlight(int delta);

} // namespace engine::detail
