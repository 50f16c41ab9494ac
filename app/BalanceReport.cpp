// The balance report: [cells] means per level, difficulty and plan, [text] the table and CSVs,
// [chart] the SVG and its PNG, [curve] the rules the demo levels are held to.
#include "app/BalanceReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "tools/art/Canvas.h"
#include "tools/art/SvgRender.h"

namespace {
// Groups battle results into cells, one per level, difficulty and plan, and presents them as a
// terminal table, CSV files, a chart and a list of broken balance rules. The constructor does the
// grouping and averaging once; the other methods only read the stored results and cells. The
// table, the cell CSV, the chart and the curve rules work from the cells, while the battle CSV and
// the failure list go back to the single results. The PNG is the SVG text rendered onto a canvas
// of the same size.
std::string format(const char* f, double a) {
    char b[64];
    std::snprintf(b, sizeof b, f, a);
    return b;
}
// Takes a share from 0 to 1 and rounds to whole percent, so 0.996 reads "100%"; the curve rules
// compare the unrounded values instead.
std::string percent(double share) { return format("%.0f%%", share * 100); }
// Wraps the text in quotes and doubles those inside, so commas and line breaks stay within one
// field: say "hi" becomes "say ""hi""".
std::string csvQuote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}
// Covers what element text needs. Quotes are left as they are, so the result belongs between tags
// and not inside an attribute.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    return out;
}
}  // namespace

// --- [cells] ---

BalanceReport::BalanceReport(std::vector<BalanceSweep::Result> results) : results_(std::move(results)) {
    // Sets give each level and difficulty once and in rising order, which the curve rules rely on
    // when they compare neighbours. Plans instead keep the order in which they first appear in the
    // results.
    std::set<int> levels, difficulties;
    for (const auto& r : results_) {
        levels.insert(r.job.level);
        difficulties.insert(r.job.difficulty);
        if (std::find(plans_.begin(), plans_.end(), r.job.plan) == plans_.end()) plans_.push_back(r.job.plan);
    }
    levels_.assign(levels.begin(), levels.end());
    difficulties_.assign(difficulties.begin(), difficulties.end());
    // This nesting fixes the order of the cells, and so of the table and CSV rows: by level, then
    // difficulty, then plan.
    for (int level : levels_)
        for (int difficulty : difficulties_)
            for (const std::string& plan : plans_) {
                Cell c;
                c.level = level;
                c.difficulty = difficulty;
                c.plan = plan;
                int counted = 0;
                for (const auto& r : results_) {
                    if (r.job.level != level || r.job.difficulty != difficulty || r.job.plan != plan) continue;
                    ++c.battles;
                    // A battle without a result counts in battles and failed but adds nothing to
                    // the wins or sums, so its partial values cannot distort the means.
                    if (r.status != BalanceSweep::kDone) {
                        ++c.failed;
                        continue;
                    }
                    ++counted;
                    c.wins += r.won ? 1 : 0;
                    c.stars += r.stars;
                    c.homeHealth += r.homeHealth;
                    c.coinsEarned += r.coinsEarned;
                    c.coinsSpent += r.coinsSpent;
                    c.waves += r.wavesReached;
                    c.waveTotal += r.waveTotal;
                    c.battleSeconds += r.battleSeconds;
                    for (const auto& kv : r.towerKills) c.towerKills[kv.first] += kv.second;
                }
                // A combination that was not played gets no cell, and cell() then returns null for
                // it.
                if (c.battles == 0) continue;
                // Turns sums into means over the battles with a result: stars 3, 3, 2 and 0 beside
                // one failed battle give 8 / 4 = 2. The test avoids a division by zero when all of
                // them failed. Wins stay a plain count.
                if (counted > 0) {
                    for (double* v : {&c.stars, &c.homeHealth, &c.coinsEarned, &c.coinsSpent, &c.waves, &c.waveTotal, &c.battleSeconds})
                        *v /= counted;
                    // A tower missing from some battles counts as zero there: 10 kills in one of
                    // four battles become 2.5.
                    for (auto& kv : c.towerKills) kv.second /= counted;
                }
                cells_.push_back(c);
            }
}

