#pragma once
#include <string>
#include <vector>

class Obj;

// Sounds from small recipes: a sound is a few layers, each one oscillator (sine, square, saw,
// triangle) or filtered noise sweeping from one pitch to another under a short envelope; a
// music loop is a few voices stepping through note names at a tempo. Fixed-order arithmetic and
// a seeded noise generator: the same recipe gives the same samples.
namespace content {

class Report;

// Mono samples in [-1, 1] at `rate`. Problems go to `report` under `key`.
std::vector<float> synthSound(const Obj& recipe, int rate, const std::string& key, Report& report);
std::vector<float> synthMusic(const Obj& recipe, int rate, const std::string& key, Report& report);

}  // namespace content
