#include "engine/net/WebRequest.h"

#include "engine/core/Engine.h"
#include "engine/net/NetworkThread.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <zip.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace engine {

// The switch has no default branch, so a value outside the enumerators falls through to "Unknown"
// after it.
const char* WebRequestResultName(WebRequestResult result) {
    switch (result) {
    case WebRequestResult::InProgress:
        return "InProgress";
    case WebRequestResult::Success:
        return "Success";
    case WebRequestResult::ConnectionError:
        return "ConnectionError";
    case WebRequestResult::ProtocolError:
        return "ProtocolError";
    case WebRequestResult::DataProcessingError:
        return "DataProcessingError";
    }
    return "Unknown";
}

namespace {

// The unsigned char parameter matters: tolower is undefined for the negative values a plain char
// can hold with bytes above 127.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Cuts the front first, then the back. A string of nothing but spaces is emptied by the first
// erase, and the second then works on an empty range.
std::string Trim(std::string s) {
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// Turns %XX sequences into bytes. The decoded length comes from curl and not from a terminator,
// since %00 decodes to a zero byte; input curl cannot decode is returned as it was.
std::string Unescape(const std::string& s) {
    int len = 0;
    char* out = curl_easy_unescape(nullptr, s.c_str(), static_cast<int>(s.size()), &len);
    if (!out)
        return s;
    std::string result(out, static_cast<size_t>(len));
    curl_free(out);
    return result;
}

// Both the network thread's constructor and Perform come through here, possibly on different
// threads; a function-local static is initialised once even then, and the second caller waits for
// the first.
void GlobalInit() {
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

} // namespace

// Everything the network thread touches. `mutex` orders body writes against Abort and
// posting against destruction of the request.
struct WebRequest::Shared {
    std::mutex mutex;
    // Never goes back to false. From then on Write takes no bytes and PostLocked posts nothing.
    bool aborted = false;
    // Stays null for chained transfers and for Perform, which is how posting is switched off for
    // them.
    Engine* engine = nullptr;
    // Weak, so a queued or running transfer does not keep a request alive that its user has
    // dropped.
    std::weak_ptr<WebRequest> owner;
    std::shared_ptr<DownloadHandler> handler;

    // This and the settings below are filled in before the block is queued and not changed
    // afterwards, so the network thread reads them without the lock.
    std::string method, url;
    std::vector<std::pair<std::string, std::string>> requestHeaders;
    int timeoutSeconds = 0;
    int connectTimeoutSeconds = 0;
    std::atomic<bool> timedOut{false}; // set before the end is posted
    std::optional<std::string> upload;
    // 0 means no limit. It applies to 206 answers alone; a 200 runs to its end whatever these two
    // say.
    uint64_t partialLimit = 0;
    uint64_t partialSlack = 0;
    // Network-thread hooks of the transfers engine/net chains itself (detail::TransferSpec);
    // such a transfer reports to them, never to a WebRequest.
    std::function<void()> onLimit;
    uint64_t limitLead = 0;
    bool limitHookCalled = false;
    std::function<bool()> pauseAtLimit;
    std::function<void()> onPause;
    std::function<bool()> yieldWhen;
    uint64_t yieldBytes = 0;
    // Bytes taken since the last yield; set back to 0 on yielding, so a resumed transfer moves
    // another yieldBytes before it can yield again.
    uint64_t sinceYield = 0;
    bool yielded = false;     // paused to let the others run; resumed by the thread loop
    bool flushFailed = false; // handlerError says why; the next body bytes fail the transfer
    std::function<void(uint64_t)> onReceived;
    std::function<void(detail::TransferEnd)> onEnd;

    // Set from SetupEasy to CleanupEasy and null for local reads. BeginBody and RemoveNow go by
    // that to tell whether curl is involved.
    CURL* easy = nullptr;
    // curl keeps a pointer to this list and does not copy it, so it has to live until the easy
    // handle is gone.
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    long status = 0;
    std::string statusLine;
    std::map<std::string, std::string> headers;
    // Set by the first BeginBody, whether or not that call succeeds, so the handler's Begin is
    // called at most once.
    bool begun = false;
    uint64_t received = 0;
    // Length of this answer's body, 0 when unknown. For a 206 that is the length of the part, not
    // of the whole file.
    uint64_t expected = 0;
    bool limitReached = false;
    std::string handlerError;
    std::atomic<bool> progressPosted{false};

    // Posts fn to the main thread unless the request was aborted or destroyed.
    void PostLocked(std::function<void(WebRequest&)> fn) {
        if (aborted || !engine)
            return;
        // The weak pointer is locked on the main thread, when the call runs: a request destroyed
        // in between turns the post into nothing.
        engine->Post([weak = owner, fn = std::move(fn)] {
            if (auto self = weak.lock())
                fn(*self);
        });
    }
    // Keeps at most one progress post waiting. Chunks that arrive before it runs add none; the
    // post reads the newest counters when it runs, not those at the time of posting. Capturing
    // this is sound because the post runs only while the request is alive, and the request holds
    // this block.
    void PostProgressLocked() {
        if (!engine || progressPosted.exchange(true))
            return;
        PostLocked([this](WebRequest& request) {
            uint64_t got, expect;
            bool limit;
            {
                std::lock_guard lock(mutex);
                // Cleared in the same locked section that reads the counters, so a chunk written
                // after it posts again and no update is lost between the two.
                progressPosted = false;
                got = received;
                expect = expected;
                limit = limitReached;
            }
            request.OnProgress(got, expect, limit);
        });
    }

    // Called under mutex with the first body byte (or at the end of a body-less answer).
    bool BeginBody() {
        if (begun)
            return true;
        begun = true;
        // A local read has no easy handle and has already set status and expected itself.
        if (easy) {
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            // curl reports -1 for an answer without a length; that and 0 both become expected = 0.
            curl_off_t length = -1;
            curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            expected = length > 0 ? static_cast<uint64_t>(length) : 0;
        }
        uint64_t rangeStart = 0;
        // The handler has to know where the part belongs in the file. "bytes 500-999/1000" gives a
        // rangeStart of 500; without a readable start the transfer fails here, before the handler
        // sees a byte.
        if (status == 206) {
            auto it = headers.find("content-range");
            unsigned long long start = 0;
            if (it == headers.end() || std::sscanf(it->second.c_str(), "bytes %llu-", &start) != 1) {
                handlerError = "partial answer without a usable Content-Range";
                return false;
            }
            rangeStart = start;
        }
        if (!handler)
            return true;
        return handler->Begin(status, rangeStart, handlerError);
    }

    // Body bytes from curl or from a local reader; returns how many were taken, or
    // CURL_WRITEFUNC_PAUSE when the partial limit was reached.
    size_t Write(const char* data, size_t size) {
        // Held for the whole chunk, hooks included. Setting aborted therefore waits for a chunk
        // being written, and a later chunk takes nothing. For a chunk with bytes in it, returning
        // 0 makes curl end the transfer with a write error.
        std::lock_guard lock(mutex);
        if (aborted || flushFailed)
            return 0;
        if (!BeginBody())
            return 0;
        // Hands the thread back to the other transfers; the loop resumes this one at
        // once and curl passes the same bytes again.
        if (yieldWhen && sinceYield >= yieldBytes && yieldWhen()) {
            // Nothing of this chunk has been taken yet. That is essential, as curl delivers the
            // entire chunk again after a pause.
            sinceYield = 0;
            yielded = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        size_t take = size;
        bool pause = false;
        if (partialLimit > 0 && status == 206) {
            // At the limit itself once the owner is ready to go on, else past the slack.
            const bool atLimit = pauseAtLimit && pauseAtLimit();
            // With a limit of 1000, a slack of 200, 900 bytes received and a chunk of 400, the
            // pause comes at 1200 and 300 bytes are taken. If pauseAtLimit says yes, it comes at
            // 1000 and 100 are taken.
            const uint64_t pauseAt = partialLimit + (atLimit ? 0 : partialSlack);
            if (received + size >= pauseAt) {
                // Takes 0 when the count is already past pauseAt, which happens when pauseAtLimit
                // turns true while the body is in the slack. Since part of the chunk may be taken
                // here, a transfer paused this way must not be resumed: curl would pass those
                // bytes a second time.
                take = received < pauseAt ? static_cast<size_t>(pauseAt - received) : 0;
                pause = true;
            }
        }
        if (take > 0 && handler && !handler->Receive(data, take, handlerError))
            return 0;
        // A paused answer has what it took on storage.
        if (pause && handler && !handler->Flush(handlerError))
            return 0;
        // Counted after the handler accepted and, for a pause, flushed them, so the hooks below
        // never see bytes the handler refused.
        received += take;
        sinceYield += take;
        if (partialLimit > 0 && status == 206 && received >= partialLimit)
            limitReached = true;
        // The limit hook runs limitLead bytes before the limit when this answer is long
        // enough to pause (what it starts then overlaps the body still flowing), else at
        // the pause.
        if (onLimit && !limitHookCalled &&
            (pause || (status == 206 && received + limitLead >= partialLimit &&
                       expected >= partialLimit + partialSlack))) {
            // Marked before the call, so the hook runs once per transfer. With a limit of
            // 10,240,000, a lead and a slack of 2,048,000 each, it runs when 8,192,000 bytes are
            // in, provided the answer is at least 12,288,000 long.
            limitHookCalled = true;
            onLimit();
        }
        if (onReceived)
            onReceived(received);
        if (pause && onPause)
            onPause();
        // Does nothing for a chained transfer, which has no engine and follows its bytes through
        // onReceived.
        PostProgressLocked();
        return pause ? CURL_WRITEFUNC_PAUSE : size;
    }

    // curl passes one header line per call, line ending included. Names are stored in lower case,
    // which the lookups of "content-range" and GetResponseHeader rely on; a name that comes twice
    // keeps its last value.
    void Header(const char* data, size_t size) {
        std::string line(data, size);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        std::lock_guard lock(mutex);
        if (line.rfind("HTTP/", 0) == 0) {
            // A new answer (after a redirect or a 100 Continue) replaces the headers.
            headers.clear();
            statusLine = line;
            return;
        }
        // Splits at the first colon, so a value with colons of its own, such as an address in
        // Location, stays whole. The blank line that ends the headers has none and is skipped.
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            return;
        headers[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
    }
};

namespace {

// user is the raw Shared pointer given in SetupEasy; m_running, or Perform's local variable, keeps
// the block alive while curl can call this.
size_t WriteCallback(char* data, size_t size, size_t count, void* user) {
    return static_cast<WebRequest::Shared*>(user)->Write(data, size * count);
}

// Reports the full size whatever Header made of the line, as a smaller number would make curl fail
// the transfer.
size_t HeaderCallback(char* data, size_t size, size_t count, void* user) {
    static_cast<WebRequest::Shared*>(user)->Header(data, size * count);
    return size * count;
}

enum class Source { Http, LocalFile, Package };

Source Classify(const std::string& url, std::string& path, std::string& entry) {
    if (url.rfind("jar:", 0) == 0) {
        std::string rest = url.substr(4);
        if (rest.rfind("file://", 0) == 0)
            rest = rest.substr(7);
        const auto bang = rest.find("!/");
        path = Unescape(bang == std::string::npos ? rest : rest.substr(0, bang));
        entry = bang == std::string::npos ? std::string() : rest.substr(bang + 2);
        return Source::Package;
    }
    if (url.rfind("file://", 0) == 0) {
        path = Unescape(url.substr(7));
        return Source::LocalFile;
    }
    if (url.find("://") == std::string::npos) {
        path = url;
        return Source::LocalFile;
    }
    return Source::Http;
}

// How a transfer ended, before it is known whether a post, a hook or the caller of Perform will
// receive it.
struct Outcome {
    WebRequestResult result;
    std::string error;
};

// Reads a local file or a package entry through the same body path as a transfer.
Outcome RunLocal(WebRequest::Shared& s) {
    std::string path, entry;
    const Source source = Classify(s.url, path, entry);
    const bool head = s.method == "HEAD";
    // A missing file looks like an HTTP 404 in its code, but its result is ConnectionError, not
    // ProtocolError.
    auto fail = [&](std::string message) {
        {
            std::lock_guard lock(s.mutex);
            s.status = 404;
        }
        return Outcome{WebRequestResult::ConnectionError, std::move(message)};
    };
    // Plays the part of curl: sets status, length and header first, then pushes chunks through
    // Write. readChunk returns the bytes read, 0 at the end and a negative number on failure. A
    // file of 600 KiB arrives as 256, 256 and 88 KiB, then 0.
    auto deliver = [&](uint64_t size, auto&& readChunk) -> Outcome {
        {
            std::lock_guard lock(s.mutex);
            s.status = 200;
            s.expected = size;
            s.headers["content-length"] = std::to_string(size);
        }
        // Answers from the size alone: no byte is read and the handler is not begun.
        if (head)
            return {WebRequestResult::Success, {}};
        std::vector<char> buffer(256 * 1024);
        for (;;) {
            const int64_t n = readChunk(buffer.data(), buffer.size());
            if (n < 0)
                return {WebRequestResult::ConnectionError, fmt::format("cannot read {}", s.url)};
            if (n == 0)
                break;
            const size_t taken = s.Write(buffer.data(), static_cast<size_t>(n));
            if (taken == CURL_WRITEFUNC_PAUSE)
                break;
            // Write came back short because of an abort or because the handler refused; the mark
            // has to be checked first, since an abort leaves no handlerError to report.
            if (taken != static_cast<size_t>(n)) {
                std::lock_guard lock(s.mutex);
                if (s.aborted)
                    return {WebRequestResult::ConnectionError, "Request aborted"};
                return {WebRequestResult::DataProcessingError, s.handlerError};
            }
        }
        std::lock_guard lock(s.mutex);
        if (!s.BeginBody()) // an empty file still opens its handler
            return {WebRequestResult::DataProcessingError, s.handlerError};
        if (s.handler && !s.handler->Flush(s.handlerError))
            return {WebRequestResult::DataProcessingError, s.handlerError};
        return {WebRequestResult::Success, {}};
    };

    if (source == Source::LocalFile) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return fail(fmt::format("Cannot open file: {}", path));
        // The size is taken by seeking to the end, so the position must go back to 0 before the
        // first chunk is read.
        in.seekg(0, std::ios::end);
        const auto size = static_cast<uint64_t>(in.tellg());
        in.seekg(0);
        return deliver(size, [&](char* buf, size_t cap) -> int64_t {
            in.read(buf, static_cast<std::streamsize>(cap));
            // Reaching the end sets the eof and fail bits but not bad, so a short last chunk still
            // counts; the read after it yields 0 and ends the loop.
            if (in.bad())
                return -1;
            return in.gcount();
        });
    }

    int err = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!archive)
        return fail(fmt::format("Cannot open package: {}", path));
    zip_stat_t st;
    zip_stat_init(&st);
    zip_file_t* file = nullptr;
    // An entry whose size the archive does not give is treated like a missing one, because deliver
    // announces the size before it reads.
    if (zip_stat(archive, entry.c_str(), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
        file = zip_fopen(archive, entry.c_str(), 0);
    if (!file) {
        zip_close(archive);
        return fail(fmt::format("Cannot open file: {} in package {}", entry, path));
    }
    // zip_fread returns -1 on failure, which already fits what deliver expects. Entry and archive
    // are closed after deliver has returned, as the reader uses them until then.
    Outcome outcome =
        deliver(st.size, [&](char* buf, size_t cap) -> int64_t { return zip_fread(file, buf, cap); });
    zip_fclose(file);
    zip_discard(archive);
    return outcome;
}

// Builds the easy handle from the settings in s. curl gets raw pointers to s and its error buffer,
// so s must outlive the handle. CURLOPT_FAILONERROR is not set: the body of a 404 reaches the
// handler and curl still reports success, which leaves FinishEasy to look at the status.
void SetupEasy(WebRequest::Shared& s) {
    s.easy = curl_easy_init();
    CURL* e = s.easy;
    curl_easy_setopt(e, CURLOPT_URL, s.url.c_str());
    // Keeps curl from using signals for its timeouts, which would affect the whole process when
    // transfers run on a thread of their own.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 512L * 1024);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, s.errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteCallback);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &s);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, HeaderCallback);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &s);
    curl_easy_setopt(e, CURLOPT_PRIVATE, &s);
    if (s.timeoutSeconds > 0)
        curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(s.timeoutSeconds));
    if (s.connectTimeoutSeconds > 0)
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, static_cast<long>(s.connectTimeoutSeconds));
    // NOBODY rather than a custom verb, so that curl does not wait for a body the answer will not
    // have. GET needs no branch, being curl's default.
    if (s.method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (s.method == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        const std::string& body = s.upload ? *s.upload : std::string();
        // The size has to be set before COPYPOSTFIELDS, which copies that many bytes at once;
        // without it curl would measure the text and stop at the first zero byte.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body.c_str());
    } else if (s.method != "GET") {
        // Replaces just the verb on the request line; an upload, if there is one, goes out by the
        // same means as a POST body.
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, s.method.c_str());
        if (s.upload) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(s.upload->size()));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, s.upload->c_str());
        }
    }
    for (const auto& [name, value] : s.requestHeaders)
        s.headerList = curl_slist_append(s.headerList, (name + ": " + value).c_str());
    // A header with a name and no value tells curl to leave it out. Otherwise it may send "Expect:
    // 100-continue" and hold the body back while it waits for the server's go-ahead.
    if (s.method == "POST" || s.upload)
        s.headerList = curl_slist_append(s.headerList, "Expect:");
    if (s.headerList)
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, s.headerList);
}

