// The lucky wheel.
#include "screens/WheelPopup.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "battle/units/Manager.h"
#include "battle/units/SkeletonLoader.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/EventCodes.h"
#include "core/SmAudioManager.h"
#include "core/SmEvent.h"
#include "core/SuperManager.h"
#include "net/GameManager.h"
#include "net/SIOManager.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/actions/Easing.h"
#include "platform/engine/input/Touch.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "screens/ChestPopup.h"
#include "screens/ConfirmPopup2.h"
#include "screens/GameScreen.h"
#include "screens/LoadingLayer.h"
#include "screens/RewardFlyIn.h"
#include "screens/ShopGuards.h"
#include "screens/ShopPopup.h"
#include "ui/EntryWidgets.h"
#include "ui/SmButton.h"
#include "ui/SmLabel.h"
#include "ui/SmScreen.h"
#include "ui/SmSprite.h"

using engine::Vec2;

namespace {
// Draws the prizes, picks the kind of spin on offer and carries a spin from the press to the prize
// notice. spin either sends a request at once, waits for a video or asks for confirmation; send
// marks the request as pending, onNetworkEvent books the reply, start turns the wheel and finish
// shows the prize. The flags pending, waitingVideo and spinning cover those stages in turn and
// together make isBusy. updateButton has to follow a change to a flag or counter, since it derives
// both the mode and the button's state from them.
constexpr int kGemIcon = 495, kCloseImage = 219;
constexpr float kRadius = 330, kSlotRadius = 215;
constexpr int kVideoTimeoutTag = 0x3e1;
constexpr float kPi = 3.14159265358979f;
const Vec2 kCentre(0.5f, 0.5f);
float s(float v) { return entry::scalef(v); }

const char* modeImage(WheelPopup::Mode m) {
    return m == WheelPopup::FREE ? "wheel_free.png" : m == WheelPopup::VIDEO ? "wheel_video.png" : "wheel_paid.png";
}

// The two tables are matched by position, so a new kind needs its image at the same index.
std::string slotImage(const std::string& kind) {
    static const char* const kKinds[] = {"energy", "gold", "gem", "Wooden Chest", "Metallic Chest", "Magical Chest"};
    static const char* const kImages[] = {"wheel_energy.png", "wheel_gold.png", "wheel_gem.png",
                                          "wheel_chest1.png", "wheel_chest2.png", "wheel_chest3.png"};
    for (int i = 0; i < 6; ++i)
        if (kind == kKinds[i]) return kImages[i];
    return kImages[5];  // any other kind uses the last icon
}

// The cosmetic jitter of where the pointer stops inside the slot; not a gameplay random.
float jitter() {
    // Seeded once and kept between spins; the range matches the r that spinDegrees expects.
    static std::mt19937 gen{std::random_device{}()};
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(gen);
}
}  // namespace

WheelPopup* WheelPopup::instance_ = nullptr;

WheelPopup* WheelPopup::getInstance() {
    if (!instance_) {
        instance_ = new WheelPopup();
        instance_->build();
    }
    return instance_;
}

void WheelPopup::destroyInstance() {
    if (!instance_) return;
    WheelPopup* p = instance_;
    // Cleared before the popup is removed, so code run by the removal cannot reach the dying popup
    // through instance_. The local pointer then drops the reference from new.
    instance_ = nullptr;
    if (SmScreen* screen = SmScreen::current()) screen->removePopup(p);
    p->release();
}

