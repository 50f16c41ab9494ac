// link: ui
// The rich text label on arbitrary mark-up: it parses or shows nothing, and whatever it parses
// lays out in both wrap modes, with plain and with outlined runs, without undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/base/Ref.h"
#include "platform/engine/text/FontMetrics.h"
#include "ui/SmLabel.h"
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
        // Outlined runs are never narrower than the outline, as broken UTF-8 is not with a font
        // that draws a replacement glyph: the splits also meet runs that measure as nothing.
        // One character a line makes the layout quadratic: short texts only, as the game's are.
        if (size <= 4096) {
            label->setTextCreator([](const std::string& run, const std::string& font, float px, const engine::Color3B&) {
                SmLabel* l = SmLabel::createSTF(run, font, px);
                l->enableOutline(engine::Color4B(0, 0, 0, 255), 64);  // wider than the 120 bounds
                return l;
            });
            label->getContentSize();
            label->setWrapMode(SmLabelHtml::WRAP_WORD);
            label->getContentSize();
        }
    }
    engine::AutoreleasePool::getInstance()->clear();
    return 0;
}