// Turns curl's code into an Outcome. It reads the status from the handle, so it has to run before
// CleanupEasy.
Outcome FinishEasy(WebRequest::Shared& s, CURLcode code) {
    std::lock_guard lock(s.mutex);
    if (code == CURLE_OK) {
        curl_easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &s.status);
        // An answer without a body has not begun yet; this gives the handler its Begin, so an
        // empty download is opened too.
        if (!s.BeginBody())
            return {WebRequestResult::DataProcessingError, s.handlerError};
        // The error body has already gone to the handler by now; the server's status line becomes
        // the error text.
        if (s.status >= 400) {
            std::string line = s.statusLine.empty() ? fmt::format("HTTP/1.1 {}", s.status) : s.statusLine;
            return {WebRequestResult::ProtocolError, line};
        }
        if (s.handler && !s.handler->Flush(s.handlerError))
            return {WebRequestResult::DataProcessingError, s.handlerError};
        return {WebRequestResult::Success, {}};
    }
    // Checked before the write error below, because an abort also shows up as one: Write takes 0
    // bytes in both cases.
    if (s.aborted)
        return {WebRequestResult::ConnectionError, "Request aborted"};
    if (code == CURLE_OPERATION_TIMEDOUT)
        s.timedOut = true;
    // The handler's reason says more than curl's generic write error, and sets a local storage
    // problem apart from a network one.
    if (code == CURLE_WRITE_ERROR && !s.handlerError.empty())
        return {WebRequestResult::DataProcessingError, s.handlerError};
    std::string message = s.errorBuffer[0] ? std::string(s.errorBuffer) : curl_easy_strerror(code);
    return {WebRequestResult::ConnectionError, message};
}

