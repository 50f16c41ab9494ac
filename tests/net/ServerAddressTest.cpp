// Which game server the game talks to: the command line, then the environment, then the
// setting, then the content's addresses; an address that is not http(s) is refused, said, and
// the next choice taken.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/ServerAddress.h"
#include "platform/engine/io/UserDefault.h"

TEST(ServerAddress, TheFirstUsableChoiceWins) {
    struct Case {
        const char *option, *env, *setting;
        const char *api, *socket, *source;
        bool warned;
    } cases[] = {
        {"", "", "", "http://c:1/", "http://c:1", "configuration", false},
        {"", "", "http://s:3", "http://s:3/", "http://s:3", "setting serverUrl", false},
        {"", "https://e:2/", "http://s:3", "https://e:2/", "https://e:2", "BRENNVALE_SERVER", false},
        {"http://127.0.0.1:8400", "https://e:2", "http://s:3", "http://127.0.0.1:8400/", "http://127.0.0.1:8400", "command line",
         false},
        {"ftp://o", "", "http://s:3", "http://s:3/", "http://s:3", "setting serverUrl", true},
        {"http://", "http://a b", "", "http://c:1/", "http://c:1", "configuration", true},
        {"http://user@evil:1", "", "", "http://c:1/", "http://c:1", "configuration", true},
    };
    auto* settings = engine::UserDefault::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " | " + c.env + " | " + c.setting);
        ServerAddress::setOption(c.option);
        // An empty env column removes the variable, so neither the previous row nor the machine's
        // own environment can decide the result.
        if (*c.env) ::setenv(ServerAddress::kEnvironment, c.env, 1);
        else ::unsetenv(ServerAddress::kEnvironment);
        settings->setStringForKey(ServerAddress::kSetting, c.setting);
        const ServerAddress a = ServerAddress::resolve("http://c:1/", "http://c:1");
        EXPECT_EQ(a.api, c.api);
        EXPECT_EQ(a.socket, c.socket);
        EXPECT_EQ(a.source, c.source);
        EXPECT_EQ(!a.warning.empty(), c.warned) << a.warning;
    }
    // All three sources outlive the test; left in place, the last row would steer later calls to
    // resolve.
    ServerAddress::setOption("");
    ::unsetenv(ServerAddress::kEnvironment);
    settings->deleteValueForKey(ServerAddress::kSetting);
}
