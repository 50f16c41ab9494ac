#pragma once
#include <unordered_map>

// Kills per monster kind (catalogue index) for the daily tasks.
class GameRecorder {
public:
    void record(int key, int n) { records[key] += n; }
    int get(int key) const {
        auto it = records.find(key);
        return it == records.end() ? 0 : it->second;
    }
    void clear() { records.clear(); }
    const std::unordered_map<int, int>& getRecords() const { return records; }

    std::unordered_map<int, int> records;
};
