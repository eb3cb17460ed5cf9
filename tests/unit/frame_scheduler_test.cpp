/*
 * Tests a slot-based tick scheduler. RegisterTick puts a callback and an interval in the global
 * TickSlots table and stamps the slot with the clock's current time. RunDueTicks(now) calls each
 * callback whose slot is more than its interval old, then restamps the slot with that now. The
 * fixture installs a fake clock starting at 100000 ms as the platform clock, and it empties
 * TickSlots and the firings record before every test, so RegisterTick, RecordFiring and the frame
 * loops all read one time. Later tests cover TimeUntilDue, the headless message wait and the
 * event-driven RunFrameLoop, and they replay one scripted keyboard session through a polling loop
 * and through RunFrameLoop to show that each tick sees the same keys in both.
 */
#include "platform/Application.h"
#include "platform/Clock.h"
#include "runtime/MyTime.h"
#include "game/UnitForm.h"
#include "runtime/UnitGetKey.h"
#include "support/GameRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Holds the clock readings taken by RecordFiring, one per callback run; tests check its size and
// values.
std::vector<std::uint32_t> firings;
Platform::TFakeClock* clock = nullptr;

// Records the fake clock's time, not the now handed to RunDueTicks, so in the loop tests it shows
// where the clock stood at each firing.
void RecordFiring() { firings.push_back(clock->NowMs()); }

class FrameScheduler : public ::testing::Test {
protected:
    // Every RegisterTick in the fixture stamps its slot with 100000 ms, unless a test first
    // advances or replaces the clock.
    Platform::TFakeClock fake{100000};
    void SetUp() override
    {
        clock = &fake;
        // Installed before any registration, since RegisterTick and the loops read the platform
        // clock.
        Platform::UseClock(&fake);
        firings.clear();
        // TickSlots is global, so a slot left by an earlier test would otherwise fire here.
        TickSlots.clear();
    }
    // Uninstalls the fake before the fixture and its clock are destroyed, so no later clock
    // reading reaches it.
    void TearDown() override { Platform::UseClock(nullptr); }
};

// Registered at 100000 with interval 50, the slot is 50 ms old at 100050 and does not fire. At
// 100051 it is 51 ms old, fires and is restamped 100051, so it next fires at 100102, which gives a
// 51 ms cadence.
TEST_F(FrameScheduler, FirstFiringComesStrictlyAfterOneInterval)
{
    RegisterTick(1, 50, RecordFiring);
    RunDueTicks(100050);
    EXPECT_TRUE(firings.empty());
    RunDueTicks(100051);
    EXPECT_EQ(firings.size(), 1u);
    RunDueTicks(100101);
    EXPECT_EQ(firings.size(), 1u) << "the next due time counts from the pass that ran it";
    RunDueTicks(100102);
    EXPECT_EQ(firings.size(), 2u);
}

// A 5000 ms gap fires the slot once, at 105000, and restamps it there. At 105050 it is only 50 ms
// old, so the next firing waits for 105051 and the missed intervals are never made up.
TEST_F(FrameScheduler, StallIsNotCaughtUp)
{
    RegisterTick(1, 50, RecordFiring);
    RunDueTicks(105000);
    RunDueTicks(105001);
    RunDueTicks(105050);
    EXPECT_EQ(firings.size(), 1u);
    RunDueTicks(105051);
    EXPECT_EQ(firings.size(), 2u);
}

// Slots 0 to 4 get a null callback and zero interval, and RunDueTicks passes over them while slot
// 5 still fires.
TEST_F(FrameScheduler, RegisteringBeyondTheEndGrowsTheTableWithEmptySlots)
{
    RegisterTick(5, 50, RecordFiring);
    ASSERT_EQ(TickSlots.size(), 6u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(TickSlots[i].Callback, nullptr);
        EXPECT_EQ(TickSlots[i].Interval, 0);
    }
    RunDueTicks(100051);
    EXPECT_EQ(firings.size(), 1u);
}

