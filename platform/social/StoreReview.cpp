// The desktop stand-in for the store-review sheet.
#include "platform/social/StoreReview.h"

#include <cstdio>

StoreReview& StoreReview::getInstance() {
    static StoreReview review;
    return review;
}

void StoreReview::open() {
    ++opened;
    std::printf("host: store review prompt opened\n");
    std::fflush(stdout);
}
