#pragma once
// The GoogleTest fixture over JackServer.h: one private JACK server per test
// process, shared by the tests of a suite.
#include "JackServer.h"
#include <gtest/gtest.h>

// One JACK server for all tests of a suite; fails the suite's tests when the
// server does not come up.
class JackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ::unsetenv("VARDEL_MIDI_API");
        server = std::make_unique<JackServer>();
    }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override { ASSERT_TRUE(server && server->Running()) << (server ? server->Error() : "no server"); }

    static inline std::unique_ptr<JackServer> server;
};