// Returns a pointer into cells_, valid as long as the report lives and the cells are not changed,
// or null when the combination was not played. Callers have to test for null.
const BalanceReport::Cell* BalanceReport::cell(int level, int difficulty, const std::string& plan) const {
    for (const Cell& c : cells_)
        if (c.level == level && c.difficulty == difficulty && c.plan == plan) return &c;
    return nullptr;
}

// One line per battle that is not done, in the order of the results, ending with the command that
// plays it again.
std::vector<std::string> BalanceReport::failures() const {
    std::vector<std::string> out;
    for (const auto& r : results_)
        if (r.status != BalanceSweep::kDone)
            out.push_back(std::string(BalanceSweep::statusName(r.status)) + ": level " + std::to_string(r.job.level) +
                          ", difficulty " + std::to_string(r.job.difficulty) + ", plan " + r.job.plan + ", seed " +
                          std::to_string(r.job.seed) + ": " + r.error + " (again: " + BalanceSweep::rerunCommand(r.job) + ")");
    return out;
}

// --- [text] ---

namespace {
// Lists the kinds in the map's alphabetical order, with the name cut from " Tower" onwards to save
// width: "Archer Tower" at 12.34 becomes "Archer 12.3". A cell without any entry shows "-", so the
// column is not blank.
std::string killsText(const std::map<std::string, double>& kills) {
    std::string out;
    for (const auto& kv : kills) {
        if (!out.empty()) out += " ";
        std::string name = kv.first;
        const size_t tower = name.find(" Tower");
        if (tower != std::string::npos) name.erase(tower);
        out += name + " " + format("%.1f", kv.second);
    }
    return out.empty() ? "-" : out;
}
}  // namespace

std::string BalanceReport::table() const {
    std::string out;
    char line[512];
    // The widths here mirror those of the row format below; a change to one needs the same change
    // in the other to keep the columns aligned.
    std::snprintf(line, sizeof line, "%-5s %-4s %-9s %7s %5s %6s %6s %6s %6s %7s %7s  %s\n", "level", "diff", "plan",
                  "battles", "win", "stars", "TC hp", "earned", "spent", "waves", "time s", "kills by tower");
    out += line;
    for (const Cell& c : cells_) {
        // Homes in on fixed columns: waves reached and the total share one 7-wide column as
        // "%3.1f/%-3.0f", for example "4.5/10 ". The temporary strings behind the c_str() calls
        // live until snprintf returns.
        std::snprintf(line, sizeof line, "%-5d %-4d %-9s %7d %5s %6.2f %6s %6.0f %6.0f %3.1f/%-3.0f %7.0f  %s%s\n", c.level,
                      c.difficulty, c.plan.c_str(), c.battles, percent(c.winRate()).c_str(), c.stars, percent(c.homeHealth).c_str(),
                      c.coinsEarned, c.coinsSpent, c.waves, c.waveTotal, c.battleSeconds, killsText(c.towerKills).c_str(),
                      c.failed ? (" [" + std::to_string(c.failed) + " without a result]").c_str() : "");
        out += line;
    }
    return out;
}

