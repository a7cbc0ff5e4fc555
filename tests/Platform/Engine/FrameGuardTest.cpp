// The frame loop's promise under failure: whatever a callback throws, the frame goes on, later
// frames run, routines are swept and no "inside" flag stays raised; and the engine's main-thread
// check.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/MainThread.h"
#include "Platform/Engine/MessageQueue.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/Player.h"
#include "Platform/Engine/PlayerPrefs.h"
#include "Platform/Engine/RoutineScheduler.h"
#include "Platform/Engine/SceneManager.h"
#include "tests/support/EngineTestBase.h"
#include "tests/support/ProcessState.h"

namespace {

// Points at the running fixture's events vector and owns nothing. It is null outside the fixtures
// that set it.
std::vector<std::string>* journal = nullptr;

// With no journal set the entry is dropped, so a Witness may also be used under
// MainThreadDeathTest, which keeps no journal.
void Note(std::string entry) {
    if (journal != nullptr) journal->push_back(std::move(entry));
}

// WaitCondition and RoutineBody both fail in the routine step: the first inside the WaitUntil
// condition, the second in the resumed coroutine body. NetworkPump and SceneLoad are thrown by
// lambdas in the test, not by Thrower.
enum class Phase { Message, NetworkPump, Start, Update, WaitCondition, RoutineBody, LateUpdate, SceneLoad };
// A standard exception carries text for the log, here "boom". The other kind is a plain int, which
// a handler for std::exception does not catch, so it must be logged as "unknown exception".
enum class Thrown { Standard, NonStandard };

[[noreturn]] void Throw(Thrown kind) {
    if (kind == Thrown::Standard) throw std::runtime_error("boom");
    throw 42;
}

// Throws from the one phase it is given and records nothing, so the journal shows what ran
// besides it.
class Thrower : public Engine::MonoBehaviour {
public:
    Thrower(Phase phase, Thrown kind) : phase_(phase), kind_(kind) {}
    const Engine::MessageTable* GetMessageTable() const override {
        // One table serves all Throwers; being static, it outlives the pointer handed out here.
        static const auto table = Engine::MessageTable::Of<Thrower>({{"Boom", &Thrower::Boom}});
        return &table;
    }
    void Boom(const std::string&) { Throw(kind_); }

    // The token is a parameter, so the frame keeps it until the frame itself is destroyed.
    Engine::Routine FailingWait([[maybe_unused]] std::shared_ptr<int> token) {
        // The lambda never returns a value, so its bool type has to be written out. It copies the
        // kind instead of capturing this, so the condition does not depend on the component.
        co_await Engine::WaitUntil([kind = kind_]() -> bool { Throw(kind); });
    }
    // The wait comes first so that the exception leaves a later resume of the coroutine, not its
    // first run.
    Engine::Routine FailingBody([[maybe_unused]] std::shared_ptr<int> token) {
        co_await Engine::NextFrame();
        Throw(kind_);
    }

protected:
    void Start() override { ThrowIn(Phase::Start); }
    void Update() override { ThrowIn(Phase::Update); }
    void LateUpdate() override { ThrowIn(Phase::LateUpdate); }

private:
    // Does nothing when phase_ is not the caller's phase. With Phase::Message, for example, Start,
    // Update and LateUpdate pass quietly and only Boom throws.
    void ThrowIn(Phase phase) {
        if (phase_ == phase) Throw(kind_);
    }
    Phase phase_;
    Thrown kind_;
};

// Notes every phase it takes part in.
class Witness : public Engine::MonoBehaviour {
public:
    const Engine::MessageTable* GetMessageTable() const override {
        static const auto table = Engine::MessageTable::Of<Witness>({{"Note", &Witness::OnNote}});
        return &table;
    }
    void OnNote(const std::string&) { Note("message"); }