TEST_F(FrameScheduler, NonPositiveIntervalNeverFires)
{
    // Registering slot 1 again replaces the previous entry, so each pass of the loop tests one
    // interval on its own.
    for (int interval : {0, -5}) {
        RegisterTick(1, interval, RecordFiring);
        RunDueTicks(200000);
        EXPECT_TRUE(firings.empty()) << "interval " << interval;
    }
}

TEST_F(FrameScheduler, ClockWrapIsHarmless)
{
    // Assigns into the installed object, so the platform clock's pointer stays valid while the
    // time jumps to 16 ms before the 32-bit wrap.
    fake = Platform::TFakeClock(0xFFFFFFF0u);
    RegisterTick(1, 50, RecordFiring);
    RunDueTicks(0x00000022u);  // 50 ms after registration, across the wrap
    EXPECT_TRUE(firings.empty());
    // In unsigned 32-bit arithmetic, 0x23 minus 0xFFFFFFF0 is 51, so the slot fires just past the
    // wrap as it would anywhere else.
    RunDueTicks(0x00000023u);
    EXPECT_EQ(firings.size(), 1u);
}

// The expected results match reading now minus the stamp as a signed 32-bit age. 99999 against
// 100000 is -1 and 0xFFFFFFF0 against 0x10 is -32, so neither is due. 0x23 against 0xFFFFFFF0 is
// +51, so it is due.
TEST_F(FrameScheduler, ALastTimeLaterThanNowIsNotYetDue)
{
    struct TCase {
        std::uint32_t registeredAt, now;
        bool fires;
    };
    const TCase cases[] = {
        {100000, 99999, false},         // the clock read before the registration
        {100000, 50000, false},         // far behind: still not a huge elapsed time
        {0x00000010u, 0xFFFFFFF0u, false},  // behind, across the wrap
        {0xFFFFFFF0u, 0x00000023u, true},   // 51 ms on, across the wrap
        {100000, 100051, true},
    };
    for (const TCase& c : cases) {
        firings.clear();
        fake = Platform::TFakeClock(c.registeredAt);
        RegisterTick(1, 50, RecordFiring);
        RunDueTicks(c.now);
        EXPECT_EQ(firings.size(), c.fires ? 1u : 0u) << "registered at " << c.registeredAt << ", now " << c.now;
    }
}

// A negative slot must throw std::out_of_range before the table is touched, which leaves the
// table's size unchanged.
TEST_F(FrameScheduler, ANegativeSlotIsAnError)
{
    const std::size_t slots = TickSlots.size();
    EXPECT_THROW(RegisterTick(-1, 50, RecordFiring), std::out_of_range);
    EXPECT_EQ(TickSlots.size(), slots) << "nothing registered";
}

void ReRegisterItself();
// Runs from inside RunDueTicks and registers slot 1 anew, which stamps the slot with the clock's
// time at that moment.
void ReRegisterItself()
{
    RecordFiring();
    RegisterTick(1, 50, ReRegisterItself);
}

// The re-registration inside the callback stamps 101000, yet after the pass the slot holds 100051,
// the now given to RunDueTicks: the pass's stamp is the one kept.
TEST_F(FrameScheduler, LastTimeIsThePassTimeEvenAfterReRegistration)
{
    RegisterTick(1, 50, ReRegisterItself);
    fake.Advance(1000);  // registration inside the callback reads this later clock
    RunDueTicks(100051);
    EXPECT_EQ(TickSlots[1].LastTime, 100051u);
}

