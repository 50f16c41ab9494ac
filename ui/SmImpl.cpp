// The layout mix-in.
#include "ui/SmImpl.h"

// Stores layout parameters by kind and marks layouts as outdated. The map owns one reference to
// each parameter, taken in addParam() and given back on replacement or here. The size and margin
// setters create a missing parameter through getParam(), but do not call requestLayout(), so the
// caller has to.
SmImpl::~SmImpl() {
    for (auto& kv : params) kv.second->release();
}

void SmImpl::requestLayout() {
    for (SmImpl* p = this; p; p = p->super) p->needLayout = true;
}

void SmImpl::addParam(int kind, Param* param) {
    // Retained before the old one is released, so adding the stored parameter again does not
    // destroy it.
    if (param) param->retain();
    auto it = params.find(kind);
    if (it != params.end()) {
        it->second->release();
        params.erase(it);
    }
    if (param) params[kind] = param;
}

Param* SmImpl::getParam(int kind, bool create) {
    auto it = params.find(kind);
    if (it != params.end()) return it->second;
    if (!create) return nullptr;
    auto* p = new Param(kind);
    addParam(kind, p);
    // Gives up the reference from `new`; the one taken by addParam() keeps the parameter alive.
    p->release();
    return p;
}

void SmImpl::setSize(const engine::Size& size) {
    auto* p = getParam<SizeParam>(Param::Size, true);
    // The fraction is cut, not rounded: 12.9 becomes 12.
    p->width = static_cast<int>(size.width);
    p->height = static_cast<int>(size.height);
}

void SmImpl::setMargin(float l, float t, float r, float b) {
    auto* m = getParam<MarginParam>(Param::Margin, true);
    m->left = static_cast<int>(l);
    m->top = static_cast<int>(t);
    m->right = static_cast<int>(r);
    m->bottom = static_cast<int>(b);
}

void SmImpl::setMarginLeft(float v) { getParam<MarginParam>(Param::Margin, true)->left = static_cast<int>(v); }
void SmImpl::setMarginTop(float v) { getParam<MarginParam>(Param::Margin, true)->top = static_cast<int>(v); }
void SmImpl::setMarginRight(float v) { getParam<MarginParam>(Param::Margin, true)->right = static_cast<int>(v); }
void SmImpl::setMarginBottom(float v) { getParam<MarginParam>(Param::Margin, true)->bottom = static_cast<int>(v); }