    // Never ends by itself, so it stays in the scheduler's count until it is stopped. The wait
    // inside the loop is what hands control back to the frame.
    Engine::Routine EveryFrame() {
        for (;;) {
            co_await Engine::NextFrame();
            Note("routine");
        }
    }
    // The healthy counterpart of FailingBody: it ends normally at its first resume, and the token
    // shows when its frame is destroyed.
    Engine::Routine OneFrame([[maybe_unused]] std::shared_ptr<int> token) { co_await Engine::NextFrame(); }

protected:
    void Start() override { Note("start"); }
    void Update() override { Note("update"); }
    void LateUpdate() override { Note("late"); }
};

struct ThrowerCase {
    const char* name;
    Phase phase;
    Thrown kind;
    const char* line;  // The exception-level log line it must produce.
    bool everyFrame;   // Throws again in the next frame.
};

// GoogleTest finds this by argument lookup and prints the case name in reports, where it would
// otherwise dump the struct's bytes.
void PrintTo(const ThrowerCase& c, std::ostream* out) { *out << c.name; }

// Keeps the order of logging and skips other log levels, so the tests can compare the whole list
// without being upset by ordinary log lines.
std::vector<std::string> ExceptionLines(const TestSupport::LogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& entry : log.Entries()) {
        if (entry.type == Engine::LogType::Exception) lines.push_back(entry.message);
    }
    return lines;
}

class FrameGuardTest : public TestSupport::EngineTestBase, public ::testing::WithParamInterface<ThrowerCase> {
protected:
    FrameGuardTest() { journal = &events; }
    // The derived destructor body runs before events is destroyed, so the journal never points at
    // a dead vector.
    ~FrameGuardTest() override { journal = nullptr; }
    std::vector<std::string> events;
};