std::string BalanceReport::battlesCsv() const {
    // Collects the tower kinds of all battles first, so that each row has the same columns even
    // when a battle lacks some of them. Header and rows walk this one sorted set, which keeps the
    // names above their numbers.
    std::set<std::string> kinds;
    for (const auto& r : results_)
        for (const auto& kv : r.towerKills) kinds.insert(kv.first);
    std::string out = "level,difficulty,plan,seed,status,won,stars,town_center_hp,coins_start,coins_earned,coins_spent,"
                      "waves_reached,wave_total,kills,battle_seconds,wall_seconds,hash";
    for (const std::string& k : kinds) out += "," + csvQuote("kills " + k);
    out += ",error,rerun\n";
    // Battles without a result get a row too; the status column tells them apart, and their
    // numbers should be read with it.
    for (const auto& r : results_) {
        char line[512];
        std::snprintf(line, sizeof line, "%d,%d,%s,%llu,%s,%d,%d,%.3f,%d,%d,%d,%d,%d,%d,%.2f,%.3f,%s", r.job.level,
                      r.job.difficulty, r.job.plan.c_str(), static_cast<unsigned long long>(r.job.seed),
                      BalanceSweep::statusName(r.status), r.won ? 1 : 0, r.stars, r.homeHealth, r.coinsStart, r.coinsEarned,
                      r.coinsSpent, r.wavesReached, r.waveTotal, r.kills, r.battleSeconds, r.wallSeconds, r.hash.c_str());
        out += line;
        for (const std::string& k : kinds) {
            const auto it = r.towerKills.find(k);
            // A kind this battle did not record is written as 0 and not left out, or the columns
            // after it would shift.
            out += "," + std::to_string(it == r.towerKills.end() ? 0 : it->second);
        }
        // The error text and the command are free text that may hold commas or quotes, so they are
        // quoted, unlike the numbers before them.
        out += "," + csvQuote(r.error) + "," + csvQuote(BalanceSweep::rerunCommand(r.job)) + "\n";
    }
    return out;
}

std::string BalanceReport::cellsCsv() const {
    std::string out = "level,difficulty,plan,battles,failed,win_rate,stars,town_center_hp,coins_earned,coins_spent,waves_reached,"
                      "wave_total,battle_seconds,hardness,kills_by_tower\n";
    for (const Cell& c : cells_) {
        char line[512];
        // The format ends with a comma, because the quoted kills text is appended as the last
        // field.
        std::snprintf(line, sizeof line, "%d,%d,%s,%d,%d,%.3f,%.3f,%.3f,%.1f,%.1f,%.2f,%.0f,%.1f,%.3f,", c.level, c.difficulty,
                      c.plan.c_str(), c.battles, c.failed, c.winRate(), c.stars, c.homeHealth, c.coinsEarned, c.coinsSpent,
                      c.waves, c.waveTotal, c.battleSeconds, c.hardness());
        out += line + csvQuote(killsText(c.towerKills)) + "\n";
    }
    return out;
}

// --- [chart] ---

namespace {
// Size of the SVG's view box and of the PNG canvas alike; the layout of the curve and the grid is
// computed from it too.
constexpr int kWidth = 1100, kHeight = 760;
// Red (0) through yellow to green (1).
std::string rateColour(double share) {
    share = std::clamp(share, 0.0, 1.0);
    // Two straight ramps meeting at one half: green rises from 60 to 210 while red stays at 220,
    // then red falls from 220 to 50 while green stays at 210. A share of 0.25 gives 220, 135, 70,
    // written "#dc8746".
    const int r = share < 0.5 ? 220 : static_cast<int>(220 - (share - 0.5) * 2 * 170);
    const int g = share < 0.5 ? static_cast<int>(60 + share * 2 * 150) : 210;
    char b[16];
    std::snprintf(b, sizeof b, "#%02x%02x%02x", r, g, 70);
    return b;
}
// Any difficulty other than 1 or 2 takes the last colour.
const char* difficultyColour(int d) { return d == 1 ? "#2e9e4f" : d == 2 ? "#e08a1e" : "#c8322c"; }
}  // namespace

