/*
 * Drives the player loop frame by frame with Step and checks the order in which messages, network
 * pumps, lifecycle callbacks and coroutines run. Recorder components and test lambdas write short
 * strings through Note into a journal owned by the fixture, and the tests compare it with the
 * expected sequence. Thrower raises exceptions from a handler, an update and a coroutine to show
 * that later frames still run. Tests often clear the journal after setting up, because adding a
 * component already records Awake and OnEnable.
 */
#include "Platform/Engine/Player.h"

#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/MessageQueue.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/SceneManager.h"
#include "tests/support/EngineTestBase.h"

namespace {

// Points at the running fixture's events and is null between tests; Note drops its entry when it
// is null.
std::vector<std::string>* journal = nullptr;

// The fixture's teardown destroys the scene after the journal is gone.
void Note(std::string entry) {
    if (journal != nullptr) journal->push_back(std::move(entry));
}

// Records each callback as "tag.Name", so entries from several components can be told apart in one
// journal.
class Recorder : public Engine::MonoBehaviour {
public:
    explicit Recorder(std::string tag = "r") : tag_(std::move(tag)) {}
    const Engine::MessageTable* GetMessageTable() const override {
        // A function-local static is built once and shared by all Recorders, and its address stays
        // valid after the call returns.
        static const auto table = Engine::MessageTable::Of<Recorder>({{"Ping", &Recorder::Ping}});
        return &table;
    }
    void Ping(const std::string& text) { Note(tag_ + ".Ping(" + text + ")"); }
    // Read in Start, so it must be set after AddComponent and before the first Step.
    bool startRoutine = false;

protected:
    void Awake() override { Note(tag_ + ".Awake"); }
    void OnEnable() override { Note(tag_ + ".OnEnable"); }
    void Start() override {
        Note(tag_ + ".Start");
        if (startRoutine) StartCoroutine(Tick());
    }
    void Update() override { Note(tag_ + ".Update"); }
    void LateUpdate() override { Note(tag_ + ".LateUpdate"); }
    void OnDisable() override { Note(tag_ + ".OnDisable"); }
    void OnDestroy() override { Note(tag_ + ".OnDestroy"); }

private:
    // The two entries lie on either side of the co_await, which shows the frame the routine began
    // in and the one it resumed in.
    Engine::Routine Tick() {
        Note(tag_ + ".routine-begin");
        co_await Engine::NextFrame();
        Note(tag_ + ".routine-resumed");
    }
    std::string tag_;
};

class Thrower : public Engine::MonoBehaviour {
public:
    const Engine::MessageTable* GetMessageTable() const override {
        static const auto table = Engine::MessageTable::Of<Thrower>({{"Boom", &Thrower::Boom}});
        return &table;
    }
    void Boom(const std::string&) { throw std::runtime_error("handler boom"); }
    int updates = 0;

protected:
    void Start() override { StartCoroutine(Fail()); }
    // The count goes up before the throw, so the failing frame is included and later updates
    // succeed.
    void Update() override {
        ++updates;
        if (updates == 1) throw std::runtime_error("update boom");
    }

private:
    // Throws only after the suspension, so the exception comes out of the resumed routine and not
    // out of Start.
    Engine::Routine Fail() {
        co_await Engine::NextFrame();
        throw std::runtime_error("routine boom");
    }
};

class PlayerTest : public TestSupport::EngineTestBase {
protected:
    PlayerTest() { journal = &events; }
    // The destructor body runs before events is destroyed and before the base destructor, so
    // callbacks during the later teardown find null and not a dangling pointer.
    ~PlayerTest() override { journal = nullptr; }
    std::vector<std::string> events;
};

TEST_F(PlayerTest, OneFrameRunsMessagesStartUpdateRoutinesLateUpdateInOrder) {
    auto* object = Engine::GameObject::Create("Target");
    auto* recorder = object->AddComponent<Recorder>("a");
    recorder->startRoutine = true;
    // Awake and OnEnable run inside AddComponent; Start is held back until the first frame.
    EXPECT_EQ(events, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    events.clear();

    // Queued before the first Step, so the handler runs even ahead of the component's own Start.
    Engine::SendMessage("Target", "Ping", "1");
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"a.Ping(1)", "a.Start", "a.routine-begin", "a.Update",
                                                "a.LateUpdate"}));
    events.clear();

    // The routine started in Start waited for the next frame: it resumes after this frame's Update.
    Engine::SendMessage("Target", "Ping", "2");
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"a.Ping(2)", "a.Update", "a.routine-resumed", "a.LateUpdate"}));
}