// The handle goes before the header list it points to. Clearing both pointers makes a second call
// harmless and tells RemoveNow that there is nothing left to stop.
void CleanupEasy(WebRequest::Shared& s) {
    if (s.easy)
        curl_easy_cleanup(s.easy);
    s.easy = nullptr;
    if (s.headerList)
        curl_slist_free_all(s.headerList);
    s.headerList = nullptr;
}

} // namespace

// The one network thread: a curl multi handle plus a queue of local reads.
class WebRequestThread {
public:
    // The thread starts with the first call, wherever that comes from, and is stopped and joined
    // when the process destroys its statics.
    static WebRequestThread& Instance() {
        static WebRequestThread thread;
        return thread;
    }

    // Queues and wakes: curl_multi_wakeup may be called from another thread, unlike the rest of
    // the multi interface, so the handle itself is touched on the network thread. A wakeup sent
    // before the loop waits makes its next poll return at once.
    void Add(std::shared_ptr<WebRequest::Shared> s) {
        {
            std::lock_guard lock(m_mutex);
            m_toAdd.push_back(std::move(s));
        }
        curl_multi_wakeup(m_multi);
    }
    // The caller has set aborted beforehand. If the same turn picks up both the Add and the Remove
    // of a block, the removal finds no handle and the add then skips it because of that mark.
    void Remove(std::shared_ptr<WebRequest::Shared> s) {
        {
            std::lock_guard lock(m_mutex);
            m_toRemove.push_back(std::move(s));
        }
        curl_multi_wakeup(m_multi);
    }
    // Runs fn on the network thread at its next turn, outside any transfer's callback.
    void Defer(std::function<void()> fn) {
        {
            std::lock_guard lock(m_mutex);
            m_calls.push_back(std::move(fn));
        }
        curl_multi_wakeup(m_multi);
    }
    bool OnThread() const { return std::this_thread::get_id() == m_thread.get_id(); }
    // Network thread only: takes a running transfer off the multi handle at once; its
    // handler is ended (as a success when keep says what it took is good).
    void RemoveNow(const std::shared_ptr<WebRequest::Shared>& s, bool keep) {
        // No handle means a local read, a transfer that has not gone out yet or one that has
        // finished.
        if (!s->easy)
            return;
        auto it = m_running.find(s->easy);
        if (it == m_running.end())
            return;
        // curl refuses this from inside one of its callbacks, which is why hooks that run during a
        // write go through Defer to get here.
        curl_multi_remove_handle(m_multi, s->easy);
        // Drops the map's reference to the block, so s must be a reference the caller holds
        // elsewhere and not the map's own entry.
        m_running.erase(it);
        std::string ignored; // what a cut transfer could not write is fetched again
        if (s->handler && keep)
            s->handler->Flush(ignored);
        if (s->handler)
            s->handler->End(keep);
        CleanupEasy(*s);
    }

private:
    WebRequestThread() {
        GlobalInit();
        m_multi = curl_multi_init();
        // Started last, since Run uses the multi handle at once; the queues declared below are
        // already constructed when this body runs.
        m_thread = std::thread([this] { Run(); });
    }
    ~WebRequestThread() {
        m_stop = true;
        curl_multi_wakeup(m_multi);
        // After the join no other thread uses the multi handle or m_running, so the rest needs no
        // lock.
        m_thread.join();
        for (auto& [easy, s] : m_running) {
            curl_multi_remove_handle(m_multi, easy);
            CleanupEasy(*s);
        }
        curl_multi_cleanup(m_multi);
    }