// Builds the chart from top to bottom as text: the headings, the hardness curve with its legend,
// then the grid of win rates. Coordinates are rounded to a tenth. The missing cells are drawn as
// hardness 1 in the curve and left blank in the grid.
std::string BalanceReport::chartSvg() const {
    std::string s;
    auto add = [&s](const std::string& t) { s += t + "\n"; };
    auto num = [](double v) { return format("%.1f", v); };
    // The largest cell sets the number in the heading, which therefore says "up to".
    int seeds = 0;
    for (const Cell& c : cells_) seeds = std::max(seeds, c.battles);
    add("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kWidth) + "\" height=\"" +
        std::to_string(kHeight) + "\" viewBox=\"0 0 " + std::to_string(kWidth) + " " + std::to_string(kHeight) +
        "\" font-family=\"DejaVu Sans, sans-serif\">");
    add("<rect width=\"100%\" height=\"100%\" fill=\"#fbfaf6\"/>");
    add("<text x=\"30\" y=\"34\" font-size=\"22\" font-weight=\"bold\" fill=\"#222\">How hard each level is for the scripted "
        "defence</text>");
    add("<text x=\"30\" y=\"56\" font-size=\"13\" fill=\"#555\">hardness = 1 - (win rate + Town Center health left) / 2, "
        "up to " + std::to_string(seeds) + " seeds a cell; 0: every battle won untouched, 1: every battle lost</text>");
    // Has to return here: the code below divides by the number of levels and takes the first plan,
    // and without results there are none of either.
    if (levels_.empty()) {
        add("<text x=\"30\" y=\"120\" font-size=\"16\">no battles</text></svg>");
        return s;
    }
    // The curve: hardness by level, one line per difficulty and the mean.
    const double left = 110, right = kWidth - 170, top = 80, bottom = 330;
    const size_t n = levels_.size();
    // Spreads the levels evenly from edge to edge: three levels lie at 110, 520 and 930. A single
    // level goes to the middle, since n - 1 would be zero.
    auto xOf = [&](size_t i) { return n == 1 ? (left + right) / 2 : left + (right - left) * i / (n - 1); };
    // SVG's y axis grows downwards, so the scale is turned over: hardness 0 lies at 330, 0.5 at
    // 205 and 1 at 80. Clamping keeps a point inside the plot.
    auto yOf = [&](double h) { return bottom - (bottom - top) * std::clamp(h, 0.0, 1.0); };
    for (double h : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        add("<line x1=\"" + num(left) + "\" y1=\"" + num(yOf(h)) + "\" x2=\"" + num(right) + "\" y2=\"" + num(yOf(h)) +
            "\" stroke=\"#ddd\"/>");
        add("<text x=\"" + num(left - 10) + "\" y=\"" + num(yOf(h) + 4) + "\" font-size=\"12\" text-anchor=\"end\" fill=\"#666\">" +
            format("%.2f", h) + "</text>");
    }
    for (size_t i = 0; i < n; ++i)
        add("<text x=\"" + num(xOf(i)) + "\" y=\"" + num(bottom + 20) + "\" font-size=\"13\" text-anchor=\"middle\" fill=\"#333\">level " +
            std::to_string(levels_[i]) + "</text>");
    // Expects one value per level in the order of levels_, because the index alone decides the x
    // position. An empty dash draws a solid line.
    auto polyline = [&](const std::vector<double>& ys, const std::string& colour, double width, const std::string& dash) {
        std::string points;
        for (size_t i = 0; i < ys.size(); ++i) points += num(xOf(i)) + "," + num(yOf(ys[i])) + " ";
        add("<polyline fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" + num(width) + "\"" +
            (dash.empty() ? "" : " stroke-dasharray=\"" + dash + "\"") + " points=\"" + points + "\"/>");
        for (size_t i = 0; i < ys.size(); ++i)
            add("<circle cx=\"" + num(xOf(i)) + "\" cy=\"" + num(yOf(ys[i])) + "\" r=\"4\" fill=\"" + colour + "\"/>");
    };
    // Shared by the legend calls: each one writes its entry at this height and moves it down 20
    // for the next.
    double legendY = top + 10;
    auto legend = [&](const std::string& colour, const std::string& text) {
        add("<rect x=\"" + num(right + 20) + "\" y=\"" + num(legendY - 9) + "\" width=\"18\" height=\"10\" fill=\"" + colour + "\"/>");
        add("<text x=\"" + num(right + 44) + "\" y=\"" + num(legendY) + "\" font-size=\"13\" fill=\"#333\">" + xmlEscape(text) + "</text>");
        legendY += 20;
    };
    const bool scripted = std::find(plans_.begin(), plans_.end(), "scripted") != plans_.end();
    // A sweep without the scripted plan still gets a curve, from its first plan; the legend entry
    // of the mean names the plan used.
    const std::string curvePlan = scripted ? "scripted" : plans_.front();
    for (int d : difficulties_) {
        std::vector<double> ys;
        for (int level : levels_) {
            const Cell* c = cell(level, d, curvePlan);
            // A missing cell counts as 1, the hardest, so that ys keeps one value per level and
            // later points do not slip to the wrong level.
            ys.push_back(c ? c->hardness() : 1);
        }
        polyline(ys, difficultyColour(d), 2, "6,4");
        legend(difficultyColour(d), "difficulty " + std::to_string(d));
    }
    std::vector<double> mean;
    for (int level : levels_) {
        double sum = 0;
        int k = 0;
        for (int d : difficulties_)
            if (const Cell* c = cell(level, d, curvePlan)) sum += c->hardness(), ++k;
        // The mean covers the difficulties that have a cell: 0.2, 0.4 and 0.9 give 0.5, and with
        // only the first two it is 0.3. A level with none gets 1, as in the lines above.
        mean.push_back(k ? sum / k : 1);
    }
    // Drawn after the difficulty lines, so the thicker mean lies on top where they cross.
    polyline(mean, "#222", 4, "");
    legend("#222", "mean (" + curvePlan + ")");

    // The grid: win rate for every plan and difficulty, the Town Center's health beneath.
    const double gridTop = 400, labelWidth = 150, cellW = (kWidth - 40 - labelWidth) / n;
    // Rows shrink to fit the 310 units under the grid's top, with a limit of 36: nine rows get
    // about 34.4 each, while six would have 51.7 and are held at 36.
    const double cellH = std::min(36.0, (kHeight - gridTop - 50) / std::max<size_t>(1, plans_.size() * difficulties_.size()));
    add("<text x=\"30\" y=\"" + num(gridTop - 14) + "\" font-size=\"16\" font-weight=\"bold\" fill=\"#222\">Win rate (and Town "
        "Center health left) by plan and difficulty</text>");
    double y = gridTop;
    for (const std::string& plan : plans_)
        for (int d : difficulties_) {
            add("<text x=\"30\" y=\"" + num(y + cellH / 2 + 5) + "\" font-size=\"13\" fill=\"#333\">" + xmlEscape(plan) +
                ", difficulty " + std::to_string(d) + "</text>");
            for (size_t i = 0; i < n; ++i) {
                const Cell* c = cell(levels_[i], d, plan);
                const double x = 30 + labelWidth + cellW * i;
                // A combination that was not played leaves a gap in the grid, unlike a lost one,
                // which is drawn in red.
                if (!c) continue;
                add("<rect x=\"" + num(x + 1) + "\" y=\"" + num(y + 1) + "\" width=\"" + num(cellW - 2) + "\" height=\"" +
                    num(cellH - 2) + "\" rx=\"3\" fill=\"" + rateColour(c->winRate()) + "\"" +
                    (c->failed ? " stroke=\"#000\" stroke-width=\"3\"" : "") + "/>");
                std::string text = percent(c->winRate()) + " (" + percent(c->homeHealth) + ")";
                // Beside the black border, the text gives the number of battles without a result:
                // "80% (55%) !1" has one.
                if (c->failed) text += " !" + std::to_string(c->failed);
                add("<text x=\"" + num(x + cellW / 2) + "\" y=\"" + num(y + cellH / 2 + 5) +
                    "\" font-size=\"13\" text-anchor=\"middle\" fill=\"#111\">" + text + "</text>");
            }
            y += cellH;
        }
    // Uses y as the rows left it, just below the last one, so the level names follow the grid
    // however many rows it has.
    for (size_t i = 0; i < n; ++i)
        add("<text x=\"" + num(30 + labelWidth + cellW * (i + 0.5)) + "\" y=\"" + num(y + 18) +
            "\" font-size=\"13\" text-anchor=\"middle\" fill=\"#333\">level " + std::to_string(levels_[i]) + "</text>");
    add("</svg>");
    return s;
}

