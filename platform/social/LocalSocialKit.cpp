// The desktop stand-in social kit, scripted from a local file.
#include "platform/social/LocalSocialKit.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cctype>
#include <cstdlib>
#include <functional>

#include "platform/engine/base/Director.h"
#include "platform/engine/base/Scheduler.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/io/UserDefault.h"

namespace {

// Plays a social service locally: login() takes its outcome from a script, and api(), share() and
// invite() answer from the session it leaves behind. Each settles its result when called and hands
// later() a closure that only reports it, so a state change in between does not alter the answer.
// signedIn is a copy taken at log-in, while the friends list is read from current, the script
// loaded last.
constexpr size_t kMaxText = 256;
constexpr size_t kMaxFriends = 5000;

// A value that is not an object, a missing key and a value that is not a string all give "", so
// callers need no checks of their own. Longer text is cut to 256 bytes.
std::string text(const rapidjson::Value& o, const char* key) {
    if (!o.IsObject()) return "";
    auto it = o.FindMember(key);
    if (it == o.MemberEnd() || !it->value.IsString()) return "";
    std::string s(it->value.GetString(), it->value.GetStringLength());
    return s.size() > kMaxText ? s.substr(0, kMaxText) : s;
}

LocalSocialKit::Person person(const rapidjson::Value& o) {
    return {text(o, "id"), text(o, "name"), text(o, "first_name"), text(o, "last_name"), text(o, "email"), text(o, "picture")};
}

// This install's own identity when no file names one.
LocalSocialKit::Person desktopPerson() {
    std::string device = engine::UserDefault::getInstance()->getStringForKey("hostDeviceId", "");
    std::string id = "desktop-";
    // Keeps letters and digits until the id is 20 characters long, so up to 12 follow the prefix:
    // "ab-12" gives "desktop-ab12". With none to keep, the length is still the prefix's 8 and the
    // id becomes "desktop-player".
    for (char c : device)
        if (std::isalnum(static_cast<unsigned char>(c)) && id.size() < 20) id += c;
    if (id.size() == 8) id += "player";
    return {id, "Desktop Player", "Desktop", "Player", "", ""};
}

void writePerson(rapidjson::Writer<rapidjson::StringBuffer>& w, const LocalSocialKit::Person& p, bool full) {
    w.StartObject();
    w.Key("id");
    w.String(p.id.c_str());
    w.Key("name");
    w.String(p.name.c_str());
    if (full) {
        w.Key("first_name");
        w.String(p.firstName.c_str());
        w.Key("last_name");
        w.String(p.lastName.c_str());
        w.Key("email");
        w.String(p.email.c_str());
    }
    // The Graph shape of a picture.
    w.Key("picture");
    w.StartObject();
    w.Key("data");
    w.StartObject();
    w.Key("url");
    w.String(p.picture.c_str());
    w.EndObject();
    w.EndObject();
    w.EndObject();
}

}  // namespace

LocalSocialKit::Script LocalSocialKit::parse(const std::string& json) {
    Script s;
    // Set before parsing, so that the early return below and an account without an id both leave
    // this identity in place.
    s.account = desktopPerson();
    rapidjson::Document d;
    d.Parse(json.c_str(), json.size());
    if (d.HasParseError() || !d.IsObject()) {
        s.error = "the social script is not a JSON object";
        return s;
    }
    const std::string login = text(d, "login");
    // Other values, a missing key included, keep the default "ok".
    if (login == "ok" || login == "cancel" || login == "fail") s.login = login;
    if (text(d, "invite") == "fail") s.invite = "fail";
    if (d.HasMember("account") && d["account"].IsObject()) {
        Person p = person(d["account"]);
        if (!p.id.empty()) s.account = p;
    }
    if (d.HasMember("friends") && d["friends"].IsArray())
        for (const auto& f : d["friends"].GetArray()) {
            Person p = person(f);
            // Friends without an id are skipped, and those past 5000 are dropped.
            if (!p.id.empty() && s.friends.size() < kMaxFriends) s.friends.push_back(p);
        }
    return s;
}

std::string LocalSocialKit::scriptPath() {
    const char* env = std::getenv("BRENNVALE_SOCIAL");
    if (env && *env) return env;
    return engine::FileUtils::getInstance()->getWritablePath() + "social.json";
}

