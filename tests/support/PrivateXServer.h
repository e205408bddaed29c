// A private Xvfb for window suites: started before the first test, on a display number
// the server picks itself (-displayfd, so parallel runs never race for one), and stopped
// after the last. DISPLAY then names it for SDL, Xlib and the xdotool processes the
// tests start. -noreset: the server must not reset when a test's last connection closes,
// or the next test's connection can arrive mid-reset and fail. Without Xvfb installed
// the suite keeps whatever DISPLAY it was given.
//
//   static auto* const xserver = ::testing::AddGlobalTestEnvironment(new engine::test::PrivateXServer);
#pragma once

#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace engine::test {

class PrivateXServer : public ::testing::Environment {
public:
    void SetUp() override {
        using kestrel::test::ChildProcess;
        using kestrel::test::ChildStreams;
        using kestrel::test::Output;
        // The server writes its display number to its standard output once it accepts
        // connections.
        auto server = std::make_unique<ChildProcess>(std::vector<std::string>{"Xvfb", "-displayfd", "1",
                                                                              "-screen", "0", "1280x1024x24",
                                                                              "-nolisten", "tcp", "-noreset"},
                                                     ChildStreams{.out = Output::Pipe, .err = Output::Null});
        if (!server->Started())
            return;
        const std::string number = server->ReadLine(60).value_or("");
        if (number.empty())
            return; // the server is stopped as it goes
        setenv("DISPLAY", (":" + number).c_str(), 1);
        m_server = std::move(server);
    }
    void TearDown() override { m_server.reset(); }

private:
    std::unique_ptr<kestrel::test::ChildProcess> m_server;
};

} // namespace engine::test