    // Last step of a transfer that ended by itself or was read locally: closes the handler, then
    // reports either to onEnd or to the main thread.
    void Finish(const std::shared_ptr<WebRequest::Shared>& s, Outcome outcome) {
        if (s->handler) {
            // A transfer that failed by itself keeps what it had taken (a resume goes on
            // from there); one stopped by Abort writes nothing more. Under the lock, as
            // Abort sets its mark.
            std::lock_guard lock(s->mutex);
            std::string ignored;
            if (outcome.result != WebRequestResult::Success && !s->aborted)
                s->handler->Flush(ignored);
        }
        if (s->handler)
            s->handler->End(outcome.result == WebRequestResult::Success);
        if (s->onEnd) {
            detail::TransferEnd end;
            {
                std::lock_guard lock(s->mutex);
                if (s->aborted)
                    return;
                end = {outcome.result, std::move(outcome.error), s->status, s->headers, s->received};
            }
            // Called with the lock released, because the hook may stop or start other transfers
            // and take locks of its own.
            s->onEnd(std::move(end));
            return;
        }
        std::lock_guard lock(s->mutex);
        // Carries the final counters along with the end. A progress post still waiting may be
        // older or come too late, and OnProgress ignores what arrives once the request is done, so
        // it is called first.
        s->PostLocked([outcome = std::move(outcome), code = s->status, headers = s->headers,
                       got = s->received, expect = s->expected, limit = s->limitReached](WebRequest& r) {
            r.OnProgress(got, expect, limit);
            r.OnFinished(outcome.result, code, headers, outcome.error);
        });
    }