void WheelPopup::build() {
    const float r = s(kRadius);
    // The origin is the hub, so the bounds run from -r to r and positions below are offsets from
    // the middle.
    setBound(engine::Rect(-r, -r, 2 * r, 2 * r));
    setContentSize(engine::Size(2 * r, 2 * r));
    // Only this node turns. The face and prizes are its children, while the pointer and button
    // belong to the popup and stay still.
    wheel = engine::Node::create();
    addChild(wheel);
    SmSprite* face = entry::addSprite(wheel, "wheel_face.png", Vec2(0, 0), kCentre);
    face->setFit(SmSprite::INSIDE, engine::Size(2 * r - s(10), 2 * r - s(10)));
    SmSprite* pointer = entry::addSprite(this, "wheel_pointer.png", Vec2(0, r - s(40)), kCentre);
    pointer->setFit(SmSprite::INSIDE, engine::Size(s(60), s(70)));
    button = entry::withCaption(entry::addButton(this, modeImage(FREE), Vec2(0, 0), kCentre), "FREE", s(40));
    button->setOnClick([this] { spin(); });
    price = entry::addLabelSTF(this, "", "", s(34), Vec2(s(14), -s(120)), 0xFFFFFF, kCentre);
    priceIcon = entry::addSprite(this, SuperManager::getInstance()->getImage(kGemIcon), Vec2(-s(40), -s(120)), kCentre);
    priceIcon->setFit(SmSprite::INSIDE, engine::Size(s(40), s(40)));
    SmButton* close = addCloseButton(SuperManager::getInstance()->getImage(kCloseImage), Vec2(r * 0.68f, r * 0.68f));
    // Closing asks requestBack first, so a busy wheel stays open and shows its hint.
    close->setOnClick([this] {
        if (requestBack(false)) hide();
    });
}

void WheelPopup::show(Obj* reply) {
    // Stands in for a null or non-map reply, which then gives empty slots, zero counters and a
    // zero price.
    Obj empty;
    if (!reply || !reply->is(Obj::Map)) reply = &empty;
    // Slots are redrawn; the wheel keeps its rotation so the next spin starts where it stopped.
    for (auto* c : std::vector<engine::Node*>(wheel->getChildren().begin(), wheel->getChildren().end()))
        if (c->getTag() == 1) c->removeFromParent();
    kinds.assign(kSlots, "");
    Obj* list = reply->at("list");
    for (int i = 0; i < kSlots; ++i) {
        Obj* slot = list && list->is(Obj::Array) ? list->at(i) : nullptr;
        if (!slot || !slot->is(Obj::Map)) continue;  // a short list leaves its slots empty
        const std::string type = slot->getString("type", "");
        // Chests are kept by name because slotImage tells them apart that way.
        kinds[i] = type == "chest" ? slot->getString("name", "") : type;
        // Slot 0 sits at 90 degrees, the top, and later slots follow counterclockwise: slot 2 is
        // at 180 degrees, on the left. Turning the wheel clockwise by index x 45 therefore brings
        // a slot to the top.
        const float a = (float(i) * 45 + 90) * kPi / 180;
        auto* holder = engine::Node::create();
        // Marks the holder for the clearing loop above, which leaves the untagged face in place.
        // That loop walks a copy of the children because each removal changes the real list.
        holder->setTag(1);
        holder->setPosition(Vec2(std::cos(a), std::sin(a)) * s(kSlotRadius));
        holder->setRotation(-float(i) * 45);  // each prize faces out from the hub
        wheel->addChild(holder);
        SmSprite* icon = entry::addSprite(holder, slotImage(kinds[i]), Vec2(0, s(12)), kCentre);
        icon->setFit(SmSprite::INSIDE, engine::Size(s(80), s(70)));
        const long long value = std::clamp(slot->getInt64("value", 0), 0LL, 999999999LL);
        entry::addLabelSTF(holder, entry::formatMoney2(value, false), "", s(30), Vec2(0, -s(42)), 0xFFFFFF, kCentre);
    }
    spinRemain = std::max(0LL, reply->getInt64("spinRemain", 0));
    adsSpinCount = std::max(0LL, reply->getInt64("adsSpinCount", 0));
    buyPrice = std::max(0LL, reply->getInt64("buyPrice", 0));
    price->setString(entry::formatMoney2(buyPrice, false));
    // send shows the loading layer and the reply hides it, so while it is up a request may still
    // be out and the flag stays. This comes before updateButton, which reads it.
    if (!LoadingLayer::getInstance()->isShowing()) pending = false;
    updateButton();
    SmPopup::show();
}

std::string WheelPopup::getSlotKind(int i) const { return i >= 0 && i < int(kinds.size()) ? kinds[i] : ""; }

