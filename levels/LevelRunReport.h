#pragma once
// The figures a level play reports in the headless run's JSON line, shared by both level games so
// the keys mean the same in each:
//   levelResult   "Complete", "Failed", "TimeUp", "Crash", "Skipped", or null while undecided
//   levelSeconds  game seconds driven since the play started (the clock ran), up to its end
//   stars         stars earned in the play
//   earning       coins the play earned (0 unless completed)
// A level scene calls Begin when its play is set up, Driving while the clock runs, and End once.

#include <string_view>

namespace kora::LevelRunReport {

void Begin();
void Driving(double levelSeconds, int stars);
void End(std::string_view result, double levelSeconds, int stars, int earning);

}  // namespace kora::LevelRunReport