    // One turn runs deferred calls, removals and additions, lets curl work, settles what has
    // finished, flushes the rest and then waits.
    void Run() {
        while (!m_stop) {
            std::vector<std::shared_ptr<WebRequest::Shared>> add, remove;
            std::vector<std::function<void()>> calls;
            {
                // Takes the queues over in one go, so the lock is free while their contents run: a
                // deferred call may queue further calls or transfers, which wait for the next
                // turn.
                std::lock_guard lock(m_mutex);
                calls.swap(m_calls);
                add.swap(m_toAdd);
                remove.swap(m_toRemove);
            }
            for (auto& fn : calls)
                fn();
            // Local reads stop by themselves; finished transfers are gone already.
            for (auto& s : remove)
                RemoveNow(s, false);
            for (auto& s : add) {
                {
                    std::lock_guard lock(s->mutex);
                    if (s->aborted)
                        continue; // stopped before it went out
                }
                std::string path, entry;
                if (Classify(s->url, path, entry) != Source::Http) {
                    // Runs the whole read on this thread; the transfers in m_running do not
                    // advance until it is over.
                    Finish(s, RunLocal(*s));
                    continue;
                }
                SetupEasy(*s);
                // Holds the block for as long as curl keeps raw pointers to it.
                m_running[s->easy] = s;
                curl_multi_add_handle(m_multi, s->easy);
            }
            int running = 0;
            // The header and body callbacks, and through them the hooks set on a transfer, run
            // inside this call.
            curl_multi_perform(m_multi, &running);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(m_multi, &queued)) {
                if (msg->msg != CURLMSG_DONE)
                    continue;
                auto it = m_running.find(msg->easy_handle);
                if (it == m_running.end())
                    continue;
                // A copy, since erasing the map entry below could otherwise release the block
                // while it is still in use.
                auto s = it->second;
                m_running.erase(it);
                // Read before the handle is removed: the message curl returned is no longer valid
                // after that.
                const CURLcode code = msg->data.result;
                curl_multi_remove_handle(m_multi, s->easy);
                Outcome outcome = FinishEasy(*s, code);
                CleanupEasy(*s);
                Finish(s, std::move(outcome));
            }
            for (auto& [easy, s] : m_running) {
                // What a body brought in this turn is on storage before the loop waits:
                // a transfer that stalls or is aborted later keeps it.
                if (s->handler) {
                    std::lock_guard lock(s->mutex);
                    // A failed flush cannot end the transfer from here. The flag makes the next
                    // Write return 0, curl reports a write error, and FinishEasy passes on the
                    // handlerError stored here.
                    if (!s->aborted && !s->handler->Flush(s->handlerError))
                        s->flushFailed = true;
                }
                // The flag is cleared before resuming and the lock is already released, because
                // curl may hand the held bytes to Write within this call, and Write takes the lock
                // and can yield again. A transfer paused at its limit has no such flag and stays
                // paused.
                if (std::exchange(s->yielded, false))
                    curl_easy_pause(easy, CURLPAUSE_CONT);
            }
            {
                // A transfer chained by a hook above goes out without waiting.
                std::lock_guard lock(m_mutex);
                if (!m_toAdd.empty() || !m_calls.empty())
                    continue;
            }
            // Returns on socket activity, on a wakeup or after 100 ms at the latest.
            curl_multi_poll(m_multi, nullptr, 0, 100, nullptr);
        }
    }

    CURLM* m_multi = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    // Guards the three queues below and nothing else; m_running belongs to the network thread
    // until the destructor has joined it.
    std::mutex m_mutex;
    std::vector<std::shared_ptr<WebRequest::Shared>> m_toAdd, m_toRemove;
    std::vector<std::function<void()>> m_calls;
    std::map<CURL*, std::shared_ptr<WebRequest::Shared>> m_running;
};

