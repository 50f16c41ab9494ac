#pragma once
#include "core/Obj.h"
#include "platform/engine/base/Ref.h"
#include "ui/SmPopup.h"

class PvPPlayer;
class SmButton;
namespace skeleton {
class SkeletonAnimation;
}

// The arena's matchmaking screen: the player's card and the opponent's, empty while the server
// searches. Push 43 names the opponent and the match; three seconds later the arena battle
// starts. It cannot be left by a tap or Back: while it searches, "CANCEL" (or, after a minute
// and a half without an opponent, the time-out) leaves the queue as going to the background
// does, by closing the socket, and the arena opens again with fresh balances. One instance,
// created on first use; main thread.
class PvPStart : public SmPopup {
public:
    static constexpr int kFoundPush = 43;
    static constexpr float kStartDelay = 3, kSearchTimeout = 90, kReopenDelay = 1;
    enum Phase { IDLE, SEARCHING, FOUND };

    static PvPStart* getInstance();
    static PvPStart* getInstanceIfAny() { return instance_; }
    static void destroyInstance();

    using SmPopup::show;
    // Reply 45 (the player's "name", "uid", "avatar", "elo"): the search begins.
    void show(Obj* reply);
    bool onNetworkEvent(int ec, int code, Obj* reply) override;
    // Push 43, from this popup or from the level screen when the popup was not showing. Taken
    // only while searching, and only for a match that names the player.
    bool onFound(int ec, Obj* reply);
    // Leaves the queue (CANCEL, the time-out).
    void cancel();
    // The match ended or was left: closes without starting anything.
    void close();
    void update(float dt) override;

    Phase getPhase() const { return phase; }
    bool inMatchmaking() const { return phase != IDLE; }
    PvPPlayer* getPlayerCard() const { return left; }
    PvPPlayer* getOpponentCard() const { return right; }
    SmButton* getCancelButton() const { return cancelButton; }

private:
    PvPStart() = default;
    void build();

    Phase phase = IDLE;
    float elapsed = 0;
    engine::RefPtr<Obj> me;  // reply 45
    PvPPlayer* left = nullptr;
    PvPPlayer* right = nullptr;
    SmButton* cancelButton = nullptr;
    skeleton::SkeletonAnimation* effect = nullptr;
    static PvPStart* instance_;
};