// Renders the same text that chartSvg returns. When rendering fails it returns false, passes on
// the error and leaves png untouched.
bool BalanceReport::chartPng(std::vector<unsigned char>& png, std::string& error) const {
    content::Canvas canvas(kWidth, kHeight);
    if (!content::renderSvg(chartSvg(), canvas, error)) return false;
    png = canvas.png();
    return true;
}

// --- [curve] ---

std::vector<std::string> BalanceReport::curveFaults() const {
    std::vector<std::string> faults;
    auto name = [](const Cell& c) {
        return "level " + std::to_string(c.level) + ", difficulty " + std::to_string(c.difficulty) + ", " + c.plan;
    };
    // The means are sums of doubles divided by a count, so values that should be equal may differ
    // in the last digits; this margin keeps such noise from being reported.
    constexpr double kSlack = 1e-9;
    for (const Cell& c : cells_)
        if (c.failed) faults.push_back(name(c) + ": " + std::to_string(c.failed) + " battles without a result");
    for (const Cell& c : cells_) {
        // Compares wins with all battles, so one without a result breaks this rule as well: 4 wins
        // and 1 failure out of 5 give two lines, one here and one from the loop above.
        if (c.plan == "scripted" && c.difficulty == 1 && c.wins < c.battles)
            faults.push_back(name(c) + ": the easiest difficulty is not always won (" + percent(c.winRate()) + ")");
        if (c.plan == "none" && c.wins > 0) faults.push_back(name(c) + ": won without a defence (" + percent(c.winRate()) + ")");
    }
    for (int level : levels_)
        for (size_t i = 1; i < difficulties_.size(); ++i) {
            // Compares each difficulty with the next lower one that was played: with only 1 and 3
            // in the sweep, 3 is held against 1. Without scripted cells there is nothing to
            // compare.
            const Cell* easier = cell(level, difficulties_[i - 1], "scripted");
            const Cell* harder = cell(level, difficulties_[i], "scripted");
            if (!easier || !harder) continue;
            // Either measure is enough: the harder setting is reported when it is won more often
            // or when the Town Center ends healthier, even if the other value fell.
            if (harder->winRate() > easier->winRate() + kSlack || harder->homeHealth > easier->homeHealth + kSlack)
                faults.push_back(name(*harder) + ": the defence does better than at difficulty " +
                                 std::to_string(easier->difficulty) + " (wins " + percent(harder->winRate()) + " against " +
                                 percent(easier->winRate()) + ", Town Center " + percent(harder->homeHealth) + " against " +
                                 percent(easier->homeHealth) + ")");
        }
    // Starts below any hardness on the 0 to 1 scale, so the first level passes without a special
    // case.
    double previous = -1;
    int previousLevel = 0;
    for (int level : levels_) {
        double sum = 0;
        int k = 0;
        for (int d : difficulties_)
            if (const Cell* c = cell(level, d, "scripted")) sum += c->hardness(), ++k;
        // A level without scripted cells is skipped and previous stays, so the next level is
        // compared with the last one that had a value.
        if (!k) continue;
        const double hardness = sum / k;
        if (hardness + kSlack < previous)
            faults.push_back("level " + std::to_string(level) + " is easier than level " + std::to_string(previousLevel) +
                             " (hardness " + format("%.3f", hardness) + " against " + format("%.3f", previous) + ")");
        // The comparison is with the level just before and not with the hardest so far: 0.2, 0.5,
        // 0.4, 0.45 reports the third level, but not the fourth.
        previous = hardness;
        previousLevel = level;
    }
    return faults;
}
