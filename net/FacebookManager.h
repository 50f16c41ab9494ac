#pragma once
#include <string>
#include <vector>

#include "platform/engine/base/Ref.h"
#include "platform/social/SocialKit.h"

// Links the player's social account through the social kit: log-in with the profile fetch,
// the invitable friends, invitations and sharing. Every outcome becomes an event on the
// manager's queue (-10000000 profile, -10000001 friends, -10000002 invitation, -10000003
// share; flag 0 success, 1 failure). One action is pending at a time; the kit's answers for
// none are ignored, and an action ends with its last event. The access token travels in the
// profile event only; it is never logged or stored. Main thread only.
class FacebookManager : public engine::Ref, public SocialListener {
public:
    static FacebookManager* getInstance();
    static void destroyInstance();

    void init();
    void login();
    void callLogin();
    void getInfo();
    void friendListing();
    void share(const std::string& title, const std::string& link);
    void doShare();
    void inviteFriends(const std::vector<std::string>& ids, const std::string& title, const std::string& text);
    void logout();
    void cancel() { pendingAction = 0; }

    int getPendingAction() const { return pendingAction; }
    const std::string& getProfile() const { return profile; }

    // --- the kit's answers ---
    void onLogin(bool ok, const std::string& message) override;
    void onAPI(const std::string& tag, const std::string& json) override;
    void onInvite(bool ok, const std::string& message) override;

private:
    void cleanAction();
    void finish(int code, int flag, const std::string& text);

    int pendingAction = 0;
    std::string profile;  // the last profile's JSON, with its access token
    std::string profileToken;
    std::string shareTitle, shareLink;
};
