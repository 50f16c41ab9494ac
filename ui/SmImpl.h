#pragma once
#include <map>

#include "platform/engine/scene/Node.h"
#include "ui/SmParam.h"

// The layout mix-in: parameters by kind, a needs-layout flag, and layout() answering the
// measured size. Parameter lengths are whole numbers (floats given to setters are truncated).
class SmImpl {
public:
    virtual ~SmImpl();
    virtual SmImpl* getSuper() { return super; }
    virtual void setSuper(SmImpl* s) { super = s; }
    virtual engine::Size layout() = 0;
    virtual void onLayout() {}

    // Marks this layout and every enclosing one.
    void requestLayout();
    // Retains the new parameter and releases one it replaces; null removes the kind.
    void addParam(int kind, Param* param);
    void removeParam(int kind) { addParam(kind, nullptr); }
    bool hasParam(int kind) const { return params.count(kind) != 0; }
    Param* getParam(int kind, bool create = false);
    // The stored parameter as T; absent when of another class. With `create`, a new T is stored
    // (replacing one of the wrong class).
    template <class T>
    T* getParam(int kind, bool create) {
        auto it = params.find(kind);
        T* p = it == params.end() ? nullptr : dynamic_cast<T*>(it->second);
        if (!p && create) {
            p = new T();
            addParam(kind, p);
            p->release();
        }
        return p;
    }
    void setSize(const engine::Size& size);
    void setMargin(float left, float top, float right, float bottom);
    void setMargin(float all) { setMargin(all, all, all, all); }
    void setMarginLeft(float v);
    void setMarginTop(float v);
    void setMarginRight(float v);
    void setMarginBottom(float v);

    std::map<int, Param*> params;
    bool needLayout = true;
    SmImpl* super = nullptr;

    static SmImpl* of(engine::Node* node) { return dynamic_cast<SmImpl*>(node); }
};
