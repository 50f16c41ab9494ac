#pragma once
#include <string>
#include <vector>

#include "core/Obj.h"
#include "ui/SmPopup.h"

class SmButton;
class SmLabel;
class SmSprite;

// The lucky wheel: eight prizes around a wheel and one spin button whose mode is a free spin
// (41), a spin for a watched video (39) or a spin paid with gems (40). The server draws the
// prize; the wheel turns for 7 s and stops with that slot under the pointer, then the prize is
// shown. The balances are the server's at once; only the notices wait for the wheel. While a
// spin is asked for or turning, the button is disabled and the wheel does not close. One
// instance, created on first use; main thread.
class WheelPopup : public SmPopup {
public:
    enum Mode { VIDEO = 39, PAID = 40, FREE = 41 };
    static constexpr int kSlots = 8;
    static constexpr float kSpinSeconds = 7;
    static constexpr int kVideoAction = 4;  // the video reward that pays a spin
    static constexpr float kVideoWait = 60;  // a video that never reports back frees the wheel after this

    static WheelPopup* getInstance();
    static void destroyInstance();

    // The wheel data of reply 38: slots, counters and the price of a paid spin.
    using SmPopup::show;
    void show(Obj* reply);
    // Turns the wheel to the slot of a spin reply.
    void start(Obj* reply);
    void updateButton();
    // The spin button's press.
    void spin();

    Mode getMode() const { return mode; }
    bool isBusy() const { return pending || spinning || waitingVideo; }
    bool isSpinning() const { return spinning; }
    // The slot of the last spin reply (-1 before the first).
    int getLastIndex() const { return lastIndex; }
    long long getSpinRemain() const { return spinRemain; }
    long long getAdsSpinCount() const { return adsSpinCount; }
    long long getBuyPrice() const { return buyPrice; }
    SmButton* getButton() const { return button; }
    SmLabel* getPriceLabel() const { return price; }
    engine::Node* getWheel() const { return wheel; }
    // The kind of slot i as drawn ("energy", "gold", "gem" or a chest name); "" when empty.
    std::string getSlotKind(int i) const;

    // Clockwise degrees that bring slot `index` under the pointer from `rotation`, after six
    // extra turns, off the slot's middle by (0.5 - r) x 40 degrees (r in [0, 1)).
    static float spinDegrees(int index, float r, float rotation);
    // The slot under the pointer at a clockwise rotation.
    static int slotAtTop(float rotation);

    bool contain(engine::Touch* touch) override;
    bool requestBack(bool outside) override;
    bool onEvent(SmEvent* event) override;
    bool onNetworkEvent(int ec, int code, Obj* reply) override;

private:
    WheelPopup() = default;
    void build();
    void send(Mode m);
    void finish(Obj* reply);

    std::vector<std::string> kinds;
    long long spinRemain = 0, adsSpinCount = 0, buyPrice = 0;
    Mode mode = FREE, sentMode = FREE;
    int lastIndex = -1;
    bool pending = false, spinning = false, waitingVideo = false;
    engine::Node* wheel = nullptr;
    SmButton* button = nullptr;
    SmLabel* price = nullptr;
    SmSprite* priceIcon = nullptr;
    static WheelPopup* instance_;
};