// Runs two frames. The first holds the failure and must still reach the witness in its phases; the
// second shows that nothing stayed stuck and whether the same callback throws again.
TEST_P(FrameGuardTest, AThrowingCallbackLeavesTheRestOfTheFrameAndLaterFramesRunning) {
    const ThrowerCase& c = GetParam();
    Engine::Player& player = Engine::Player::Instance();

    // The thrower comes first in every phase, so the witness shows that the same phase goes on
    // after it as well as the later ones. Both survive the scene load.
    auto* throwerObject = Engine::GameObject::Create("Thrower");
    Engine::GameObject::DontDestroyOnLoad(throwerObject);
    auto* thrower = throwerObject->AddComponent<Thrower>(c.phase, c.kind);
    auto* witnessObject = Engine::GameObject::Create("Witness");
    Engine::GameObject::DontDestroyOnLoad(witnessObject);
    auto* witness = witnessObject->AddComponent<Witness>();

    // The weak pointers watch the coroutine frames from outside: each expires once the frame
    // holding the token is destroyed. In cases that start no failing routine, the thrower's token
    // already dies at the reset below.
    auto throwerToken = std::make_shared<int>();
    std::weak_ptr<int> throwerFrame = throwerToken;
    if (c.phase == Phase::WaitCondition)
        thrower->StartCoroutine(thrower->FailingWait(std::move(throwerToken)));
    if (c.phase == Phase::RoutineBody) thrower->StartCoroutine(thrower->FailingBody(std::move(throwerToken)));
    throwerToken.reset();  // Only a started routine's frame holds it now.
    auto witnessToken = std::make_shared<int>();
    std::weak_ptr<int> witnessFrame = witnessToken;
    witness->StartCoroutine(witness->OneFrame(std::move(witnessToken)));
    witness->StartCoroutine(witness->EveryFrame());

    // The throwing pump is added ahead of the noting one, so "pump" in the journal shows that the
    // remaining pumps still ran.
    if (c.phase == Phase::NetworkPump) player.AddNetworkPump([kind = c.kind] { Throw(kind); });
    player.AddNetworkPump([] { Note("pump"); });
    // Messages are only queued here and delivered in the next Step. Boom goes in first, so Note
    // arrives only if delivery goes on after the failure.
    if (c.phase == Phase::Message) Engine::SendMessage("Thrower", "Boom", "");
    Engine::SendMessage("Witness", "Note", "");
    if (c.phase == Phase::SceneLoad) {
        // The builder notes "scene" before it throws, which proves that it was really entered.
        // LoadScene only asks for the load; the builder runs at the end of the Step below.
        Engine::SceneManager::RegisterScene("Broken", [kind = c.kind] {
            Note("scene");
            Throw(kind);
        });
        Engine::SceneManager::LoadScene("Broken");
    }

    Step();
    // This is the order of phases within one frame. A component gets Start and its first Update in
    // the same frame, and a requested scene load comes after LateUpdate.
    std::vector<std::string> firstFrame = {"message", "pump", "start", "update", "routine", "late"};
    if (c.phase == Phase::SceneLoad) firstFrame.push_back("scene");
    EXPECT_EQ(events, firstFrame);
    EXPECT_FALSE(player.inFrame());
    EXPECT_EQ(ExceptionLines(log), std::vector<std::string>{c.line});
    // Both routines that ended in this frame were swept: their frames are gone.
    EXPECT_TRUE(witnessFrame.expired());
    EXPECT_TRUE(throwerFrame.expired());
    // Only EveryFrame is left. The two routine cases start three routines, the failing one,
    // OneFrame and EveryFrame, and the first two have ended; the other cases start two and one has
    // ended.
    EXPECT_EQ(Engine::RoutineScheduler::Instance().RunningCount(), 1u);

    // The journal is emptied but the log is not, so the line count checked below covers both
    // frames.
    events.clear();
    Engine::SendMessage("Witness", "Note", "");
    Step();
    // No "start" this time, since Start runs once per component, and no "scene", since the load
    // request was used up by the failed attempt.
    EXPECT_EQ(events, (std::vector<std::string>{"message", "pump", "update", "routine", "late"}));
    EXPECT_FALSE(player.inFrame());
    // Round brackets pick the count-and-value constructor: PumpStd expects "Network pump: boom"
    // twice, StartStd expects "Start: boom" once.
    std::vector<std::string> lines(c.everyFrame ? 2 : 1, c.line);
    EXPECT_EQ(ExceptionLines(log), lines);
    // EveryFrame would otherwise still be running at teardown, where the fixture's leftover check
    // reports running routines as a failure.
    witness->StopAllCoroutines();
}

// Pumps, Update and LateUpdate are called again in the second frame and so throw twice. A message
// is delivered once, Start runs once, a routine that threw is gone, and a failed scene load is not
// tried again.
const ThrowerCase kThrowers[] = {
    {"MessageStd", Phase::Message, Thrown::Standard, "Message Thrower.Boom: boom", false},
    {"MessageNonStd", Phase::Message, Thrown::NonStandard, "Message Thrower.Boom: unknown exception", false},
    {"PumpStd", Phase::NetworkPump, Thrown::Standard, "Network pump: boom", true},
    {"PumpNonStd", Phase::NetworkPump, Thrown::NonStandard, "Network pump: unknown exception", true},
    {"StartStd", Phase::Start, Thrown::Standard, "Start: boom", false},
    {"StartNonStd", Phase::Start, Thrown::NonStandard, "Start: unknown exception", false},
    {"UpdateStd", Phase::Update, Thrown::Standard, "Update: boom", true},
    {"UpdateNonStd", Phase::Update, Thrown::NonStandard, "Update: unknown exception", true},
    {"WaitConditionStd", Phase::WaitCondition, Thrown::Standard, "Routine wait condition: boom", false},
    {"WaitConditionNonStd", Phase::WaitCondition, Thrown::NonStandard,
     "Routine wait condition: unknown exception", false},
    {"RoutineStd", Phase::RoutineBody, Thrown::Standard, "Routine: boom", false},
    {"RoutineNonStd", Phase::RoutineBody, Thrown::NonStandard, "Routine: unknown exception", false},
    {"LateUpdateStd", Phase::LateUpdate, Thrown::Standard, "LateUpdate: boom", true},
    {"LateUpdateNonStd", Phase::LateUpdate, Thrown::NonStandard, "LateUpdate: unknown exception", true},
    {"SceneLoadStd", Phase::SceneLoad, Thrown::Standard, "Scene load Broken: boom", false},
    {"SceneLoadNonStd", Phase::SceneLoad, Thrown::NonStandard, "Scene load Broken: unknown exception", false},
};

