#pragma once
#include <functional>
#include <string>

#include "ui/SmPopup.h"

class SmButton;
class SmLabel;
class SmSprite;

// The difficulty choice before a battle: the level's title, the stars already earned there
// and three difficulty buttons, button i open once the level has at least i stars. Choosing one
// hides the popup and hands 1, 2 or 3 to the caller (the level screen, which checks energy).
// Main thread only.
class StarSelector : public SmPopup {
public:
    using Choose = std::function<void(int difficulty)>;

    // Shows the choice over the current screen; `stars` is what the level has (0..3),
    // `background` the level's "bgr" (its thumbnail is shown).
    static StarSelector* show(int levelIndex, int stars, const std::string& background, Choose onChoose);

    // "maps/x.png" -> "maps/x_thumb.jpg"; a name without an extension gets the suffix.
    static std::string thumbnailOf(const std::string& background);

    bool isChoiceEnabled(int button) const;
    // What a click on button i does (ignored while it is disabled).
    void choose(int button);
    int getLevelIndex() const { return levelIndex; }
    int getStars() const { return stars; }
    const std::string& getThumbnail() const { return thumbnail; }
    // The level's picture drawn from the thumbnail (empty when the level has none).
    SmSprite* getPicture() const { return picture; }
    SmButton* getButton(int i) const { return (i >= 0 && i < 3) ? buttons[i] : nullptr; }
    const std::string& getTitle() const { return title; }

private:
    void build();

    int levelIndex = 0;
    int stars = 0;
    std::string title, thumbnail;
    Choose onChoose;
    SmButton* buttons[3] = {nullptr, nullptr, nullptr};
    SmSprite* picture = nullptr;
};
