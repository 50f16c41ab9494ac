#pragma once
#include <string>
#include <vector>

#include "ui/SmGridAdapter.h"
#include "ui/SmPopup.h"

class Info;
class SmButton;
class SmGridView;
class SmLabel;
namespace skeleton {
class SkeletonAnimation;
}

// The encyclopedia: heroes, monsters and buildings in three tabs, a grid of entries and the
// selected one's preview, description and main statistics. Monsters the player has not met
// on the levels reached so far come last and without their name. Singleton; main thread.
class EncyPopup : public SmPopup, public SmGridAdapter {
public:
    enum Tab { HEROES = 0, MONSTERS = 1, BUILDINGS = 2 };
    static constexpr const char* kUnknownName = "???";
    // The statistics each entry shows, in their order.
    static constexpr const char* kStats[4] = {"hp", "damageMax", "armor", "resist"};

    static EncyPopup* getInstance();
    static void destroyInstance();
    // Opens on the heroes (the lists are built again: levels may have been won since).
    void show() override;

    void showTab(int index);
    void showObject(Info* info);
    // The level an entry is shown at: a building at its research level, a hero at its own level,
    // anything else at the definition's.
    static int levelOf(Info* info);
    // "%d" of the level-aware value of a statistic.
    static std::string format(const std::string& column, Info* info, int level);
    // What the list shows for an entry.
    std::string nameOf(Info* info) const;

    const std::vector<Info*>& getList(int tab) const { return lists[tab]; }
    const std::vector<Info*>& getMet() const { return met; }
    int getTab() const { return tab; }
    Info* getSelected() const { return selected; }
    SmLabel* getNameLabel() const { return nameLabel; }
    SmLabel* getDescLabel() const { return descLabel; }
    SmLabel* getStatLabel(int i) const { return statLabels[i]; }
    skeleton::SkeletonAnimation* getPreview() const { return preview; }
    SmGridView* getGrid() const { return grid; }

    engine::Node* getItem(int index, engine::Node* reuse) override;
    int getItemCount() override;
    float getItemSize() override;
    float getGroupSize() override;

private:
    void build();
    void buildLists();
    std::vector<Info*> lists[3];
    std::vector<Info*> met;
    int tab = HEROES;
    Info* selected = nullptr;
    SmGridView* grid = nullptr;
    SmButton* tabs[3] = {nullptr, nullptr, nullptr};
    SmLabel* nameLabel = nullptr;
    SmLabel* descLabel = nullptr;
    SmLabel* statLabels[4] = {nullptr, nullptr, nullptr, nullptr};
    engine::Node* previewHolder = nullptr;
    skeleton::SkeletonAnimation* preview = nullptr;
    bool built = false;
};