// B is created before A, so sorting by name would give the wrong order. All updates also come
// before the first LateUpdate, so the callbacks are not run object by object.
TEST_F(PlayerTest, UpdatesRunInCreationOrderAndLateComponentsStartNextFrame) {
    Engine::GameObject::Create("B")->AddComponent<Recorder>("b");
    Engine::GameObject::Create("A")->AddComponent<Recorder>("a");
    // Uses up the frame that contains Start, leaving only the updates to compare.
    Step();
    events.clear();
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"b.Update", "a.Update", "b.LateUpdate", "a.LateUpdate"}));
}

TEST_F(PlayerTest, MessagesAreDeliveredFirstInFirstOutAndUnknownTargetsAreDroppedWithAWarning) {
    Engine::GameObject::Create("Target")->AddComponent<Recorder>("a");
    Step();
    events.clear();
    Engine::SendMessage("Target", "Ping", "first");
    Engine::SendMessage("Missing", "Ping", "lost");
    Engine::SendMessage("Target", "NoSuchMethod", "lost");
    Engine::SendMessage("Target", "Ping", "second");
    Step();
    // The two lost messages were queued between these, so adjacent entries show that dropping a
    // message does not stop or reorder the rest.
    EXPECT_EQ(events[0], "a.Ping(first)");
    EXPECT_EQ(events[1], "a.Ping(second)");
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "no active object named 'Missing'"));
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "no receiver for 'NoSuchMethod'"));
}

// Object and method names come from the sender and are quoted in the warning. A raw newline or
// escape byte must appear there as visible text, or one message could look like two log lines.
TEST_F(PlayerTest, ADroppedMessageCannotForgeALogLine) {
    Engine::GameObject::Create("Target")->AddComponent<Recorder>("a");
    Step();
    log.Clear();
    Engine::SendMessage("Missing\nSendMessage: forged", "Ping\r", "x");
    Engine::SendMessage("Target", "No\x1b[2JSuchMethod", "x");
    Step();
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message,
              "SendMessage: no active object named 'Missing\\nSendMessage: forged' for 'Ping\\r'; message dropped");
    EXPECT_EQ(entries[1].message, "SendMessage: 'Target' has no receiver for 'No\\x1b[2JSuchMethod'; message dropped");
}

// Order is promised only within one sender; messages of different threads may interleave freely.
TEST_F(PlayerTest, MessagesPostedFromManyThreadsAllArriveInEachThreadsOrder) {
    Engine::GameObject::Create("Target")->AddComponent<Recorder>("a");
    Step();
    events.clear();
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([t] {
            // The number carries both sender and position: 2007 is message 7 of thread 2.
            // Positions stay below 250, so they cannot run into the next thread's range.
            for (int i = 0; i < 250; ++i) Engine::SendMessage("Target", "Ping", std::to_string(t * 1000 + i));
        });
    }
    // Joining first makes sure all 1000 messages are queued before the one Step that has to
    // deliver them.
    for (auto& sender : senders) sender.join();
    Step();
    std::vector<int> last(4, -1);
    int delivered = 0;
    for (const std::string& event : events) {
        if (event.rfind("a.Ping(", 0) != 0) continue;
        // Skips the seven characters of "a.Ping("; stoi then stops at the closing bracket.
        int value = std::stoi(event.substr(7));
        // Starts from -1, so position 0 passes, and a repeated or overtaken message fails.
        EXPECT_GT(value % 1000, last[value / 1000]);
        last[value / 1000] = value % 1000;
        ++delivered;
    }
    EXPECT_EQ(delivered, 1000);
}