// Two calls to StartFrameLoop leave a single WM_FRAMELOOP in the queue, and each call clears the
// slots, including the registration made between the calls.
TEST_F(FrameScheduler, StartFrameLoopPostsOnceAndEmptiesSlotsEveryTime)
{
    Application::Initialize(Application::TBackend::Headless);
    std::vector<std::uint32_t> seen;
    // Records every message delivered to the form, so the test can count the frame-loop messages
    // posted.
    struct TProbe final : TForm {
        std::vector<std::uint32_t>* seen;
        void WndProc(std::uint32_t m) override { seen->push_back(m); }
    } probe;
    probe.seen = &seen;
    Application::CreateForm(probe);
    RegisterTick(1, 50, RecordFiring);
    StartFrameLoop(probe);
    RegisterTick(1, 50, RecordFiring);
    StartFrameLoop(probe);
    EXPECT_EQ(TickSlots[1].Callback, nullptr);
    Application::ProcessMessages();
    EXPECT_EQ(seen, std::vector<std::uint32_t>{WM_FRAMELOOP});
    Application::Finalize();
}

TEST_F(FrameScheduler, LoopWaitsForTheNextDueSlotAndEndsOnTermination)
{
    Application::Initialize(Application::TBackend::Headless);
    TForm form;
    Application::CreateForm(form);
    std::int32_t passes = 0;
    // The headless backend calls this source once per loop pass, and the close on the 200th pass
    // ends RunFrameLoop.
    Headless::SetEventSource([&] {
        if (++passes == 200) Headless::Close();
    });
    RegisterTick(1, 50, RecordFiring);
    RunFrameLoop();
    // Each pass waits on the fake clock until the slot is due, to the millisecond.
    ASSERT_EQ(firings.size(), 199u);
    // Firings fall 51 ms apart starting at 100051, which is the strict-after rule with no drift,
    // so each wait must stop exactly on the due millisecond.
    for (std::size_t i = 0; i < firings.size(); ++i) EXPECT_EQ(firings[i], 100051u + 51u * i) << "firing " << i;
    EXPECT_EQ(passes, 200);
    Application::Finalize();
}

// TimeUntilDue counts from the stamp the way RunDueTicks decides. A slot stamped 100000 with
// interval 50 is due at 100051, so the wait is 51 at 100000, 1 at 100050, 0 from 100051 on, and 52
// when the clock reads 99999.
TEST_F(FrameScheduler, TimeUntilDueIsTheEarliestLiveSlotNeverPastIt)
{
    struct TCase {
        const char* what;
        std::uint32_t now;
        std::uint32_t expected;
    };
    const TCase cases[] = {
        {"just registered", 100000, 51},
        {"one millisecond short", 100050, 1},
        {"due", 100051, 0},
        {"overdue", 105000, 0},
        {"the clock read before the registration", 99999, 52},
    };
    RegisterTick(1, 50, RecordFiring);
    for (const TCase& c : cases) EXPECT_EQ(TimeUntilDue(c.now), c.expected) << c.what;

    // Slot 3 with interval 20 is due at 100021 and sets the wait. Slot 4's zero interval never
    // fires, so it sets no deadline.
    RegisterTick(3, 20, RecordFiring);
    RegisterTick(4, 0, RecordFiring);
    EXPECT_EQ(TimeUntilDue(100000), 21u) << "the earliest of the live slots";
    TickSlots.clear();
    EXPECT_EQ(TimeUntilDue(100000), IdleWaitMs) << "an empty table waits a bounded time for events";
    RegisterTick(1, 3600000, RecordFiring);
    EXPECT_EQ(TimeUntilDue(100000), IdleWaitMs) << "so does a long interval";
    // Here now is 2^31 ms before the stamp and the interval is INT32_MAX, so both the age and the
    // interval plus one sit at the ends of the 32-bit range. The expected cap shows neither wraps
    // into a short wait.
    RegisterTick(1, INT32_MAX, RecordFiring);
    EXPECT_EQ(TimeUntilDue(100000 - 0x80000000u), IdleWaitMs) << "no overflow at the extremes";
}

