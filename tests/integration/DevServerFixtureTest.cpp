#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "tests/support/DevServer.h"

// The fixture itself: it starts a fresh server, its faults reach the wire, and a file database
// survives a restart.
TEST(DevServerFixture, StartsFreshLogsInAndInjectsHttpFaults) {
    DevServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    EXPECT_EQ(server.baseUrl(), "http://127.0.0.1:" + std::to_string(server.port()) + "/");
    EXPECT_FALSE(server.login("fixture-device").empty());

    ASSERT_TRUE(server.failHttp(500));
    long status = 0;
    server.post("player/login", "{}", &status);
    EXPECT_EQ(status, 500);
    server.post("player/login", "{}", &status);
    EXPECT_EQ(status, 200) << "a fault is used once";

    ASSERT_TRUE(server.cutHttp());
    server.post("player/login", "{}", &status);
    EXPECT_EQ(status, -1);
    EXPECT_FALSE(server.control("{\"action\":\"nonsense\"}"));
}

TEST(DevServerFixture, FileDatabaseSurvivesRestart) {
    char dir[] = "/tmp/bv-devserver-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    DevServer::Options o;
    o.db = std::string(dir) + "/progress.db";
    DevServer server(o);
    ASSERT_TRUE(server.ok()) << server.error();
    ASSERT_FALSE(server.login("same-device").empty());
    ASSERT_TRUE(server.restart()) << server.error();
    // The same device gets its old account back (uid 1), not a new one.
    std::string body = "{\"deviceId\":\"same-device\",\"platform\":2,\"signature\":\"" +
                       server.signature("same-device", 2) + "\"}";
    std::string reply = server.post("player/login", body);
    EXPECT_NE(reply.find("\"uid\":1,"), std::string::npos) << reply;
    server.stop();
    std::string rm = std::string("rm -rf '") + dir + "'";
    EXPECT_EQ(std::system(rm.c_str()), 0);
}