void LocalSocialKit::setScript(const Script& s) {
    current = s;
    scripted = true;
}

void LocalSocialKit::useFile() { scripted = false; }

const LocalSocialKit::Script& LocalSocialKit::script() {
    if (!scripted) {
        std::string json;
        const std::string path = scriptPath();
        engine::FileUtils* files = engine::FileUtils::getInstance();
        // A missing or unreadable file is parsed as an empty object, which gives the defaults and
        // no error; only text that was read but is malformed sets error.
        if (files->isFileExist(path) && files->getContents(path, json)) current = parse(json);
        else current = parse("{}");
    }
    return current;
}

void LocalSocialKit::init() {}

void LocalSocialKit::later(std::function<void(SocialListener&)> call) {
    // A kit replaced before its answer runs answers nobody.
    std::weak_ptr<bool> still(alive);
    // The weak pointer is tested first, since the kit itself is gone once alive has been
    // destroyed. The listener is looked up when the call runs, so one set after the request still
    // gets the answer; with none set the answer is dropped.
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread([this, still, call] {
        if (still.lock() && listener) call(*listener);
    });
}

void LocalSocialKit::login(const std::vector<std::string>&) {
    ++logins;
    const Script& s = script();
    if (s.login == "ok") {
        loggedIn = true;
        signedIn = s.account;
        later([](SocialListener& l) { l.onLogin(true, ""); });
    } else {
        loggedIn = false;
        const std::string why = s.login == "cancel" ? "cancelled" : "login failed";
        later([why](SocialListener& l) { l.onLogin(false, why); });
    }
}

void LocalSocialKit::logout() {
    loggedIn = false;
    signedIn = Person();
}

std::string LocalSocialKit::meJson() const {
    rapidjson::StringBuffer b;
    rapidjson::Writer<rapidjson::StringBuffer> w(b);
    writePerson(w, signedIn, true);
    return b.GetString();
}

std::string LocalSocialKit::friendsJson() const {
    rapidjson::StringBuffer b;
    rapidjson::Writer<rapidjson::StringBuffer> w(b);
    w.StartObject();
    w.Key("data");
    w.StartArray();
    for (const Person& p : current.friends) writePerson(w, p, false);
    w.EndArray();
    w.EndObject();
    return b.GetString();
}

void LocalSocialKit::api(const std::string& path, const std::string&, const std::map<std::string, std::string>& params,
                         const std::string& tag) {
    // A request without a valid session fails, as the real service refuses it.
    auto token = params.find("access_token");
    // A request without a token passes on the session alone, but a token that is given must match
    // the present account: after a log-in as "b", "sandbox:a" gets an empty reply.
    const bool authorised = loggedIn && (token == params.end() || token->second == getAccessToken());
    std::string reply;
    if (authorised && path == "me") reply = meJson();
    else if (authorised && path == "/me/invitable_friends") reply = friendsJson();
    later([tag, reply](SocialListener& l) { l.onAPI(tag, reply); });
}

void LocalSocialKit::share(const std::string&, const std::string&) {
    const bool ok = loggedIn;
    later([ok](SocialListener& l) { l.onShare(ok); });
}

void LocalSocialKit::invite(const std::vector<std::string>& ids, const std::string&, const std::string&) {
    lastInvited = ids;
    // The script comes last, so its file is read only when someone is logged in and ids were
    // given.
    const bool ok = loggedIn && !ids.empty() && script().invite == "ok";
    later([ok](SocialListener& l) { l.onInvite(ok, ok ? "sent" : "invitation failed"); });
}

namespace {
std::shared_ptr<SocialKit>& installedKit() {
    static std::shared_ptr<SocialKit> kit = std::make_shared<LocalSocialKit>();
    return kit;
}
}  // namespace

SocialKit& SocialKit::get() { return *installedKit(); }

void SocialKit::install(std::shared_ptr<SocialKit> kit) {
    // This drops the shared reference to the old kit, so a reference got from get() must not be
    // kept across the call.
    installedKit() = kit ? std::move(kit) : std::make_shared<LocalSocialKit>();
}
