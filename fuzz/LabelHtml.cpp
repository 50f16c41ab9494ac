// link: ui
// The rich text label on arbitrary mark-up: it parses or shows nothing, and whatever it parses
// lays out in both wrap modes without undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/base/Ref.h"
#include "platform/engine/text/FontMetrics.h"
#include "ui/SmLabelHtml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    static bool metrics = [] {
        engine::FontMetrics::install(std::make_shared<engine::FixedAdvanceMetrics>());
        return true;
    }();
    (void)metrics;
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        engine::RefPtr<SmLabelHtml> label(SmLabelHtml::create(text, "", 20, "#ffe9ba", engine::Size(120, 0)));
        label->getContentSize();
        label->setWrapMode(SmLabelHtml::WRAP_CHAR);
        label->getContentSize();
    }
    engine::AutoreleasePool::getInstance()->clear();
    return 0;
}
