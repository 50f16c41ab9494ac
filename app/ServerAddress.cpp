// Chooses the game server's address: the command line, the environment, the settings, the content.
#include "app/ServerAddress.h"

#include <cstdlib>

#include "platform/engine/io/UserDefault.h"

namespace {
std::string option;

// An http(s) address with a host and nothing after the port but slashes: anything else would
// send the player's session somewhere unintended or nowhere.
bool usable(const std::string& url) {
    const size_t scheme = url.rfind("https://", 0) == 0 ? 8 : url.rfind("http://", 0) == 0 ? 7 : 0;
    if (scheme == 0 || url.size() == scheme) return false;
    for (size_t i = scheme; i < url.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (c <= ' ' || c >= 0x7F || c == '?' || c == '#' || c == '@') return false;
    }
    return url[scheme] != '/' && url[scheme] != ':';
}
}  // namespace

void ServerAddress::setOption(const std::string& url) { option = url; }

ServerAddress ServerAddress::resolve(const std::string& configApi, const std::string& configSocket) {
    ServerAddress out;
    const char* env = std::getenv(kEnvironment);
    const std::string setting = engine::UserDefault::getInstance()->getStringForKey(kSetting, "");
    const std::pair<std::string, const char*> choices[] = {
        {option, "command line"}, {env ? env : "", kEnvironment}, {setting, "setting serverUrl"}};
    for (const auto& [url, source] : choices) {
        if (url.empty()) continue;
        if (!usable(url)) {
            if (out.warning.empty()) out.warning = std::string(source) + " \"" + url + "\" is not an http(s) address; ignored";
            continue;
        }
        std::string base = url;
        while (!base.empty() && base.back() == '/') base.pop_back();
        out.api = base + "/";
        out.socket = base;
        out.source = source;
        return out;
    }
    out.api = configApi;
    out.socket = configSocket;
    out.source = "configuration";
    return out;
}