// What the next ProcessMessages must do ends the wait at once; otherwise the
// headless wait sleeps the whole timeout on the clock.
TEST_F(FrameScheduler, WaitReturnsAtOnceWhenWorkIsWaiting)
{
    struct TCase {
        const char* what;
        std::function<void(TForm&)> prepare;
        std::uint32_t slept;
    };
    // Only the first case leaves nothing to deliver, so the headless wait sleeps its full 40 ms on
    // the fake clock; every other case must return without advancing it.
    const TCase cases[] = {
        {"nothing waiting", [](TForm&) {}, 40},
        {"a posted message", [](TForm&) { Application::PostMessage(WM_FRAMELOOP + 1); }, 0},
        {"a key event", [](TForm&) { Headless::KeyDown(90); }, 0},
        {"a drawing not yet shown", [](TForm& f) { f.Canvas().FillRect({0, 0, 4, 4}); }, 0},
        {"the close request",
         [](TForm&) {
             // The close is processed here, so the wait begins with the application already
             // closing.
             Headless::Close();
             Application::ProcessMessages();
         },
         0},
    };
    for (const TCase& c : cases) {
        Application::Initialize(Application::TBackend::Headless);
        TForm form;
        // At 8 by 8 pixels, the 4 by 4 fill in one case lies inside the client area.
        form.SetClientSize(8, 8);
        Application::CreateForm(form);
        // Drains what creating the form queued, so only each case's own preparation can cut the
        // wait short.
        Application::ProcessMessages();
        c.prepare(form);
        const std::uint32_t before = fake.NowMs();
        Application::WaitMessage(40);
        EXPECT_EQ(fake.NowMs() - before, c.slept) << c.what;
        Application::Finalize();
    }
}

// A player at the keyboard on the fake clock: each scripted event arrives at
// its time, and, as with the window's wait for events, a sleep ends when one
// arrives. A callback may also stall the clock (a modal box, a dragged window).
class TPlayerClock final : public Platform::TClock {
public:
    enum class TKind { Down, Up, Close };
    struct TEvent {
        std::uint32_t at;
        TKind kind;
        std::uint8_t key;
    };
    // The script must be in ascending time order, because SleepMs stops delivering at the first
    // event later than the clock.
    TPlayerClock(std::uint32_t start, std::vector<TEvent> script) : now_(start), script_(std::move(script)) {}
    std::uint32_t NowMs() override { return now_; }
    void SleepMs(std::uint32_t ms) override
    {
        const std::uint32_t wake = now_ + ms;
        // Only an event strictly before the wake time cuts the sleep short. An event exactly at
        // the wake time is delivered by the loop below after the full sleep.
        const bool woken = next_ < script_.size() && script_[next_].at < wake;
        // Sleeping 51 ms from 100000 with an event at 100020 stops at 100020. The max keeps the
        // clock from going back after a Stall has carried it past an undelivered event: at 105102,
        // with an event at 100300, it stays at 105102.
        now_ = woken ? std::max(now_, script_[next_].at) : wake;
        // Delivers every event due by the new time, so two events at the same millisecond, such as
        // a key and its auto-repeat, arrive in one sleep.
        for (; next_ < script_.size() && script_[next_].at <= now_; ++next_) Deliver(script_[next_]);
    }
    // Moves the clock without delivering anything, so the events it passes wait for the next
    // SleepMs.
    void Stall(std::uint32_t ms) { now_ += ms; }

private:
    std::uint32_t now_;
    std::vector<TEvent> script_;
    std::size_t next_ = 0;

    static void Deliver(const TEvent& e)
    {
        if (e.kind == TKind::Down) Headless::KeyDown(e.key);
        else if (e.kind == TKind::Up) Headless::KeyUp(e.key);
        else Headless::Close();
    }
};

