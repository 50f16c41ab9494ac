#pragma once
#include <vector>

#include "core/Obj.h"
#include "platform/engine/base/Ref.h"
#include "ui/SmPopup.h"

class SmButton;
class SmLabel;
class SmSprite;

// The two one-time offers of the world map's SPECIAL button, bought with real money through
// the host's store. An offer already bought shows its mark and a disabled button. After the
// purchase reply the popup closes and asks for the offers again. One instance, created on
// first use; main thread.
class NewPack : public SmPopup {
public:
    static constexpr int kOffers = 2;
    static NewPack* getInstance();
    static void destroyInstance();

    using SmPopup::show;
    void show(Obj* list);
    SmButton* getBuyButton(int i) const { return i >= 0 && i < kOffers ? offers[i].buy : nullptr; }
    bool isBought(int i) const { return i >= 0 && i < kOffers && offers[i].bought; }
    std::string getPriceText(int i) const;
    // What the offer holds, e.g. "200 gems + 2.000 gold".
    std::string getContentsText(int i) const;
    static std::string contentsOf(Obj* pack);

    bool onNetworkEvent(int ec, int code, Obj* reply) override;

private:
    NewPack() = default;
    void build();
    struct Offer {
        engine::RefPtr<Obj> pack;
        bool bought = false;
        engine::Node* panel = nullptr;
        SmLabel* name = nullptr;
        SmLabel* contents = nullptr;
        SmLabel* oldPrice = nullptr;
        SmLabel* price = nullptr;
        SmSprite* mark = nullptr;
        SmButton* buy = nullptr;
    };
    Offer offers[kOffers];
    static NewPack* instance_;
};
