// The bodies of the WebSocket side's steps and echo (declared in GameServerWebSocket.h),
// included only by the files that compile them for one stream type each.
#pragma once

#include "apps/kestrel-gamed/GameServerWebSocket.h"

#include <chrono>

namespace kestrel::gamed::sessions {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

template <class Stream>
net::awaitable<bool> RunStep(WebSocket<Stream>& ws, const Step& step, const Request& req) {
    switch (step.kind) {
    case Step::Kind::Msg:
        ws.binary(true);
        co_await ws.async_write(net::buffer(Pattern(step.size)), net::use_awaitable);
        break;
    case Step::Kind::Burst: {
        // The frames go out in large writes, as a busy server's would: nothing else
        // writes on this connection while the script runs, and a write per small
        // message would make this server, not the client, the limit of a burst.
        const auto bytes = Pattern(step.size);
        std::vector<uint8_t> batch;
        for (size_t i = 0; i < step.count; ++i) {
            AppendBinaryFrame(batch, bytes);
            if (batch.size() >= kBurstWrite || i + 1 == step.count) {
                co_await net::async_write(ws.next_layer(), net::buffer(batch), net::use_awaitable);
                batch.clear();
            }
        }
        break;
    }
    case Step::Kind::Frag: {
        ws.binary(true);
        const auto bytes = Pattern(step.size);
        for (size_t k = 0; k < step.count; ++k) {
            const size_t from = step.size * k / step.count, to = step.size * (k + 1) / step.count;
            co_await ws.async_write_some(k + 1 == step.count, net::buffer(bytes.data() + from, to - from),
                                         net::use_awaitable);
        }
        break;
    }
    case Step::Kind::Text:
        ws.text(true);
        co_await ws.async_write(net::buffer(step.text), net::use_awaitable);
        break;
    case Step::Kind::Header: {
        ws.text(true);
        const auto field = req[step.text];
        const std::string value(field.data(), field.size());
        co_await ws.async_write(net::buffer(value), net::use_awaitable);
        break;
    }
    case Step::Kind::Delay: {
        net::steady_timer timer(co_await net::this_coro::executor);
        timer.expires_after(std::chrono::milliseconds(step.size));
        co_await timer.async_wait(net::use_awaitable);
        break;
    }
    case Step::Kind::Close: {
        co_await ws.async_close(websocket::close_code::normal, net::use_awaitable);
        beast::flat_buffer drain;
        boost::system::error_code ec;
        while (!ec)
            co_await ws.async_read(drain, net::redirect_error(net::use_awaitable, ec));
        co_return false;
    }
    case Step::Kind::Reset: {
        auto& socket = beast::get_lowest_layer(ws).socket();
        socket.set_option(net::socket_base::linger(true, 0));
        socket.close();
        co_return false;
    }
    case Step::Kind::Http:
        break;
    }
    co_return true;
}

template <class Stream> net::awaitable<void> Echo(WebSocket<Stream>& ws) {
    beast::flat_buffer message;
    for (;;) {
        co_await ws.async_read(message, net::use_awaitable);
        ws.text(ws.got_text());
        co_await ws.async_write(message.data(), net::use_awaitable);
        message.consume(message.size());
    }
}

#pragma GCC diagnostic pop

} // namespace kestrel::gamed::sessions