namespace detail {

// Leaves engine and owner unset, so nothing is posted to the main thread and onEnd is where the
// outcome goes. A TransferSpec's connect timeout is passed on, but no limit on the total time is
// set.
std::shared_ptr<Transfer> MakeTransfer(TransferSpec spec) {
    auto s = std::make_shared<WebRequest::Shared>();
    s->method = std::move(spec.method);
    s->url = std::move(spec.url);
    s->requestHeaders = std::move(spec.headers);
    s->handler = std::move(spec.handler);
    s->partialLimit = spec.partialLimit;
    s->partialSlack = spec.partialSlack;
    s->onLimit = std::move(spec.onLimit);
    s->limitLead = spec.limitLead;
    s->pauseAtLimit = std::move(spec.pauseAtLimit);
    s->onPause = std::move(spec.onPause);
    s->yieldWhen = std::move(spec.yieldWhen);
    s->yieldBytes = spec.yieldBytes;
    s->onReceived = std::move(spec.onReceived);
    s->onEnd = std::move(spec.onEnd);
    s->connectTimeoutSeconds = spec.connectTimeout;
    return s;
}

void SendTransfer(const std::shared_ptr<Transfer>& transfer) {
    WebRequestThread::Instance().Add(transfer);
}

void RunOnNetworkThread(std::function<void()> fn) {
    WebRequestThread::Instance().Defer(std::move(fn));
}

// Null is accepted. Hooks run under the transfer's lock, so calling this for the same transfer
// from inside one would deadlock, as would holding a lock that such a hook takes.
void StopTransfer(const std::shared_ptr<Transfer>& transfer, bool keep) {
    if (!transfer)
        return;
    {
        std::lock_guard lock(transfer->mutex);
        transfer->aborted = true;
    }
    auto& thread = WebRequestThread::Instance();
    // On the network thread the transfer is gone when this returns. From elsewhere the removal is
    // queued and keep has no effect: the handler is ended as not successful.
    if (thread.OnThread())
        thread.RemoveNow(transfer, keep);
    else
        thread.Remove(transfer);
}

} // namespace detail

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::make_shared<WebRequest>("GET", std::move(url));
}

