// Runs actions on their targets, one step per update.
#include "platform/engine/actions/ActionManager.h"

#include <algorithm>

#include "platform/engine/actions/Action.h"
#include "platform/engine/scene/Node.h"

namespace engine {

ActionManager::~ActionManager() {
    removeAllActions();
    compact();
    for (Element* e : spareElements_) delete e;
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

ActionManager::Element* ActionManager::findOrCreate(Node* target, bool paused) {
    if (Element* e = find(target)) return e;
    Element* e;
    if (spareElements_.empty()) {
        e = new Element{target, {}, paused, false};
    } else {
        e = spareElements_.back();
        spareElements_.pop_back();
        e->target = target;  // its action list is empty and keeps its capacity
        e->paused = paused;
        e->removed = false;
    }
    target->retain();
    elements_.push_back(e);
    if (spareIndex_.empty()) {
        index_[target] = e;
    } else {
        auto slot = std::move(spareIndex_.back());
        spareIndex_.pop_back();
        slot.key() = target;
        slot.mapped() = e;
        index_.insert(std::move(slot));
    }
    return e;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    if (action->manager_) return;  // already running somewhere
    Element* e = findOrCreate(target, paused);
    action->retain();
    action->manager_ = this;
    e->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::releaseSoon(Ref* object) {
    if (updatingAny_) releaseLater_.push_back(object);
    else object->release();
}

void ActionManager::detach(Element* e, size_t i) {
    Action* a = e->actions[i];
    e->actions.erase(e->actions.begin() + static_cast<long>(i));
    a->manager_ = nullptr;
    a->stop();
    // An update may still hold it on its stack.
    releaseSoon(a);
}

void ActionManager::dropIfEmpty(Element* e) {
    if (!e->actions.empty() || e->removed) return;
    e->removed = true;
    if (auto slot = index_.extract(e->target); slot && spareIndex_.size() < kMaxSpare)
        spareIndex_.push_back(std::move(slot));
    if (updating_) {
        // Deleted once this manager's update is over, its target released once every update is.
        releaseSoon(e->target);
        return;
    }
    // Left in the list, marked, and swept once removed ones are half of it: clearing a large
    // scene target by target stays linear.
    Node* target = e->target;
    if (++removedCount_ * 2 > elements_.size()) compact();
    target->release();
}

void ActionManager::compact() {
    auto it = std::remove_if(elements_.begin(), elements_.end(), [this](Element* e) {
        if (!e->removed) return false;
        if (spareElements_.size() < kMaxSpare) spareElements_.push_back(e);
        else delete e;
        return true;
    });
    elements_.erase(it, elements_.end());
    removedCount_ = 0;
}

void ActionManager::removeAllActions() {
    // Collected first, because removing a target can compact elements_ and would break a loop over
    // it.
    std::vector<Node*> targets;
    for (Element* e : elements_)
        if (!e->removed) targets.push_back(e->target);
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    // Held to the end, as dropIfEmpty() may give up the last other reference to target.
    target->retain();
    while (!e->actions.empty()) detach(e, e->actions.size() - 1);
    dropIfEmpty(e);
    target->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action || action->manager_ != this) return;
    Node* target = action->getOriginalTarget();
    Element* e = find(target);
    if (!e) return;
    auto it = std::find(e->actions.begin(), e->actions.end(), action);
    if (it == e->actions.end()) return;
    target->retain();
    detach(e, static_cast<size_t>(it - e->actions.begin()));
    dropIfEmpty(e);
    target->release();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Action* a = getActionByTag(tag, target)) removeAction(a);
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    while (Action* a = getActionByTag(tag, target)) removeAction(a);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* e = find(target);
    if (!e) return nullptr;
    for (Action* a : e->actions)
        if (a->getTag() == tag) return a;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    return e ? e->actions.size() : 0;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (Element* e : elements_)
        if (!e->removed) n += e->actions.size();
    return n;
}

size_t ActionManager::getTargetCount() const { return index_.size(); }

void ActionManager::pauseTarget(Node* target) {
    // A pause set before the target has an action is not remembered, as there is no element to
    // hold it.
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Element* e = find(target);
    return e && e->paused;
}

void ActionManager::moveTarget(Node* target, ActionManager* to) {
    Element* e = find(target);
    if (!e || !to || to == this) return;
    target->retain();
    // Moved element by element, so both lists keep their capacity; the source element is let go
    // only then (dropping it may free it).
    Element* d = to->findOrCreate(target, e->paused);
    for (Action* a : e->actions) {
        a->manager_ = to;
        d->actions.push_back(a);  // keeps its reference and its progress
    }
    e->actions.clear();
    dropIfEmpty(e);
    target->release();
}

void ActionManager::update(float dt) {
    ++updating_;
    ++updatingAny_;
    // Targets and actions added during this update start stepping on the next one.
    // Both lists are copied onto reused stacks (a nested update pushes above and pops back),
    // so a frame allocates nothing per target; read by index, as a nested push may move them.
    // Nothing is retained per step: while any manager updates, an element keeps its target and
    // a removed action or target is released only once every update is over (releaseSoon), so
    // what the stacks hold stays alive even when an action removes its own node or another's
    // actions, here or in a nested update of another manager.
    const size_t elementsBase = elementStack_.size();
    elementStack_.insert(elementStack_.end(), elements_.begin(), elements_.end());
    const size_t elementsEnd = elementStack_.size();
    for (size_t ei = elementsBase; ei < elementsEnd; ++ei) {
        // Elements, their action lists, actions and targets lie scattered in memory: each is
        // asked for a few elements ahead of its use (the element eight ahead, its list and
        // target four ahead, its first action two ahead), so a large scene is not stepped at
        // the pace of one cache miss after another.
        if (ei + 8 < elementsEnd) __builtin_prefetch(elementStack_[ei + 8]);
        if (ei + 4 < elementsEnd) {
            const Element* ahead = elementStack_[ei + 4];
            __builtin_prefetch(ahead->actions.data());
            __builtin_prefetch(ahead->target);
            __builtin_prefetch(reinterpret_cast<const char*>(ahead->target) + 96);  // its geometry
        }
        if (ei + 2 < elementsEnd && !elementStack_[ei + 2]->actions.empty())
            __builtin_prefetch(elementStack_[ei + 2]->actions.front());
        Element* e = elementStack_[ei];
        if (e->removed || e->paused) continue;
        const size_t base = actionStack_.size();
        actionStack_.insert(actionStack_.end(), e->actions.begin(), e->actions.end());
        const size_t end = actionStack_.size();
        for (size_t k = base; k < end; ++k) {
            Action* a = actionStack_[k];
            if (a->manager_ != this || e->removed || e->paused) continue;
            a->step(dt);
            if (a->manager_ == this && a->isDone()) removeAction(a);
        }
        actionStack_.resize(base);
    }
    elementStack_.resize(elementsBase);
    --updating_;
    if (updating_ == 0) compact();
    if (--updatingAny_ > 0) return;
    // Drained by index and cleared, so the list keeps its capacity from frame to frame. A
    // release may run an update of its own: that one leaves the draining to this loop.
    if (draining_) return;
    draining_ = true;
    for (size_t i = 0; i < releaseLater_.size(); ++i) releaseLater_[i]->release();
    releaseLater_.clear();
    draining_ = false;
}

}  // namespace engine
