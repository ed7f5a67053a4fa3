/*
 * Runs the in-play display of a level that has its own scene: start countdown, clock, score,
 * stars, pause and leaving. OnFrame polls GetPoints instead of being called by it, so pickups and
 * score changes appear on the next frame this runs. Time running out, a skip and a completion all
 * store their outcome first and then load the result scene, because that scene works from the
 * stored values. reported_ makes sure only the first of these ends reaches LevelRunReport.
 */
#include "levels/HudCameraScript.h"

#include "levels/GetPoints.h"
#include "levels/LevelRunReport.h"
#include "platform/anim/Animator.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TimeState.h"
#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"
#include "platform/services/Device.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiActions.h"

namespace kora {

KORA_REGISTER_COMPONENT(HudCameraScript);
KORA_UI_ACTION(HudCameraScript, pauseFunction);
KORA_UI_ACTION(HudCameraScript, resumeFunction);
KORA_UI_ACTION(HudCameraScript, skipLevelButtonClick);
KORA_UI_ACTION(HudCameraScript, skipLevelyesButton);
KORA_UI_ACTION(HudCameraScript, skipLevelNoButton);
KORA_UI_ACTION(HudCameraScript, restart);
KORA_UI_ACTION(HudCameraScript, Menu);
KORA_UI_ACTION(HudCameraScript, switchCameraFunction);
KORA_UI_ACTION(HudCameraScript, LevelComplete);
KORA_UI_ACTION(HudCameraScript, ResetCar1);
KORA_UI_ACTION(HudCameraScript, playClickSound);

Handle<HudCameraScript> HudCameraScript::instance;

namespace {
// Unset handles are skipped, so a level may leave out panels or countdown figures.
void Show(const Handle<SceneObject>& o, bool shown) {
    if (SceneObject* object = o.Get()) object->SetActive(shown);
}
// Returns null for an index outside the list as well as for an unset entry, so callers need one
// test only. Index -1, from a star count of 0, is covered too.
template <class T>
T* At(const std::vector<Handle<T>>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)].Get() : nullptr;
}
}  // namespace

void HudCameraScript::Fields(FieldVisitor& f, HudCameraScript& c) {
    f("pauseMenu", c.pauseMenu);
    f("timecheck", c.timecheck);
    f("control", c.control);
    f("three", c.three);
    f("two", c.two);
    f("one", c.one);
    f("CameraTarget", c.CameraTarget);
    f("isPause", c.isPause);
    f("gameOver", c.gameOver);
    f("cameraPosition", c.cameraPosition);
    f("startPosition", c.startPosition);
    f("endPosition", c.endPosition);
    f("timeBarValue", c.timeBarValue);
    f("totalTime", c.totalTime);
    f("earning", c.earning);
    f("timeRemaning", c.timeRemaning);
    f("mytime", c.mytime);
    f("Loading", c.Loading);
    f("Loader", c.Loader);
    f("scoreshow", c.scoreshow);
    f("levelpref", c.levelpref);
    f("scoress", c.scoress);
    f("starsPick", c.starsPick);
    f("stars", c.stars);
    f("starparticles", c.starparticles);
    f("firstStarScore", c.firstStarScore);
    f("secondStarScore", c.secondStarScore);
    f("thirdStarScore", c.thirdStarScore);
    f("s", c.s);
    f("gateanim", c.gateanim);
    f("isSkip", c.isSkip);
    f("i", c.i);
}

// 90 seconds gives " 90 Sec". OnStart shows this form; from the first clock update on, ClockText
// replaces it.
std::string HudCameraScript::StartText(float secondsLeft) {
    return " " + std::to_string(static_cast<int>(secondsLeft)) + " Sec";
}

std::string HudCameraScript::ClockText(float secondsLeft, const std::string& current) {
    const int whole = static_cast<int>(secondsLeft);  // toward zero: just below 0 reads 0
    // 125.7 reads "2:05" and 60.4 reads "1:00"; below a minute, 45.9 reads "45Sec".
    if (secondsLeft > 60) {
        const int seconds = whole % 60;
        return std::to_string(whole / 60) + ":" + (seconds < 10 ? "0" : "") + std::to_string(seconds);
    }
    // Exactly 60 matches neither format, so the label keeps the text it already has. That is why
    // the current text is passed in.
    if (secondsLeft == 60) return current;
    return std::to_string(whole) + "Sec";
}