void WheelPopup::updateButton() {
    // Free spins go first, then video spins, then paid ones: 0 free and 2 video spins give VIDEO.
    mode = spinRemain > 0 ? FREE : adsSpinCount >= 1 ? VIDEO : PAID;
    button->setImage(modeImage(mode), SmButton::NORMAL);
    button->setImage(modeImage(mode), SmButton::PRESSED);
    button->setImage(modeImage(mode), SmButton::DISABLED);
    button->setTag(mode);
    button->setText(mode == FREE ? "FREE" : mode == VIDEO ? "VIDEO" : "SPIN");
    button->setState(!isBusy());
    price->setVisible(mode == PAID);
    priceIcon->setVisible(mode == PAID);
}

void WheelPopup::spin() {
    if (isBusy()) return;
    switch (mode) {
        case FREE: send(FREE); break;
        case VIDEO: {
            waitingVideo = true;
            updateButton();
            // Drops an earlier timer so that it cannot end this wait too soon.
            stopActionByTag(kVideoTimeoutTag);
            auto* timeout = engine::Sequence::create({engine::DelayTime::create(kVideoWait), engine::CallFunc::create([this] {
                                                          if (!waitingVideo) return;
                                                          waitingVideo = false;
                                                          updateButton();
                                                      })});
            timeout->setTag(kVideoTimeoutTag);
            runAction(timeout);
            // Asked for only after the flag and timer are set, because onEvent ignores a video
            // result that arrives while waitingVideo is false.
            GameScreen::requestVideoReward(kVideoAction, "");
            break;
        }
        case PAID: {
            if (requireBuyGem(buyPrice)) return;
            const std::string question = entry::formatString(
                "Are you sure to play with <font color='#77dbff'>%s</font><img src='world_gem.png'/>?",
                entry::formatMoney(buyPrice, 9).c_str());
            ConfirmPopup2* ask = ConfirmPopup2::create();
            ask->setLeftText("CANCEL");
            ask->setRightText("OK");
            ask->showConfirm(question, [this] {
                // Checked again on OK, since the wheel's data or state may have changed while the
                // question was open.
                if (!isBusy() && mode == PAID) send(PAID);
            });
            break;
        }
    }
}

void WheelPopup::send(Mode m) {
    pending = true;
    sentMode = m;
    updateButton();
    LoadingLayer::getInstance()->show(0, false, false);
    // The mode's number is also the request code, and onNetworkEvent recognises the reply by the
    // same number.
    ShopPopup::send(m, nullptr);
}

bool WheelPopup::onEvent(SmEvent* event) {
    if (event->getCode() != EventCode::kVideoFinished || !waitingVideo) return false;
    GameManager* gm = GameManager::getInstance();
    // Another action's video is left alone, with its stored keys untouched for whoever handles it.
    if (gm->getInt("adsAction", -1) != kVideoAction) return false;
    gm->remove("adsAction");
    gm->remove("adsData");
    waitingVideo = false;
    stopActionByTag(kVideoTimeoutTag);
    Obj result;
    const std::string& text = event->getText();
    // Unreadable text becomes an empty object, whose missing "ec" reads as -1 and takes the
    // failure path below.
    if (!result.loadFrom(text.data(), int(text.size())) || !result.is(Obj::Map)) result = Obj();
    if (result.getInt("ec", -1) == 0 && result.getInt("done", 0) == 1) {
        send(VIDEO);
        return true;
    }
    if (result.getInt("ec", -1) != 0) {
        GameScreen::showHintOnCurrent("No video available at the moment, please try again later!");
        // Moves the button on to a paid spin until show brings a new counter. A video that was
        // merely closed early keeps its count and can be tried again.
        adsSpinCount = 0;
    }
    // A video closed before its end pays nothing; the button is free again either way.
    updateButton();
    return true;
}

