// WebSocketLayers: what the WebSocket client's network thread reads through, beneath and
// beside the protocol library, so that a burst of small messages costs little per
// message: ReadAhead reads the connection in large pieces, and the read handlers bound
// to a TrampolineExecutor run one after the other in one io_context handler. Only
// WebSocket.cpp and the WebSocket benchmark include it (it pulls in Asio and Beast).
//
//   auto trampoline = std::make_shared<Trampoline>(io);
//   websocket::stream<ReadAhead<beast::tcp_stream>> ws(io);
//   ws.async_read_some(buffer, net::bind_executor(TrampolineExecutor(trampoline.get()), onRead));
#pragma once

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace engine::wslayers {

namespace net = boost::asio;
namespace beast = boost::beast;

// Runs the handlers posted to it on the network thread in one io_context handler, one
// after the other: the completions of reads served from data already received (one per
// message of a burst) would otherwise each take a trip through the io_context's queue,
// with a poll of the sockets between any two.
// Cache lines of its own, as it is made on the main thread and written on the network
// thread.
class alignas(64) Trampoline : public std::enable_shared_from_this<Trampoline> {
public:
    explicit Trampoline(net::io_context& io) : m_io(io) {}
    net::io_context& Io() const { return m_io; }
    // Whether a run is under way (its handlers are calling).
    bool Running() const { return m_running; }
    // Called at the end of every run.
    void OnRunEnd(std::function<void()> fn) { m_onRunEnd = std::move(fn); }

    ~Trampoline() {
        for (Task* task : m_queue)
            Release(task);
        for (void* block : m_free)
            ::operator delete(block);
    }
    Trampoline(const Trampoline&) = delete;
    Trampoline& operator=(const Trampoline&) = delete;

    // A handler small enough goes into a block used again, so a burst's completions
    // (one per message) allocate nothing.
    template <class F> void Post(F&& f) {
        struct Impl final : Task {
            std::decay_t<F> fn;
            explicit Impl(F&& f) : fn(std::forward<F>(f)) {}
            void Run() override { fn(); }
        };
        Task* task;
        if constexpr (sizeof(Impl) <= kBlockSize && alignof(Impl) <= alignof(std::max_align_t)) {
            void* block = m_free.empty() ? ::operator new(kBlockSize) : m_free.back();
            if (!m_free.empty())
                m_free.pop_back();
            try {
                task = new (block) Impl(std::forward<F>(f));
            } catch (...) {
                m_free.push_back(block);
                throw;
            }
            task->pooled = true;
        } else {
            task = new Impl(std::forward<F>(f));
        }
        try {
            m_queue.push_back(task);
        } catch (...) {
            Release(task);
            throw;
        }
        if (!m_running && !m_scheduled)
            Schedule();
    }

private:
    struct Task {
        virtual ~Task() = default;
        virtual void Run() = 0;
        bool pooled = false;
    };
    // Runs at most this many in one go, so other connections are served in between.
    static constexpr int kRunLength = 4096;
    static constexpr size_t kBlockSize = 512, kFreeBlocks = 64;

    void Release(Task* task) {
        if (!task->pooled) {
            delete task;
            return;
        }
        task->~Task();
        if (m_free.size() < kFreeBlocks)
            m_free.push_back(task);
        else
            ::operator delete(task);
    }
    void Schedule() {
        m_scheduled = true;
        net::post(m_io, [self = shared_from_this()] { self->Drain(); });
    }
    void Drain() {
        m_scheduled = false;
        m_running = true;
        for (int n = 0; n < kRunLength && !m_queue.empty(); ++n) {
            Task* task = m_queue.front();
            m_queue.pop_front();
            struct Done {
                Trampoline* self;
                Task* task;
                ~Done() { self->Release(task); }
            } done{this, task};
            task->Run();
        }
        m_running = false;
        if (m_onRunEnd)
            m_onRunEnd();
        if (!m_queue.empty() && !m_scheduled)
            Schedule();
    }

    net::io_context& m_io;
    std::deque<Task*> m_queue;
    std::vector<void*> m_free; // blocks of kBlockSize bytes
    std::function<void()> m_onRunEnd;
    bool m_running = false, m_scheduled = false;
};

// The executor the read handlers are bound to: posts go to the connection's
// Trampoline, work is counted on the io_context, dispatch runs at once (everything
// runs on the network thread).
class TrampolineExecutor {
public:
    explicit TrampolineExecutor(Trampoline* trampoline) : m_trampoline(trampoline) {}
    net::io_context& context() const noexcept { return m_trampoline->Io(); }
    void on_work_started() const noexcept { m_trampoline->Io().get_executor().on_work_started(); }
    void on_work_finished() const noexcept { m_trampoline->Io().get_executor().on_work_finished(); }
    template <class F, class A> void dispatch(F&& f, const A&) const {
        std::decay_t<F>(std::forward<F>(f))();
    }
    template <class F, class A> void post(F&& f, const A&) const { m_trampoline->Post(std::forward<F>(f)); }
    template <class F, class A> void defer(F&& f, const A&) const { m_trampoline->Post(std::forward<F>(f)); }
    friend bool operator==(const TrampolineExecutor& a, const TrampolineExecutor& b) noexcept {
        return a.m_trampoline == b.m_trampoline;
    }
    friend bool operator!=(const TrampolineExecutor& a, const TrampolineExecutor& b) noexcept {
        return !(a == b);
    }

private:
    Trampoline* m_trampoline;
};

// The layer under the WebSocket stream: it reads the connection in large pieces and
// hands them out in the small reads the protocol layer makes (at most one frame's
// worth at a time), so a burst of small messages costs one socket read per 64 KiB.
template <class Next> class ReadAhead {
public:
    using executor_type = typename Next::executor_type;
    static constexpr size_t kSize = 64 * 1024;

    template <class... Args>
    explicit ReadAhead(Args&&... args) : m_next(std::forward<Args>(args)...), m_buffer(kSize) {}
    executor_type get_executor() noexcept { return m_next.get_executor(); }
    Next& next_layer() noexcept { return m_next; }
    const Next& next_layer() const noexcept { return m_next; }

    template <class Buffers, class Handler> auto async_read_some(const Buffers& buffers, Handler&& handler) {
        return net::async_initiate<Handler, void(beast::error_code, size_t)>(
            [this](auto h, const Buffers& dest) {
                if (m_begin < m_end) {
                    const size_t n =
                        net::buffer_copy(dest, net::buffer(m_buffer.data() + m_begin, m_end - m_begin));
                    m_begin += n;
                    const auto ex = net::get_associated_executor(h, get_executor());
                    net::post(ex, beast::bind_front_handler(std::move(h), beast::error_code{}, n));
                    return;
                }
                m_next.async_read_some(net::buffer(m_buffer), [this, dest, h = std::move(h)](
                                                                  beast::error_code ec, size_t n) mutable {
                    m_end = ec ? 0 : n;
                    m_begin = net::buffer_copy(dest, net::buffer(m_buffer.data(), m_end));
                    h(ec, m_begin);
                });
            },
            handler, buffers);
    }
    // The blocking forms, for a connection set up without the network thread.
    template <class Buffers> size_t read_some(const Buffers& dest, beast::error_code& ec) {
        if (m_begin == m_end)
            return m_next.read_some(dest, ec);
        const size_t n = net::buffer_copy(dest, net::buffer(m_buffer.data() + m_begin, m_end - m_begin));
        m_begin += n;
        ec = {};
        return n;
    }
    template <class Buffers> size_t read_some(const Buffers& dest) {
        beast::error_code ec;
        const size_t n = read_some(dest, ec);
        if (ec)
            throw beast::system_error(ec);
        return n;
    }
    template <class Buffers> size_t write_some(const Buffers& buffers, beast::error_code& ec) {
        return m_next.write_some(buffers, ec);
    }
    template <class Buffers> size_t write_some(const Buffers& buffers) { return m_next.write_some(buffers); }
    template <class Buffers, class Handler> auto async_write_some(const Buffers& buffers, Handler&& handler) {
        return m_next.async_write_some(buffers, std::forward<Handler>(handler));
    }

private:
    Next m_next;
    std::vector<char> m_buffer;
    size_t m_begin = 0, m_end = 0;
};

template <class Next> void teardown(beast::role_type role, ReadAhead<Next>& stream, beast::error_code& ec) {
    using beast::websocket::teardown;
    teardown(role, stream.next_layer(), ec);
}

template <class Next, class Handler>
void async_teardown(beast::role_type role, ReadAhead<Next>& stream, Handler&& handler) {
    using beast::websocket::async_teardown;
    async_teardown(role, stream.next_layer(), std::forward<Handler>(handler));
}

} // namespace engine::wslayers
