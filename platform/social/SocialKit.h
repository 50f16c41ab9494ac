#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

// The social plugin kit the game links a player's social account through: log-in with
// permissions, log-out, the access token, Graph-style requests answered as JSON text, the
// share dialog and invitations. Results reach the listener on the main thread, on a later
// frame, as a phone's kit would deliver them. Main thread only.
class SocialListener {
public:
    virtual ~SocialListener() = default;
    virtual void onLogin(bool ok, const std::string& message) = 0;
    // A Graph request's reply; "" when it failed.
    virtual void onAPI(const std::string& tag, const std::string& json) = 0;
    virtual void onInvite(bool ok, const std::string& message) = 0;
    virtual void onShare(bool ok) {}
};

class SocialKit {
public:
    virtual ~SocialKit() = default;
    // The kit in use: the desktop stand-in unless another was installed (tests).
    static SocialKit& get();
    static void install(std::shared_ptr<SocialKit> kit);  // null puts the stand-in back

    virtual void init() = 0;
    virtual void setListener(SocialListener* listener) = 0;
    virtual void login(const std::vector<std::string>& permissions) = 0;
    virtual void logout() = 0;
    virtual bool isLoggedIn() const = 0;
    virtual std::string getAccessToken() const = 0;
    virtual void api(const std::string& path, const std::string& method, const std::map<std::string, std::string>& params,
                     const std::string& tag) = 0;
    virtual void share(const std::string& title, const std::string& link) = 0;
    virtual void invite(const std::vector<std::string>& ids, const std::string& title, const std::string& text) = 0;
};