void HudCameraScript::OnCreated() { instance = this; }

void HudCameraScript::OnStart() {
    levelpref = StoredSettings::Current().GetInt("Level", 0);
    // The driving controls stay hidden until CountDown has shown its last figure.
    Show(control, false);
    isSkip = false;
    Device::SetNeverSleep(true);
    Loader = GetWorld().FindWithTag("Player");
    if (Text* label = timeRemaning.Get()) label->text = StartText(mytime);
    // switchCameraFunction advances the position, so play begins at position 2, with CameraTarget
    // looked up.
    cameraPosition = 1;
    switchCameraFunction();
    LevelRunReport::Begin();
    StartRoutine("CountDown", CountDown());
}

void HudCameraScript::OnFrame() {
    GetPoints* points = GetPoints::instance.Get();
    // A scene whose car has no GetPoints shows a score of 0, and the star and gate steps below are
    // skipped.
    const int score = points ? points->score : 0;
    if (Text* label = scoreshow.Get()) label->text = std::to_string(score);

    LevelTime();

    // Repeated on every frame while the pickup flag is set, which is harmless because it sets the
    // same state again. The count starts at 1, so the first star lights starsPick[0].
    if (points && points->isPick) {
        s = points->starCount;
        if (SceneObject* icon = At(starsPick, s - 1)) icon->SetActive(true);
        if (ParticleSystem* effect = At(starparticles, s - 1)) effect->Stop(/*withChildren=*/true);
    }
    if (points) RateScore(points->score);
    if (points && points->isOpen)
        if (Animator* gate = gateanim.Get()) gate->SetEnabled(true);

    i = GetWorld().random.Range(1, 4);
    // Progress stops being sent once an end is reported, so later frames do not follow the final
    // result with more driving.
    if (!reported_) LevelRunReport::Driving(playSeconds_, ScoreStarsLit());
}

void HudCameraScript::LevelTime() {
    // Checked before subtracting: the frame that crosses zero still updates the label, showing
    // "0Sec", and the next one ends the play.
    if (mytime < 0) {
        TimeOver();
        return;
    }
    mytime -= Time().deltaTime;
    // Counts the time played, for the report, in the same steps as the clock loses it.
    playSeconds_ += Time().deltaTime;
    if (Text* label = timeRemaning.Get()) label->text = ClockText(mytime, label->text);
}

void HudCameraScript::TimeOver() {
    gameOver = true;
    StoredSettings& store = StoredSettings::Current();
    store.SetText("GameOver", "TimeUp");
    // The result screen credits "Earning" on every visit: a play that ran out of time earns nothing,
    // rather than the last completion's 300 again.
    store.SetInt("Earning", 0);
    ReportResult("TimeUp", 0);
    GetWorld().LoadScene(kResultScene);
}

void HudCameraScript::RateScore(int score) {
    // Three independent bands; a star once lit stays lit, and its effect is told to play while
    // its band holds (playing again is a no-op).
    auto light = [&](int index) {
        if (SceneObject* star = At(stars, index)) star->SetActive(true);
        if (ParticleSystem* effect = At(starparticles, index)) effect->Play(/*withChildren=*/true);
    };
    // With limits 100, 200 and 300, scores 100 to 200 light the first star, 210 to 300 the second,
    // and 310 or more the third. A score of 205 lights nothing new, and a jump from 50 to 320
    // lights only the third.
    if (firstStarScore <= score && score <= secondStarScore) light(0);
    if (secondStarScore + 10 <= score && score <= thirdStarScore) light(1);
    if (score >= thirdStarScore + 10) light(2);
}

// Counts from the star objects themselves instead of a separate counter, so the report agrees with
// what is switched on. Missing stars count as unlit.
int HudCameraScript::ScoreStarsLit() const {
    int lit = 0;
    for (int k = 0; k < 3; ++k)
        if (SceneObject* star = At(stars, k); star && star->ActiveSelf()) ++lit;
    return lit;
}