std::shared_ptr<WebRequest> WebRequest::Head(std::string url) {
    return std::make_shared<WebRequest>("HEAD", std::move(url));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body, std::string contentType) {
    auto request = std::make_shared<WebRequest>("POST", std::move(url));
    request->SetUploadData(std::move(body));
    // With an empty contentType curl sends its own default for a POST,
    // application/x-www-form-urlencoded.
    if (!contentType.empty())
        request->SetRequestHeader("Content-Type", contentType);
    return request;
}

namespace {
// Counts sent requests that have not ended, together with what other code in the engine adds
// through CountInFlight.
std::atomic<int> g_inFlight{0};
} // namespace

int WebRequest::InFlight() {
    return g_inFlight.load();
}

void detail::CountInFlight(int delta) {
    g_inFlight += delta;
}

// Takes the request out of the count once, whichever of OnFinished, Abort and the destructor comes
// first. After Perform it does nothing, as only Send sets m_inFlight.
void WebRequest::Settle() {
    if (!m_inFlight)
        return;
    m_inFlight = false;
    --g_inFlight;
}

WebRequest::WebRequest(std::string method, std::string url)
    : m_method(std::move(method)), m_url(std::move(url)) {}

WebRequest::~WebRequest() {
    Settle();
    if (!m_shared)
        return;
    bool running;
    {
        std::lock_guard lock(m_shared->mutex);
        // Worked out before the mark is set, so a request that was aborted or has finished does
        // not queue a second removal.
        running = !m_shared->aborted && !IsDone();
        m_shared->aborted = true;
    }
    if (running)
        WebRequestThread::Instance().Remove(m_shared);
}

// Names match without regard to case: setting "content-type" after "Content-Type" changes the
// value and keeps the first spelling and its place in the list.
void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    for (auto& [n, v] : m_requestHeaders)
        if (Lower(n) == Lower(name)) {
            v = value;
            return;
        }
    m_requestHeaders.emplace_back(name, value);
}

namespace {

// Copies the settings, so later changes to the request do not reach a transfer under way. The
// handler is shared and not copied, which is how Data can return what the network thread wrote.
std::shared_ptr<WebRequest::Shared>
MakeShared(WebRequest& r, const std::string& method, const std::string& url,
           const std::vector<std::pair<std::string, std::string>>& headers, int timeout,
           const std::optional<std::string>& upload, std::shared_ptr<DownloadHandler> handler, uint64_t limit,
           uint64_t slack) {
    auto s = std::make_shared<WebRequest::Shared>();
    s->owner = r.weak_from_this();
    s->method = method;
    s->url = url;
    s->requestHeaders = headers;
    s->timeoutSeconds = timeout;
    s->upload = upload;
    s->handler = std::move(handler);
    s->partialLimit = limit;
    s->partialSlack = slack;
    return s;
}

} // namespace

void WebRequest::Arm(Engine* engine) {
    m_sent = true;
    // A HEAD gets no default handler, having no body to store; Data then returns an empty vector.
    if (!m_handler && m_method != "HEAD")
        m_handler = std::make_shared<DownloadHandlerBuffer>();
    m_shared = MakeShared(*this, m_method, m_url, m_requestHeaders, m_timeoutSeconds, m_upload, m_handler,
                          m_partialLimit, m_partialSlack);
    m_shared->engine = engine;
    m_shared->connectTimeoutSeconds = m_connectTimeoutSeconds;
}

