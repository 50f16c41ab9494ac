#include <cstdio>

#include "platform/engine/Director.h"

int main(int argc, char** argv) {
    engine::Director::getInstance()->stepFrames(3, 1.0f / 60);
    std::printf("brennvale: %llu frames stepped\n",
                static_cast<unsigned long long>(engine::Director::getInstance()->getTotalFrames()));
    return 0;
}
