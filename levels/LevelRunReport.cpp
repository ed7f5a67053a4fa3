/*
 * Writes a play's figures into RunReport under fixed keys: Begin resets all four, Driving
 * refreshes the time and stars, and End adds the result and earning, going through Driving for the
 * final time and stars.
 */
#include "levels/LevelRunReport.h"

#include <string>

#include "platform/core/RunReport.h"

namespace kora::LevelRunReport {

void Begin() {
    RunReport::Set("levelResult", nullptr);
    RunReport::Set("levelSeconds", 0.0);
    RunReport::Set("stars", 0LL);
    RunReport::Set("earning", 0LL);
}

void Driving(double levelSeconds, int stars) {
    RunReport::Set("levelSeconds", levelSeconds);
    RunReport::Set("stars", static_cast<long long>(stars));
}

void End(std::string_view result, double levelSeconds, int stars, int earning) {
    RunReport::Set("levelResult", std::string(result));
    Driving(levelSeconds, stars);
    RunReport::Set("earning", static_cast<long long>(earning));
}

}  // namespace kora::LevelRunReport
