#pragma once
#include "ui/SmButton.h"

class Obj;
class SmLabel;
class SmSprite;

// One level flag on the world map: its picture says won, current or locked, its label the
// level number ("?" while locked), its stars sprite the stars won. Holds the level record.
// Main thread.
class GameLevel : public SmButton {
public:
    enum Type { NONE = -1, WON = 0, CURRENT = 1, LOCKED = 2 };
    // Picture indices of the flag sprite's tag.
    enum Picture { PICTURE_WON = 0, PICTURE_CURRENT = 1, PICTURE_LOCKED = 2, PICTURE_PERFECT = 3 };

    static GameLevel* create(int index, int total);
    ~GameLevel() override;

    void setIndex(int index);
    void setStar(int type, int stars);
    Obj* getData() const { return data; }
    void setData(Obj* record);
    int getLevelType() const { return levelType; }
    int getIndex() const;
    int getPicture() const;
    SmLabel* getNumber() const { return number; }
    SmSprite* getStars() const { return starsSprite; }

    Obj* data = nullptr;  // retained
    int levelType = NONE;
    SmSprite* flag = nullptr;
    SmLabel* number = nullptr;
    SmSprite* starsSprite = nullptr;

protected:
    void init(int index, int total);
};
