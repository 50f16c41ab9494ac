// The social account link: the kit's results turned into queued events.
#include "net/FacebookManager.h"

#include "core/EventCodes.h"
#include "core/Obj.h"
#include "core/SuperManager.h"

namespace {
// Holds the reference that destroyInstance releases; the next getInstance then makes a new object,
// which needs its own init().
FacebookManager* g_instance = nullptr;
const std::vector<std::string> kPermissions = {"public_profile", "email", "user_friends"};
constexpr const char* kMeFields = "name,picture,first_name,last_name,email";
}  // namespace

FacebookManager* FacebookManager::getInstance() {
    if (!g_instance) g_instance = new FacebookManager();
    return g_instance;
}

void FacebookManager::destroyInstance() {
    if (!g_instance) return;
    // The kit must drop its listener pointer before the release that may delete the object.
    SocialKit::get().setListener(nullptr);
    g_instance->release();
    g_instance = nullptr;
}

void FacebookManager::init() {
    SocialKit::get().init();
    SocialKit::get().setListener(this);
}

// The action is cleared before the event is pushed, so a late answer from the kit finds nothing
// pending and is dropped.
void FacebookManager::finish(int code, int flag, const std::string& text) {
    pendingAction = 0;
    SuperManager::getInstance()->pushEvent(code, flag, text);
}

// Without a usable profile the path is getInfo, then onAPI with the tag "me". When the kit has no
// session, callLogin comes first and onLogin resumes through cleanAction.
void FacebookManager::login() {
    pendingAction = EventCode::kFacebookLogin;
    SocialKit& kit = SocialKit::get();
    // A profile fetched for the session the kit still holds is the answer: one link request
    // per log-in. Another session (a changed account) or none fetches again.
    if (!profile.empty() && kit.isLoggedIn() && kit.getAccessToken() == profileToken) {
        finish(EventCode::kFacebookLogin, 0, profile);
        return;
    }
    if (kit.isLoggedIn()) getInfo();
    else callLogin();
}

void FacebookManager::callLogin() { SocialKit::get().login(kPermissions); }

void FacebookManager::getInfo() { SocialKit::get().api("me", "GET", {{"fields", kMeFields}}, "me"); }

void FacebookManager::friendListing() {
    // Set before either branch, because cleanAction and onLogin choose what to do from it.
    pendingAction = EventCode::kFacebookFriends;
    if (SocialKit::get().isLoggedIn()) cleanAction();
    else callLogin();
}

// The title and link are kept in fields because the share may have to wait for a log-in to finish.
void FacebookManager::share(const std::string& title, const std::string& link) {
    shareTitle = title;
    shareLink = link;
    pendingAction = EventCode::kFacebookShare;
    if (SocialKit::get().isLoggedIn()) cleanAction();
    else callLogin();
}

// The event follows the request at once, so flag 0 means the share was handed to the kit, not that
// it was completed.
void FacebookManager::doShare() {
    SocialKit::get().share(shareTitle, shareLink);
    finish(EventCode::kFacebookShare, 0, "");
}

// Leaves pendingAction alone, so an invitation can run beside another action; its result comes
// through onInvite.
void FacebookManager::inviteFriends(const std::vector<std::string>& ids, const std::string& title, const std::string& text) {
    SocialKit::get().invite(ids, title, text);
}

// Dropping the profile and its token makes the next log-in fetch again, and clearing the action
// silences answers still on their way.
void FacebookManager::logout() {
    pendingAction = 0;
    SocialKit::get().logout();
    profile.clear();
    profileToken.clear();
}

// Carries out the pending action once a session exists. It is called directly when already logged
// in, or from onLogin after a log-in.
void FacebookManager::cleanAction() {
    switch (pendingAction) {
        case EventCode::kFacebookFriends:
            SocialKit::get().api("/me/invitable_friends", "GET",
                                 {{"limit", "1024"}, {"access_token", SocialKit::get().getAccessToken()}}, "friend");
            break;
        case EventCode::kFacebookLogin: getInfo(); break;
        case EventCode::kFacebookShare: doShare(); break;
        default: break;
    }
}

// A failed log-in ends whichever action asked for it, so a share can end with kFacebookShare and
// flag 1.
void FacebookManager::onLogin(bool ok, const std::string&) {
    if (pendingAction == 0) return;
    if (ok) cleanAction();
    else finish(pendingAction, 1, "");
}

// A filled reply counts only if its tag fits the pending action: a "friend" reply during a log-in
// is dropped and the log-in stays pending.
void FacebookManager::onAPI(const std::string& tag, const std::string& json) {
    if (pendingAction == 0) return;
    if (json.empty()) {
        finish(pendingAction, 1, "");
        return;
    }
    if (tag == "me" && pendingAction == EventCode::kFacebookLogin) {
        Obj reply;
        // An error reply, or one without the account's id, is no log-in.
        if (!reply.loadFrom(json.data(), int(json.size())) || !reply.is(Obj::Map) || reply.getString("id", "").empty()) {
            finish(EventCode::kFacebookLogin, 1, "");
            return;
        }
        // Stored beside the profile so that login() can tell whether the profile belongs to the
        // kit's current session.
        profileToken = SocialKit::get().getAccessToken();
        reply.add("accessToken", profileToken);
        profile = reply.toString();
        finish(EventCode::kFacebookLogin, 0, profile);
    } else if (tag == "friend" && pendingAction == EventCode::kFacebookFriends) {
        // The friend list is passed on as received, without being parsed here.
        finish(EventCode::kFacebookFriends, 0, json);
    }
}

void FacebookManager::onInvite(bool ok, const std::string& message) {
    SuperManager::getInstance()->pushEvent(EventCode::kFacebookInvite, ok ? 0 : 1, message);
}