void HudCameraScript::ReportResult(const char* result, int earningReported) {
    if (reported_) return;  // the first end of the play is the one the result scene shows
    // Set before the report goes out and never cleared, so each later call returns at the test
    // above.
    reported_ = true;
    LevelRunReport::End(result, playSeconds_, ScoreStarsLit(), earningReported);
}

// Shows three, two and one in turn, each hidden as the next appears, and then hands over the
// controls. The waits are in game seconds, so the countdown halts while the time scale is 0.
Routine HudCameraScript::CountDown() {
    co_await WaitSeconds(kCountDownFirstSeconds);
    Show(three, true);
    co_await WaitSeconds(kCountDownStepSeconds);
    Show(three, false);
    Show(two, true);
    co_await WaitSeconds(kCountDownStepSeconds);
    Show(two, false);
    Show(one, true);
    co_await WaitSeconds(kCountDownStepSeconds);
    Show(one, false);
    Show(control, true);
}

// Freezes game time and swaps the controls for the menu; resumeFunction undoes each of these
// steps.
void HudCameraScript::pauseFunction() {
    GetWorld().time.timeScale = 0;
    isPause = true;
    Show(pauseMenu, true);
    Show(control, false);
}

void HudCameraScript::resumeFunction() {
    isPause = false;
    Show(control, true);
    Show(pauseMenu, false);
    GetWorld().time.timeScale = 1;
}

// Only freezes the game while the player decides. Both answers set the time scale back to 1.
void HudCameraScript::skipLevelButtonClick() { GetWorld().time.timeScale = 0; }

void HudCameraScript::skipLevelyesButton() {
    GetWorld().time.timeScale = 1;
    StoredSettings& store = StoredSettings::Current();
    store.SetText("GameOver", "LevelSkipped");
    store.SetInt("Earning", 0);  // a skip earns nothing either (see TimeOver)
    // The outcome is stored and reported before the scene change, which may end this object's
    // work.
    ReportResult("Skipped", 0);
    GetWorld().LoadScene(kResultScene);
}

void HudCameraScript::skipLevelNoButton() {
    GetWorld().time.timeScale = 1;
    // Answering no also closes the pause menu and shows the controls, whichever of them was open
    // before.
    resumeFunction();
}

void HudCameraScript::restart() {
    // Has to come before the wait in LoadAfterWait: that wait counts game seconds and would not
    // end at the paused scale of 0.
    GetWorld().time.timeScale = 1;
    Show(Loading, true);
    Show(pauseMenu, false);
    // The scene name is built from the stored number: 4 loads "Level4".
    StartRoutine(LoadAfterWait("Level" + std::to_string(levelpref)));
}

void HudCameraScript::Menu() {
    // As in restart, a frozen time scale would keep the wait from ending.
    GetWorld().time.timeScale = 1;
    Show(Loading, true);
    StartRoutine(LoadAfterWait("MainMenu"));
}

// Takes the name by value, because the callers pass temporaries that are gone by the time the wait
// is over. The wait leaves the loading panel on screen for a moment first.
Routine HudCameraScript::LoadAfterWait(std::string scene) {
    co_await WaitSeconds(kLeaveWaitSeconds);
    GetWorld().LoadSceneAsync(scene);
}

void HudCameraScript::switchCameraFunction() {
    CameraTarget = GetWorld().FindWithTag("MainCamera");
    // Cycles 1, 2, 3 and back to 1: 1 % 3 + 1 is 2, and 3 % 3 + 1 is 1. A value outside 1 to 3 is
    // left unchanged.
    if (cameraPosition >= 1 && cameraPosition <= 3) cameraPosition = cameraPosition % 3 + 1;
}

void HudCameraScript::LevelComplete() { StartRoutine(Finish()); }

// Waits so the finish can be seen, then stores a fixed earning. Unlike GameManager's reward, it
// does not depend on coins or a random draw.
Routine HudCameraScript::Finish() {
    co_await WaitSeconds(kFinishWaitSeconds);
    StoredSettings& store = StoredSettings::Current();
    store.SetInt("Earning", kCompletionEarning);
    store.SetText("GameOver", "LevelComplete");
    // Reports the same amount that was just stored, so the run report and the result scene agree.
    ReportResult("Complete", kCompletionEarning);
    GetWorld().LoadScene(kResultScene);
}

}  // namespace kora