// Good for one use. Both checks come before the state changes, so a Send refused for want of an
// engine leaves the request unsent.
std::shared_ptr<WebRequest> WebRequest::Send() {
    if (m_sent)
        throw std::logic_error("WebRequest::Send called twice for " + m_url);
    Engine* engine = Engine::Current();
    if (!engine)
        throw std::logic_error("WebRequest::Send needs a running engine");
    Arm(engine);
    m_inFlight = true;
    ++g_inFlight;
    WebRequestThread::Instance().Add(m_shared);
    return shared_from_this();
}

// Blocks the calling thread until the answer is complete and needs no engine. The limit and slack
// are passed as 0, because a pause at the limit would have no loop to act on it.
void WebRequest::Perform() {
    if (m_sent)
        throw std::logic_error("WebRequest::Perform on a sent request: " + m_url);
    m_sent = true;
    if (!m_handler && m_method != "HEAD")
        m_handler = std::make_shared<DownloadHandlerBuffer>();
    auto s =
        MakeShared(*this, m_method, m_url, m_requestHeaders, m_timeoutSeconds, m_upload, m_handler, 0, 0);
    s->connectTimeoutSeconds = m_connectTimeoutSeconds;
    std::string path, entry;
    Outcome outcome;
    if (Classify(m_url, path, entry) != Source::Http) {
        outcome = RunLocal(*s);
    } else {
        GlobalInit();
        SetupEasy(*s);
        outcome = FinishEasy(*s, curl_easy_perform(s->easy));
        CleanupEasy(*s);
    }
    if (m_handler) {
        // The same treatment as in Finish: what arrived before a failure is flushed, then the
        // handler is told how it ended.
        std::string ignored;
        if (outcome.result != WebRequestResult::Success)
            m_handler->Flush(ignored);
        m_handler->End(outcome.result == WebRequestResult::Success);
    }
    // Called directly instead of posted; no other thread knows this block, so its fields are read
    // without the lock.
    OnProgress(s->received, s->expected, false);
    OnFinished(outcome.result, s->status, s->headers, outcome.error);
}

// Does nothing before Send or after the end. Taking the lock waits for a chunk being written, so
// the handler receives no body bytes after this returns. The request completes here without
// waiting for the network thread.
void WebRequest::Abort() {
    if (!m_shared || IsDone())
        return;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->aborted = true;
    }
    WebRequestThread::Instance().Remove(m_shared);
    Settle();
    m_result = WebRequestResult::ConnectionError;
    Complete("Request aborted");
}

// 1 once done, even after a failure, and -1 while the length is unknown; in between 25 of 100
// bytes give 0.25.
float WebRequest::DownloadProgress() const {
    if (IsDone())
        return 1.0f;
    if (m_expected == 0)
        return -1.0f;
    return static_cast<float>(static_cast<double>(m_downloaded) / static_cast<double>(m_expected));
}

// Ignored once done, so a post that was already waiting when Abort ran cannot change the numbers
// afterwards.
void WebRequest::OnProgress(uint64_t downloaded, uint64_t expected, bool limitReached) {
    if (IsDone())
        return;
    m_downloaded = downloaded;
    m_expected = expected;
    m_limitReached = limitReached;
    if (expected > 0)
        SetProgress(static_cast<float>(static_cast<double>(downloaded) / static_cast<double>(expected)));
}

// The result, code and headers are in place before Complete is called, so whatever it sets off
// reads final values. An end that arrives after Abort is dropped by the check at the top.
void WebRequest::OnFinished(WebRequestResult result, long code, std::map<std::string, std::string> headers,
                            std::string error) {
    if (IsDone())
        return;
    Settle();
    m_result = result;
    m_responseCode = code;
    m_responseHeaders = std::move(headers);
    Complete(std::move(error));
}

bool WebRequest::TimedOut() const {
    return IsDone() && m_shared && m_shared->timedOut;
}

std::optional<std::string> WebRequest::GetResponseHeader(const std::string& name) const {
    // Header stored the names in lower case, so the name asked for is lowered to match.
    auto it = m_responseHeaders.find(Lower(name));
    if (it == m_responseHeaders.end())
        return std::nullopt;
    return it->second;
}

const std::vector<uint8_t>& WebRequest::Data() const {
    // Static because a reference is returned; a local vector would be gone by the time the caller
    // reads it.
    static const std::vector<uint8_t> empty;
    return m_handler ? m_handler->Data() : empty;
}

// Copies the bytes as they are, zero bytes included, without converting from the charset the
// answer may name.
std::string WebRequest::Text() const {
    const auto& d = Data();
    return std::string(d.begin(), d.end());
}

} // namespace engine
