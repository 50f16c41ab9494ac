#pragma once
#include <map>
#include <string>
#include <vector>

#include "app/BalanceSweep.h"

// What a balance sweep found: one cell per level, difficulty and plan with its means over the
// seeds, the table and CSVs a designer reads, the chart, and the rules the demo levels are held
// to (the curve). Main thread.
class BalanceReport {
public:
    struct Cell {
        int level = 0, difficulty = 0;
        std::string plan;
        int battles = 0, wins = 0, failed = 0;  // failed: no result (crash, time limit, never decided)
        double stars = 0, homeHealth = 0, coinsEarned = 0, coinsSpent = 0, waves = 0, waveTotal = 0, battleSeconds = 0;
        std::map<std::string, double> towerKills;  // mean per battle
        double winRate() const { return battles ? static_cast<double>(wins) / battles : 0; }
        // 0 (won with the Town Center untouched) to 1 (lost every time): the chart's measure.
        double hardness() const { return 1 - (winRate() + homeHealth) / 2; }
    };

    explicit BalanceReport(std::vector<BalanceSweep::Result> results);
    const std::vector<Cell>& cells() const { return cells_; }
    const Cell* cell(int level, int difficulty, const std::string& plan) const;
    const std::vector<BalanceSweep::Result>& results() const { return results_; }

    // The table, one line per cell (what the command prints).
    std::string table() const;
    // Every battle, with the command that plays it again.
    std::string battlesCsv() const;
    std::string cellsCsv() const;
    // The picture: how hard every level is for the scripted defence at each difficulty, and a
    // grid of win rates for every plan.
    std::string chartSvg() const;
    // The chart rendered to PNG bytes; false with the reason.
    bool chartPng(std::vector<unsigned char>& png, std::string& error) const;
    // Battles without a result, one line each with its rerun command.
    std::vector<std::string> failures() const;

    // The demo content's rules; each broken one as a sentence (empty: the curve holds). Only the
    // levels, difficulties and plans the sweep played are judged.
    std::vector<std::string> curveFaults() const;

private:
    std::vector<BalanceSweep::Result> results_;
    std::vector<Cell> cells_;
    std::vector<int> levels_, difficulties_;
    std::vector<std::string> plans_;
};