// What one tick saw: its clock, the Z key read as held, and a confirm press
// read (and consumed) as the scenes read them.
struct TTickSeen {
    std::uint32_t at;
    bool zHeld, confirmed, leftHeld;
    // Defaulted equality lets whole tick lists be compared with EXPECT_EQ, and PrintTo below makes
    // a mismatch readable.
    bool operator==(const TTickSeen&) const = default;
};
void PrintTo(const TTickSeen& t, std::ostream* os)
{
    *os << t.at << (t.zHeld ? " Z" : "") << (t.confirmed ? " confirm" : "") << (t.leftHeld ? " Left" : "");
}
std::vector<TTickSeen> ticksSeen;
TPlayerClock* playerClock = nullptr;
// The 1-based tick count at which SeeKeys stalls the clock. A value of 0 never matches, since the
// list already holds an entry when it is checked.
std::uint32_t stallAtTick = 0;

void SeeKeys()
{
    // ConfirmPushed consumes the press, so a confirm shows only in the first tick that reads it.
    ticksSeen.push_back({playerClock->NowMs(), GetKeyFlag(90), ConfirmPushed(), GetKeyFlag(37)});
    // The stall happens inside the tick callback, the way a modal box would block it.
    if (ticksSeen.size() == stallAtTick) playerClock->Stall(5000);
}

// The loop as it was: a one-millisecond sleep every pass.
void RunPollingLoop()
{
    // Each pass sleeps one millisecond, so the polling loop makes a pass for every millisecond of
    // the script, and it checks termination only after that pass's due ticks have run.
    for (;;) {
        Application::ProcessMessages();
        Platform::SleepMs(1);
        RunDueTicks(Platform::ClockMs());
        if (Application::Terminated()) return;
    }
}

struct TLoopRun {
    std::vector<TTickSeen> ticks;
    std::int32_t passes = 0;
};

// Runs one loop against a fresh player clock, key table and headless application, so the polling
// run and the waiting run start from the same state.
TLoopRun RunScripted(void (*loop)(), const std::vector<TPlayerClock::TEvent>& script, std::uint32_t stallAt = 0)
{
    TPlayerClock player(100000, script);
    playerClock = &player;
    stallAtTick = stallAt;
    ticksSeen.clear();
    ClearKeys();
    // Installed before Initialize, so the application reads the player clock from the start.
    Platform::UseClock(&player);
    Application::Initialize(Application::TBackend::Headless);
    struct TKeyForm final : TForm {
        // Forwards the headless key events into the key table that the ticks read.
        void FormKeyDown(std::uint8_t key) override { KeyTableKeyDown(key); }
        void FormKeyUp(std::uint8_t key) override { KeyTableKeyUp(key); }
    } form;
    Application::CreateForm(form);
    TLoopRun run;
    Headless::SetEventSource([&] { ++run.passes; });
    // Slot 1 at interval 50, stamped 100000, puts ticks at 100051, 100102 and every 51 ms after.
    RegisterTick(1, 50, SeeKeys);
    loop();
    Application::Finalize();
    // Uninstalled before the player clock goes out of scope.
    Platform::UseClock(nullptr);
    run.ticks = ticksSeen;
    return run;
}

