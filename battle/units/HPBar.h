#pragma once
#include <string>

#include "ui/SmButton.h"

class SmProgress;

// A unit's health bar; the unit's hit points live in it. A child of the unit (or the battle HUD
// for the Town Center). Main thread.
class HPBar : public SmButton {
public:
    static constexpr int kBackgroundImage = 169;

    static HPBar* create(const std::string& image);
    HPBar();
    // The bar is made from `image` over the resource image 169, anchored in the middle.
    void init(const std::string& image);

    virtual void onUpdate();
    virtual void setValue(int v);
    // Adds d, keeping the value within [0, maxValue].
    virtual void change(float d);

    void setMaxValue(int v) { maxValue = v; }
    float getValue() const { return value; }
    int getMaxValue() const { return maxValue; }
    // Whole percent of health left; 0 for a bar without maximum.
    int getPercent() const;
    // value / maxValue in [0, 1]; 0 for a bar without maximum.
    float getRatio() const;

    SmProgress* bar = nullptr;  // child
    bool autoHide = true;
    float value = 0;
    int maxValue = 0;
};
