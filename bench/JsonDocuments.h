#pragma once
// The three generated JSON documents of the Obj codec benchmark, 1 MiB each: `game`, shaped like
// a unit configuration; `twitter`, a search reply of statuses (long texts with escapes, 64-bit
// ids, nulls and booleans, nested user and entity objects); `numbers`, polygons of coordinates
// with full-precision doubles.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/base/Rand48.h"

namespace benchdocs {

constexpr size_t kDocumentBytes = 1u << 20;

inline std::string gameDocument() {
    engine::Rand48 rng(1);
    std::string s = "{\"version\":\"2.2\",\"units\":[";
    for (int u = 0; s.size() < kDocumentBytes; ++u) {
        if (u) s += ",";
        s += "{\"id\":" + std::to_string(u) + ",\"name\":\"unit_" + std::to_string(u) +
             "\",\"skeleton\":\"spine/unit" + std::to_string(u % 40) + ".json\",\"group\":" + std::to_string(1 << (u % 3)) +
             ",\"speed\":" + std::to_string(rng.nextDouble() * 3) + ",\"range\":" + std::to_string(rng.nextDouble() * 6) +
             ",\"flying\":" + (u % 7 ? "false" : "true") + ",\"levels\":[";
        for (int l = 0; l < 5; ++l) {
            if (l) s += ",";
            s += "{\"hp\":" + std::to_string(100 + rng.nextLong() % 5000) + ",\"damage\":[" +
                 std::to_string(rng.nextLong() % 90) + "," + std::to_string(90 + rng.nextLong() % 90) +
                 "],\"armor\":" + std::to_string(rng.nextDouble()) + ",\"price\":" + std::to_string(rng.nextLong() % 900) + "}";
        }
        s += "]}";
    }
    s += "]}";
    return s;
}

inline std::string words(engine::Rand48& rng, int n) {
    static const char* const kWords[] = {"tower",  "arrow", "\\u30bf\\u30ef\\u30fc", "gold",   "wave",    "boss",
                                         "\\u2605", "legend", "http://t.co/aZ3kQ9", "#defense", "@knight_77", "\\n",
                                         "crystal", "\\\"win\\\"", "\\u00e9p\\u00e9e",  "level"};
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (i) s += ' ';
        s += kWords[rng.nextLong() % 16];
    }
    return s;
}

inline std::string twitterDocument() {
    engine::Rand48 rng(2);
    std::string s = "{\"statuses\":[";
    for (int t = 0; s.size() < kDocumentBytes; ++t) {
        const std::string id = std::to_string(505874924095815681LL + t * 7919LL);
        const std::string user = std::to_string(1186275104LL + rng.nextLong() % 100000000);
        if (t) s += ",";
        s += "{\"metadata\":{\"result_type\":\"recent\",\"iso_language_code\":\"" + std::string(t % 3 ? "ja" : "en") +
             "\"},\"created_at\":\"Sun Aug 31 00:29:" + std::to_string(10 + t % 50) + " +0000 2014\",\"id\":" + id +
             ",\"id_str\":\"" + id + "\",\"text\":\"" + words(rng, 6 + static_cast<int>(rng.nextLong() % 14)) +
             "\",\"source\":\"<a href=\\\"http://example.com/app\\\" rel=\\\"nofollow\\\">Brennvale for phones</a>\","
             "\"truncated\":false,\"in_reply_to_status_id\":null,\"in_reply_to_user_id\":null,"
             "\"in_reply_to_screen_name\":null,\"user\":{\"id\":" + user + ",\"id_str\":\"" + user +
             "\",\"name\":\"" + words(rng, 2) + "\",\"screen_name\":\"player" + std::to_string(t % 977) +
             "\",\"location\":\"\",\"description\":\"" + words(rng, 4 + static_cast<int>(rng.nextLong() % 10)) +
             "\",\"url\":null,\"entities\":{\"description\":{\"urls\":[]}},\"protected\":false,\"followers_count\":" +
             std::to_string(rng.nextLong() % 20000) + ",\"friends_count\":" + std::to_string(rng.nextLong() % 2000) +
             ",\"listed_count\":" + std::to_string(rng.nextLong() % 30) +
             ",\"created_at\":\"Fri Feb 01 12:00:00 +0000 2013\",\"favourites_count\":" + std::to_string(rng.nextLong() % 5000) +
             ",\"utc_offset\":null,\"time_zone\":null,\"geo_enabled\":" + (t % 4 ? "false" : "true") +
             ",\"verified\":false,\"statuses_count\":" + std::to_string(rng.nextLong() % 90000) +
             ",\"lang\":\"ja\",\"profile_background_color\":\"C0DEED\",\"profile_image_url\":"
             "\"http://pbs.example.com/profile_images/" + user + "/avatar_normal.png\",\"default_profile\":true},"
             "\"geo\":null,\"coordinates\":null,\"place\":null,\"contributors\":null,\"retweet_count\":" +
             std::to_string(rng.nextLong() % 400) + ",\"favorite_count\":" + std::to_string(rng.nextLong() % 300) +
             ",\"entities\":{\"hashtags\":[{\"text\":\"defense\",\"indices\":[" + std::to_string(t % 40) + "," +
             std::to_string(t % 40 + 8) + "]}],\"symbols\":[],\"urls\":[],\"user_mentions\":[{\"screen_name\":\"knight_77\","
             "\"name\":\"Knight\",\"id\":" + user + ",\"id_str\":\"" + user + "\",\"indices\":[3,13]}]},"
             "\"favorited\":false,\"retweeted\":" + (t % 5 ? "false" : "true") + ",\"lang\":\"ja\"}";
    }
    s += "],\"search_metadata\":{\"completed_in\":0.087,\"max_id\":505874924095815681,\"query\":\"%23defense\",\"count\":100}}";
    return s;
}

inline std::string numbersDocument() {
    engine::Rand48 rng(3);
    char buf[64];
    std::string s = "{\"type\":\"FeatureCollection\",\"features\":[";
    for (int f = 0; s.size() < kDocumentBytes; ++f) {
        if (f) s += ",";
        s += "{\"type\":\"Feature\",\"properties\":{\"name\":\"region " + std::to_string(f) +
             "\"},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[";
        double x = -140 + rng.nextDouble() * 80, y = 42 + rng.nextDouble() * 30;
        for (int p = 0; p < 400; ++p) {
            x += rng.nextDouble() * 0.02 - 0.01;
            y += rng.nextDouble() * 0.02 - 0.01;
            std::snprintf(buf, sizeof buf, "%s[%.17g,%.17g]", p ? "," : "", x, y);
            s += buf;
        }
        s += "]]}}";
    }
    s += "]}";
    return s;
}

struct Document {
    const char* name;
    std::string json;
};

inline const std::vector<Document>& documents() {
    static const std::vector<Document> docs = {
        {"game", gameDocument()}, {"twitter", twitterDocument()}, {"numbers", numbersDocument()}};
    return docs;
}

}  // namespace benchdocs
