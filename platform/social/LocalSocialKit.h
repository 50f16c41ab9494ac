#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/social/SocialKit.h"

// The desktop host's stand-in social kit. Its outcomes come from a local JSON file, so that
// every branch of a social log-in can be played headless:
//   {"login": "ok" | "cancel" | "fail",
//    "account": {"id": "...", "name": "...", "first_name": "...", "last_name": "...",
//                "email": "...", "picture": "https://..."},
//    "friends": [{"id": "...", "name": "...", "picture": "https://..."}],
//    "invite": "ok" | "fail"}
// The file is the one named by BRENNVALE_SOCIAL, else "social.json" in the writable folder;
// without one the player signs in as a desktop identity of this install with no friends. The
// file is read again at each log-in (a changed account shows at the next one). Access tokens
// are "sandbox:" + the account id, which only a dev server in sandbox mode accepts.
class LocalSocialKit : public SocialKit {
public:
    struct Person {
        std::string id, name, firstName, lastName, email, picture;
    };
    struct Script {
        std::string login = "ok";   // "ok", "cancel" or "fail"
        std::string invite = "ok";  // "ok" or "fail"
        Person account;
        std::vector<Person> friends;
        std::string error;  // why the file was not used, "" when it was (or there is none)
    };
    // Reads a script from JSON text; a malformed text gives the default script with `error`.
    static Script parse(const std::string& json);
    static std::string scriptPath();
    static constexpr const char* kTokenPrefix = "sandbox:";

    void init() override;
    void setListener(SocialListener* l) override { listener = l; }
    void login(const std::vector<std::string>& permissions) override;
    void logout() override;
    bool isLoggedIn() const override { return loggedIn; }
    std::string getAccessToken() const override { return loggedIn ? kTokenPrefix + signedIn.id : ""; }
    void api(const std::string& path, const std::string& method, const std::map<std::string, std::string>& params,
             const std::string& tag) override;
    void share(const std::string& title, const std::string& link) override;
    void invite(const std::vector<std::string>& ids, const std::string& title, const std::string& text) override;

    // Replaces the file's script (tests); cleared by useFile.
    void setScript(const Script& s);
    void useFile();
    const Script& script();
    int getLoginCount() const { return logins; }
    const std::vector<std::string>& getLastInvited() const { return lastInvited; }

private:
    // Runs on a later frame on the main thread, as the kit's own callbacks do.
    void later(std::function<void(SocialListener&)> call);
    std::string meJson() const;
    std::string friendsJson() const;

    SocialListener* listener = nullptr;
    bool loggedIn = false;
    bool scripted = false;
    Script current;
    Person signedIn;
    int logins = 0;
    std::vector<std::string> lastInvited;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