TEST_F(PlayerTest, MessagesToAnInactiveObjectAreDropped) {
    auto* object = Engine::GameObject::Create("Target");
    object->AddComponent<Recorder>("a");
    // Records OnDisable, which is why the journal is cleared afterwards. The object still exists,
    // but the lookup by name passes over it.
    object->SetActive(false);
    events.clear();
    Engine::SendMessage("Target", "Ping", "x");
    Step();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(log.Count(Engine::LogType::Warning, "no active object named 'Target'"), 1);
}

// Frame one throws from the handler and from the first update, and Start launches the routine.
// Frame two resumes the routine, which throws. Frame three shows the loop still going, and updates
// reaches 3 because no failure cost the component a later turn.
TEST_F(PlayerTest, ExceptionsInUpdateRoutinesAndHandlersAreLoggedAndTheNextFrameRuns) {
    auto* thrower = Engine::GameObject::Create("Thrower")->AddComponent<Thrower>();
    Engine::SendMessage("Thrower", "Boom", "");
    Step();
    Step();
    Step();
    EXPECT_EQ(thrower->updates, 3);
    EXPECT_TRUE(log.Contains(Engine::LogType::Exception, "update boom"));
    EXPECT_TRUE(log.Contains(Engine::LogType::Exception, "routine boom"));
    EXPECT_TRUE(log.Contains(Engine::LogType::Exception, "handler boom"));
}

TEST_F(PlayerTest, BootRunsStartupPhasesInOrderAroundTheFirstScene) {
    Engine::Player& player = Engine::Player::Instance();
    // Registered out of order on purpose: the phase decides, then registration order.
    player.AddStartupHook(Engine::StartupPhase::AfterSceneLoad, "after-scene",
                          [] { Note("after-scene"); });
    player.AddStartupHook(Engine::StartupPhase::BeforeSceneLoad, "before-scene",
                          [] { Note("before-scene"); });
    player.AddStartupHook(Engine::StartupPhase::AfterAssembliesLoaded, "assemblies",
                          [] { Note("assemblies"); });
    player.AddStartupHook(Engine::StartupPhase::CrashReportSetup, "crash",
                          [] { Note("crash"); });
    // Throws just before the scene is loaded. The scene and the after-scene hook must still run,
    // and the exception is only logged.
    player.AddStartupHook(Engine::StartupPhase::BeforeSceneLoad, "throws",
                          [] { throw std::runtime_error("hook boom"); });
    Engine::SceneManager::RegisterScene("First", [] { Engine::GameObject::Create("Splash")->AddComponent<Recorder>("s"); });
    player.Boot("First");
    // Boot alone creates the scene's objects; without a Step there is no Start entry.
    EXPECT_EQ(events, (std::vector<std::string>{"crash", "assemblies", "before-scene", "s.Awake", "s.OnEnable",
                                                "after-scene"}));
    EXPECT_TRUE(log.Contains(Engine::LogType::Exception, "hook boom"));
    EXPECT_TRUE(player.booted());
}

TEST_F(PlayerTest, NetworkPumpsRunAfterMessagesAndBeforeStart) {
    Engine::GameObject::Create("Target")->AddComponent<Recorder>("a");
    events.clear();
    int id = Engine::Player::Instance().AddNetworkPump([] { Note("pump"); });
    Engine::SendMessage("Target", "Ping", "m");
    Step();
    // Only the first three entries matter here; the update callbacks of the same frame follow
    // them.
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 3),
              (std::vector<std::string>{"a.Ping(m)", "pump", "a.Start"}));
    Engine::Player::Instance().RemoveNetworkPump(id);
    events.clear();
    Step();
    EXPECT_EQ(std::count(events.begin(), events.end(), "pump"), 0);
}

}  // namespace
