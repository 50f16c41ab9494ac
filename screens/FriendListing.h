#pragma once
#include <functional>
#include <vector>

#include "core/Obj.h"
#include "platform/engine/base/Ref.h"
#include "ui/SmGridAdapter.h"
#include "ui/SmPopup.h"

class SmButton;
class SmGridView;
class SmLabel;

// The friends popup: the player's friends who play (from the server) and, on a second tab,
// up to 24 of the social friends who can be invited, drawn at random from those not invited
// yet this run, with an invitation per friend and one for all. The server rewards
// invitations and counts them towards a goal. Singleton; main thread only.
class FriendListing : public SmPopup, public SmGridAdapter {
public:
    enum Tab { FRIENDS = 0, INVITE = 1 };
    static constexpr int kOffered = 24;
    static constexpr int kInviteReward = 19;

    static FriendListing* getInstance();
    static void destroyInstance();
    // The random draw: a number in [0, n). Tests set their own; null puts the default back.
    static void setRandom(std::function<int(int n)> draw);

    void setData(Obj* list, int tab);
    void showTab(int tab);
    void setInvited(int current, int goal);
    void reloadFriendList();
    // The invitations tab: the social friends are fetched on the first visit.
    void openInvitations();
    void invite(Obj* entry);
    void inviteAll();

    bool onEvent(SmEvent* event) override;
    bool onNetworkEvent(int ec, int code, Obj* reply) override;

    int getTab() const { return tab; }
    const std::vector<engine::RefPtr<Obj>>& getShown() const { return shown; }
    const std::vector<engine::RefPtr<Obj>>& getFriends() const { return friends; }
    const std::vector<engine::RefPtr<Obj>>& getInvitable() const { return invitable; }
    SmLabel* getEmptyLabel() const { return emptyLabel; }
    SmLabel* getInvitedLabel() const { return invitedLabel; }
    SmGridView* getGrid() const { return grid; }

    engine::Node* getItem(int index, engine::Node* reuse) override;
    int getItemCount() override;
    float getItemSize() override;
    float getGroupSize() override;

private:
    FriendListing();
    void build();
    static std::vector<engine::RefPtr<Obj>> entries(Obj* list);
    const std::vector<engine::RefPtr<Obj>>& list() const { return tab == INVITE ? shown : friends; }

    int tab = FRIENDS;
    std::vector<engine::RefPtr<Obj>> friends, invitable, shown, inviting;
    SmGridView* grid = nullptr;
    SmLabel* emptyLabel = nullptr;
    SmLabel* invitedLabel = nullptr;
    SmButton* buttons[3] = {nullptr, nullptr, nullptr};
};
