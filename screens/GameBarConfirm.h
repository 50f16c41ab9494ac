#pragma once
#include <functional>
#include <string>

#include "screens/GameBar.h"
#include "ui/SmTouchGroup.h"

class Info;
class SmButton;
class SmLabel;
class SmScale9Sprite;

// What an armed bar item asks of the player, over the battle HUD (depth 128). A skill that needs
// no target gets a bubble beside its item with its hint and confirm / cancel buttons; while the
// bubble shows, a touch anywhere outside it closes it and disarms the item. A hero or a targeted
// skill gets a pulsing banner instead (the next ground tap is the target) that takes no touches.
// Owned by the level screen, which casts and disarms through the two callbacks. Main thread.
class GameBarConfirm : public SmTouchGroup {
public:
    static constexpr int kDepth = 128;
    static constexpr const char* kHeroText = "Tap on any point on road to deploy hero";
    static constexpr const char* kCancelText = "or tap again to cancel";

    // Covers `screen` (the HUD's size).
    static GameBarConfirm* create(const engine::Size& screen);

    void show(const GameBar::Item& item);
    void hide();
    bool isBubbleShowing() const;
    bool isBannerShowing() const;
    // The armed definition while either shows.
    Info* getInfo() const { return info; }
    // The bubble's or the banner's main text.
    std::string getText() const;
    SmButton* getConfirmButton() const { return confirmButton; }
    SmButton* getCancelButton() const { return cancelButton; }
    engine::Node* getBubble() const { return bubble; }

    // The bubble's buttons.
    void confirm();
    void cancel();

    // Confirm: cast this skill (no target); the owner disarms afterwards.
    std::function<void(Info* skill)> onCast;
    // Cancel, or a touch outside the bubble: disarm.
    std::function<void()> onDisarm;

    bool onTouchBegan(engine::Touch* touch) override;

private:
    void build(const engine::Size& screen);
    void showBubble(const GameBar::Item& item, const std::string& hint);
    void showBanner(const std::string& text);

    Info* info = nullptr;
    SmTouchGroup* bubble = nullptr;
    SmScale9Sprite* bubbleBack = nullptr;
    SmLabel* bubbleText = nullptr;
    SmButton* confirmButton = nullptr;
    SmButton* cancelButton = nullptr;
    engine::Node* banner = nullptr;
    SmLabel* bannerText = nullptr;
    SmLabel* bannerAgain = nullptr;
    SmScale9Sprite* bannerBack = nullptr;  // keeps the texts readable over the map
};
