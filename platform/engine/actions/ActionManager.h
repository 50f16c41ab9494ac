#pragma once
#include <unordered_map>
#include <vector>

#include "platform/engine/base/Ref.h"

namespace engine {

class Action;
class Node;

// Runs actions on their targets, one step per update. Several managers may exist (a battle
// drives its own at its own speed); the Director's default one is updated every frame before
// other scheduled callbacks. A target is retained while it has actions, so an action may
// remove its own node from the tree safely.
class ActionManager : public Ref {
public:
    ActionManager() = default;
    ~ActionManager() override;

    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;
    size_t getTargetCount() const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;
    // Hands the target's actions, with their progress, to `to`.
    void moveTarget(Node* target, ActionManager* to);

    void update(float dt);

private:
    struct Element {
        Node* target;
        std::vector<Action*> actions;
        bool paused;
        bool removed;
    };
    Element* find(const Node* target) const;
    Element* findOrCreate(Node* target, bool paused);
    void detach(Element* e, size_t index);  // stops, releases
    void dropIfEmpty(Element* e);
    void compact();

    std::vector<Element*> elements_;  // order of first action, for a deterministic order
    std::unordered_map<const Node*, Element*> index_;
    // Kept for the next target: a node that comes and goes (a landed shot handed to the map to
    // fade) takes no element, list or index entry from the heap once the manager is warm.
    std::vector<Element*> spareElements_;
    std::vector<std::unordered_map<const Node*, Element*>::node_type> spareIndex_;
    static constexpr size_t kMaxSpare = 1024;  // a cleared large scene leaves no more behind
    // Releases `object` now, or once no manager is updating.
    static void releaseSoon(Ref* object);
    static inline int updatingAny_ = 0;               // updates running, of every manager (main thread)
    static inline std::vector<Ref*> releaseLater_;  // what releaseSoon held back
    static inline bool draining_ = false;
    size_t removedCount_ = 0;  // marked elements still in elements_ outside an update
    std::vector<Element*> elementStack_;  // update's copies of the lists it walks
    std::vector<Action*> actionStack_;
    int updating_ = 0;
};

}  // namespace engine
