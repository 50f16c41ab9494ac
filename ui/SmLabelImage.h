#pragma once
#include <map>
#include <string>
#include <vector>

#include "ui/SmLinear.h"

class SmFrameCache;
class SmSprite;

// A text drawn with one picture per character, the frame name made from a pattern holding
// one "%c". Pictures are reused between texts character by character.
class SmLabelImage : public SmLinear {
public:
    static SmLabelImage* create(const std::string& pattern, float charSpacing, float spaceWidth);
    ~SmLabelImage() override;
    void init(const std::string& pattern, float charSpacing, float spaceWidth);
    // A different pattern drops every character picture and the text.
    void setPattern(const std::string& pattern);
    void setString(const std::string& text);
    const std::string& getString() const { return text; }
    void setFrameCache(SmFrameCache* cache);
    SmFrameCache* getFrameCache() const { return frameCache; }
    // The frame name of one character: the first "%c" of the pattern replaced.
    std::string frameName(char c) const;

    std::string pattern;
    float charSpacing = 0, spaceWidth = 0;
    SmFrameCache* frameCache = nullptr;
    std::string text;
    std::map<char, std::vector<engine::Node*>> pool;  // pictures showing each character (spaces: blanks)

private:
    void clearPool();
};