bool WheelPopup::onNetworkEvent(int ec, int code, Obj* reply) {
    if (code != VIDEO && code != PAID && code != FREE) return false;
    pending = false;
    LoadingLayer::getInstance()->hide(false);
    if (ec != 0) {
        if (Obj* msg = reply ? reply->at("msg") : nullptr)
            GameScreen::showHintOnCurrent(SuperManager::getInstance()->getServerString(msg));
        else
            GameScreen::showHintOnCurrent("The wheel could not spin, please try again later");
        // With -1 the counters stay, so the same spin can be asked for again. Another error
        // empties the counter of that mode, and updateButton moves on to the next one.
        if (ec != -1) {
            if (code == VIDEO) adsSpinCount = 0;
            if (code == FREE) spinRemain = 0;
        }
        updateButton();
        return true;
    }
    Manager* economy = Manager::getInstance();
    economy->setHeroBought(reply->at("hero"), reply->at("heroCard"));
    // The server's counters when it sends them, else one spin of the mode fewer.
    if (code == FREE) spinRemain = std::max(0LL, reply->getInt64("spinRemain", spinRemain - 1));
    if (code == VIDEO) adsSpinCount = std::max(0LL, reply->getInt64("adsSpinCount", adsSpinCount - 1));
    // The prize is the player's from now on, whatever happens to the wheel; only the notices wait.
    economy->setGem(reply->getInt64("gem", -1));
    economy->setGold(reply->getInt64("gold", -1));
    if (reply->getString("type", "") == "energy") {
        // Energy arrives as an amount to add, unlike the gem and gold totals above. Both the
        // amount and the sum stop at 1000000: 999990 plus 20 gives 1000000.
        const long long add = std::clamp(reply->getInt64("addEnergy", 0), 0LL, 1000000LL);
        economy->setEnergy(int(std::min<long long>(economy->getEnergy() + add, 1000000)));
    }
    start(reply);
    return true;
}

float WheelPopup::spinDegrees(int index, float r, float rotation) {
    // Taking off the current angle makes the stop independent of earlier spins. From rotation 2250
    // (90 past full turns), index 3 with r 0.5 gives 135 + 2160 - 90 = 2205, ending at 4455, which
    // is 135 past full turns. The offset stays within 20 degrees, less than the 22.5 to a slot's
    // edge.
    return float(index) * 45 + 2160 + (0.5f - r) * 40 - std::fmod(rotation, 360.0f);
}

int WheelPopup::slotAtTop(float rotation) {
    // 4455 / 45 is 99, and 99 % 8 is slot 3. The remainder keeps a negative sign, so -45 gives -1,
    // which becomes 7 below.
    const int n = int(std::lround(rotation / 45)) % kSlots;
    return n < 0 ? n + kSlots : n;
}

void WheelPopup::start(Obj* reply) {
    if (!reply || !reply->is(Obj::Map)) return;
    Obj* copy = new Obj(reply);  // the prize shows after the reply's handlers are done with it
    engine::RefPtr<Obj> held(copy);
    // held has its own reference, so dropping the one from new leaves the copy owned by held and
    // by the callback that captures it.
    copy->release();
    // An index outside the wheel is read modulo its slots rather than trusted.
    long long index = reply->getInt64("index", 0) % kSlots;
    // An index of 10 has already become 2; -3 stays -3 after the remainder and becomes 5 here.
    if (index < 0) index += kSlots;
    lastIndex = int(index);
    spinning = true;
    updateButton();
    SmAudioManager::getInstance()->playSound("spin");
    const float degrees = spinDegrees(int(index), jitter(), wheel->getRotation());
    wheel->stopAllActions();
    wheel->runAction(engine::Sequence::create({engine::EaseSineInOut::create(engine::RotateBy::create(kSpinSeconds, degrees)),
                                               engine::CallFunc::create([this, held] { finish(held.get()); })}));
}

void WheelPopup::finish(Obj* reply) {
    spinning = false;
    updateButton();
    const std::string type = reply->getString("type", "");
    // Energy was added when the reply came and has no notice. Gem and gold only announce their
    // amounts here, and other types open as a chest.
    if (type == "energy") return;
    if (type == "gem") notifyAddGem(reply->getInt64("addGem", 0), 0);
    else if (type == "gold") notifyAddGold(reply->getInt64("addGold", 0), 0);
    else ChestPopup::create()->openChest(reply);
}

bool WheelPopup::contain(engine::Touch* touch) {
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    // Compares squared distances from the hub, so touches in the corners of the square bounds fall
    // outside the wheel.
    return p.x * p.x + p.y * p.y < s(kRadius) * s(kRadius);
}

bool WheelPopup::requestBack(bool) {
    if (!isBusy()) return true;
    GameScreen::showHintOnCurrent("Spin is running");
    return false;
}