// The case name becomes the end of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Throwers, FrameGuardTest, ::testing::ValuesIn(kThrowers),
                         [](const ::testing::TestParamInfo<ThrowerCase>& info) { return info.param.name; });

class BootGuardTest : public TestSupport::EngineTestBase {
protected:
    BootGuardTest() { journal = &events; }
    ~BootGuardTest() override { journal = nullptr; }
    std::vector<std::string> events;
};

// Boots once per row, with either the hook before the scene or the scene's builder throwing.
// Whichever it is, the hook after the scene load must run and the player must count as booted.
TEST_F(BootGuardTest, AThrowingHookOrFirstSceneLeavesTheLaterStartupPhasesRunning) {
    struct Case {
        const char* name;
        bool hookThrows;  // Otherwise the first scene's builder throws.
        Thrown kind;
        const char* line;
    };
    const Case cases[] = {
        {"hook, std", true, Thrown::Standard, "Start-up hook early: boom"},
        {"hook, non-std", true, Thrown::NonStandard, "Start-up hook early: unknown exception"},
        {"scene, std", false, Thrown::Standard, "Scene load First: boom"},
        {"scene, non-std", false, Thrown::NonStandard, "Scene load First: unknown exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hooks, scenes and the player are process-wide. Without this reset the hooks of the row
        // before would run again and note "early" twice.
        TestSupport::ResetProcessState();
        log.Clear();
        events.clear();
        Engine::Player& player = Engine::Player::Instance();
        // The row is captured by copy because the player stores the hook and runs it later.
        player.AddStartupHook(Engine::StartupPhase::BeforeSceneLoad, "early", [c] {
            Note("early");
            if (c.hookThrows) Throw(c.kind);
        });
        player.AddStartupHook(Engine::StartupPhase::AfterSceneLoad, "late", [] { Note("late"); });
        // Splash is made before the throw, so the checks below can see whether a half-built scene
        // is kept.
        Engine::SceneManager::RegisterScene("First", [c] {
            Engine::GameObject::Create("Splash")->AddComponent<Witness>();
            if (!c.hookThrows) Throw(c.kind);
        });
        player.Boot("First");
        // The witness has noted nothing yet: Boot builds the scene, but Start waits for the first
        // Step.
        EXPECT_EQ(events, (std::vector<std::string>{"early", "late"}));
        EXPECT_EQ(ExceptionLines(log), std::vector<std::string>{c.line});
        // What the builder made before it threw stays the scene.
        EXPECT_NE(Engine::GameObject::Find("Splash"), nullptr);
        EXPECT_EQ(Engine::SceneManager::activeSceneName(), "First");
        EXPECT_TRUE(player.booted());
        Step();
        // The two "late" entries have different sources: the first is the start-up hook, the last
        // is the witness's LateUpdate.
        EXPECT_EQ(events, (std::vector<std::string>{"early", "late", "start", "update", "late"}));
    }
}

// Joining makes the call synchronous, so the work may capture the caller's locals by reference and
// its results can be read right after the return.
void OnAnotherThread(const std::function<void()>& work) { std::thread(work).join(); }

// A pattern for EXPECT_DEATH, which looks for it in the dying process's error output. Thread ids
// differ from run to run, so any digits match.
std::string CheckFailure(const std::string& operation) {
    return operation + " called on thread [0-9]+, but the engine's main thread is [0-9]+";
}

class MainThreadDeathTest : public TestSupport::EngineTestBase {
protected:
    // This style runs the test binary again for each death check instead of only forking, which
    // suits statements that start threads of their own.
    MainThreadDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(MainThreadDeathTest, EngineWorkOnAnotherThreadAbortsNamingTheOperation) {
#ifdef NDEBUG
    GTEST_SKIP() << "the main-thread check is compiled out of optimised builds";
#endif
    // Made on the main thread, so that the rows which need an existing object fail in the
    // operation they name and not while setting it up.
    auto* object = Engine::GameObject::Create("Owner");
    auto* owner = object->AddComponent<Witness>();
    struct Case {
        const char* operation;
        std::function<void()> work;
    };
    const Case cases[] = {
        {"GameObject::Create", [] { Engine::GameObject::Create("Stray"); }},
        {"GameObject::AddComponent", [object] { object->AddComponent<Witness>(); }},
        {"GameObject::Instantiate", [object] { Engine::GameObject::Instantiate(object); }},
        {"Object::Destroy", [object] { Engine::Object::Destroy(object); }},
        {"Player::Step", [] { Engine::Player::Instance().Step(0.1); }},
        {"StartCoroutine", [owner] { owner->StartCoroutine(owner->EveryFrame()); }},
        {"PlayerPrefs::SetInt", [] { Engine::PlayerPrefs::SetInt("key", 1); }},
        {"PlayerPrefs::DeleteAll", [] { Engine::PlayerPrefs::DeleteAll(); }},
        {"PlayerPrefs::Save", [] { Engine::PlayerPrefs::Save(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // The abort happens in a child process. This process goes on to the next row with its
        // object untouched, even after the Destroy row.
        EXPECT_DEATH(OnAnotherThread(c.work), CheckFailure(c.operation));
    }
}

TEST_F(MainThreadDeathTest, TheThreadThatBootsIsTheMainThread) {
#ifdef NDEBUG
    GTEST_SKIP() << "the main-thread check is compiled out of optimised builds";
#endif
    // The first death check boots only inside its child process, so this process is still unbooted
    // when it calls Boot itself further down.
    Engine::SceneManager::RegisterScene("Empty", [] {});
    // Booted elsewhere, the initial thread may no longer step the player.
    EXPECT_DEATH(
        {
            OnAnotherThread([] { Engine::Player::Instance().Boot("Empty"); });
            Engine::Player::Instance().Step(0.1);
        },
        CheckFailure("Player::Step"));
    // Booted here, no other thread may boot again.
    Engine::Player::Instance().Boot("Empty");
    EXPECT_DEATH(OnAnotherThread([] { Engine::Player::Instance().Boot("Empty"); }),
                 CheckFailure("Player::Boot"));
}

class MainThreadTest : public TestSupport::EngineTestBase {
protected:
    MainThreadTest() { journal = &events; }
    ~MainThreadTest() override { journal = nullptr; }
    std::vector<std::string> events;
};

TEST_F(MainThreadTest, AnotherThreadMayStillPostMessagesForTheNextFrame) {
    Engine::SceneManager::RegisterScene(
        "First", [] { Engine::GameObject::Create("Witness")->AddComponent<Witness>(); });
    Engine::Player::Instance().Boot("First");
    // Starts as true so that the false expected below can only come from the other thread having
    // run.
    bool postedFromMain = true;
    OnAnotherThread([&postedFromMain] {
        postedFromMain = Engine::MainThread::IsCurrent();
        Engine::SendMessage("Witness", "Note", "");
    });
    EXPECT_FALSE(postedFromMain);
    EXPECT_TRUE(Engine::MainThread::IsCurrent());
    Step();
    // The message comes before "start": it was queued before the frame began, and delivery
    // precedes the witness's first Start.
    EXPECT_EQ(events, (std::vector<std::string>{"message", "start", "update", "late"}));
}

}  // namespace