TEST(FrameLoopWait, SameTicksSeeTheSameKeysAsThePollingLoop)
{
    using K = TPlayerClock::TKind;
    // Ticks fall at 100051, 100102, 100153, 100204, 100255, ...
    const std::vector<TPlayerClock::TEvent> script = {
        {100020, K::Down, 90},   // Z held over several ticks
        {100101, K::Down, 32},   // Space one millisecond before a tick: seen by it
        {100102, K::Up, 32},     // released as that tick falls due
        {100140, K::Up, 90},
        {100160, K::Down, 37},   // a tap between two ticks: never seen
        {100170, K::Up, 37},
        {100204, K::Down, 13},   // Enter as a tick falls due: seen by the next one
        {100204, K::Down, 13},   // its auto-repeat
        {100230, K::Down, 90},
        {100290, K::Up, 13},
        {100300, K::Down, 32},
        {100380, K::Close, 0},
    };
    // Both loops get the same script, and the polling loop's ticks serve as the reference.
    const TLoopRun polled = RunScripted(RunPollingLoop, script);
    const TLoopRun waited = RunScripted(RunFrameLoop, script);
    ASSERT_EQ(polled.ticks.size(), 7u);
    EXPECT_EQ(waited.ticks, polled.ticks);
    const TTickSeen expected[] = {
        {100051, true, false, false}, {100102, true, true, false}, {100153, false, false, false},
        {100204, false, false, false}, {100255, true, true, false}, {100306, true, true, false},
        {100357, true, false, false},
    };
    for (std::size_t i = 0; i < waited.ticks.size(); ++i) EXPECT_EQ(waited.ticks[i], expected[i]) << "tick " << i;
    // Polling makes a pass every millisecond, over 350 in the script's span, while the waiting
    // loop may make at most two passes for each tick or event.
    EXPECT_GT(polled.passes, 350);
    EXPECT_LE(waited.passes, 2 * std::int32_t(waited.ticks.size() + script.size())) << "no pass without a tick or an event";
}

TEST(FrameLoopWait, AStallIsNotCaughtUpAndTheCadenceResumes)
{
    using K = TPlayerClock::TKind;
    const TLoopRun run = RunScripted(RunFrameLoop, {{100300, K::Down, 90}, {110000, K::Close, 0}}, 2);
    // The second tick stalls the clock by 5 s, past the key press.
    ASSERT_GE(run.ticks.size(), 5u);
    EXPECT_EQ(run.ticks[1].at, 100102u);
    // The stall ends at 105102, and the second tick's stamp of 100102 makes the third tick due at
    // once. It fires a single time, not once for each missed interval, and the 51 ms cadence then
    // carries on from it.
    EXPECT_EQ(run.ticks[2].at, 105102u) << "once at once, not a hundred times";
    EXPECT_FALSE(run.ticks[2].zHeld) << "the press is handled after the late tick";
    EXPECT_EQ(run.ticks[3].at, 105153u);
    EXPECT_TRUE(run.ticks[3].zHeld);
    EXPECT_EQ(run.ticks[4].at, 105204u);
}

// With the clock at 100000 and the report time at 0, the first call shows a figure of 1 at once.
// After that, -2 comes 500 ms after the figure and -1 on the other calls. At 1000 ms the figure 6
// counts the six calls since the first, this one included.
TEST_F(FrameScheduler, FrameCounterShowsFigureThenBlankThenFigure)
{
    // First figure at once (report time starts at 0), counting this frame.
    EXPECT_EQ(CountFrame(), 1);
    struct TStep {
        std::uint32_t advance;
        std::int32_t expected;
    };
    const TStep steps[] = {
        {100, -1}, {399, -1}, {1, -2}, {100, -1}, {399, -1}, {1, 6},
    };
    for (const TStep& s : steps) {
        fake.Advance(s.advance);
        EXPECT_EQ(CountFrame(), s.expected) << "at " << fake.NowMs();
    }
}

// Key 80 stands for P. ToggleFps acts only on a fresh press and consumes it, so holding the key
// changes nothing, and hiding the figure puts the window's title back in place of the fps caption.
TEST(FrameRate, PTogglesTheFigureAndHidingRestoresTheCaption)
{
    TGameRuntime runtime;
    TFormMain& form = runtime.Form();
    KeyTableKeyDown(80);
    ToggleFps();
    EXPECT_TRUE(FpsVisible);
    EXPECT_FALSE(GetKeyFlag(80)) << "the press is consumed";
    form.showFPS();
    EXPECT_EQ(form.Caption(), "1fps");
    ToggleFps();
    EXPECT_TRUE(FpsVisible) << "still held: no new press";
    KeyTableKeyUp(80);
    KeyTableKeyDown(80);
    ToggleFps();
    EXPECT_FALSE(FpsVisible);
    EXPECT_EQ(form.Caption(), "Korvalen");
}

}  // namespace
