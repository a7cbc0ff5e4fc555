/*
 * Checks how objects, components and transforms behave as a tree: waking, enabling, destroying,
 * searching, cloning and surviving a scene load. Lifecycle components write entries such as
 * "C.Awake" into the fixture's events vector, which makes the order of callbacks comparable.
 * Destroy hides an object from lookups and runs its callbacks at once, while the freeing waits for
 * the frame that Step runs. A requested scene load waits for that frame too, so several tests
 * assert both before and after a Step.
 */
#include "Platform/Engine/GameObject.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/SceneRegistry.h"
#include "tests/support/EngineTestBase.h"
#include "tests/support/ProcessState.h"

namespace {

class Lifecycle : public Engine::MonoBehaviour {
public:
    // Not owned. While it is null the callbacks record nothing, which is the case for those that
    // run inside AddComponent on an active object.
    std::vector<std::string>* events = nullptr;
    int value = 0;

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* what) {
        if (events != nullptr) events->push_back(gameObject()->name() + "." + what);
    }
};

// Has no state or callbacks; it serves as a type that the component searches can look for without
// matching anything else.
class Label : public Engine::MonoBehaviour {};

class SceneTest : public TestSupport::EngineTestBase {
protected:
    std::vector<std::string> events;
};

TEST_F(SceneTest, ActivationWakesOnceAndTogglesEnableAlongTheHierarchy) {
    auto* parent = Engine::GameObject::Create("P");
    // Deactivating the parent before the child exists keeps AddComponent from waking the
    // component, so events can be attached in time to record Awake.
    parent->SetActive(false);
    auto* child = Engine::GameObject::Create("C", parent);
    child->AddComponent<Lifecycle>()->events = &events;
    EXPECT_TRUE(events.empty());  // Inactive in the hierarchy: not awoken yet.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());

    // The first activation gives Awake and OnEnable, the next two calls OnDisable and OnEnable.
    // Awake does not come a second time.
    parent->SetActive(true);
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"C.Awake", "C.OnEnable", "C.OnDisable", "C.OnEnable"}));
}

TEST_F(SceneTest, DestroyMakesObjectsGoneAtOnceAndWeakRefsReadAbsent) {
    auto* parent = Engine::GameObject::Create("P");
    auto* child = Engine::GameObject::Create("C", parent);
    auto* component = child->AddComponent<Lifecycle>();
    // The component woke and was enabled in AddComponent, before this line, so the list below
    // starts at OnDisable.
    component->events = &events;
    Engine::WeakRef<Engine::GameObject> parentRef(parent);
    Engine::WeakRef<Lifecycle> componentRef(component);

    // Destroying the parent reaches down to the child's component, with OnDisable before
    // OnDestroy, before the call returns.
    Engine::Object::Destroy(parent);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(componentRef);
    EXPECT_EQ(Engine::GameObject::Find("C"), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"C.OnDisable", "C.OnDestroy"}));
    Step();  // Freed after the dispatch: the weak references stay absent, nothing dangles.
    EXPECT_EQ(componentRef.get(), nullptr);
}

TEST_F(SceneTest, DestroyingOneComponentLeavesTheObject) {
    auto* object = Engine::GameObject::Create("O");
    auto* component = object->AddComponent<Lifecycle>();
    Engine::Object::Destroy(component);
    // The lookup misses the component before any Step, so callers need not wait for the free.
    EXPECT_EQ(object->GetComponent<Lifecycle>(), nullptr);
    Step();
    EXPECT_TRUE(object->IsAlive());
    EXPECT_EQ(object->components().size(), 1u);  // Only the transform is left.
}

TEST_F(SceneTest, FindSeesActiveObjectsOnlyAndChildSearchesCanIncludeInactive) {
    auto* root = Engine::GameObject::Create("Root");
    auto* hidden = Engine::GameObject::Create("Hidden", root);
    auto* grandchild = Engine::GameObject::Create("Grand", hidden);
    auto* label = grandchild->AddComponent<Label>();
    hidden->SetActive(false);

    EXPECT_EQ(Engine::GameObject::Find("Root"), root);
    EXPECT_EQ(Engine::GameObject::Find("Hidden"), nullptr);
    // Grand is active itself, but its parent is not. Find goes by the state in the hierarchy.
    EXPECT_EQ(Engine::GameObject::Find("Grand"), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Label>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Label>(true), label);
    // A search through a transform takes a path relative to it and does see inactive objects.
    EXPECT_EQ(root->transform()->Find("Hidden/Grand"), grandchild->transform());
    // The search upwards begins at the object itself, so it yields Grand's own transform and not
    // Hidden's.
    EXPECT_EQ(label->gameObject()->GetComponentInParent<Engine::Transform>(true), grandchild->transform());

    hidden->SetActive(true);
    EXPECT_EQ(Engine::GameObject::Find("Root/Hidden/Grand"), grandchild);
}

TEST_F(SceneTest, ComponentsInChildrenComeInPreOrder) {
    auto* a = Engine::GameObject::Create("A");
    auto* b = Engine::GameObject::Create("B", a);
    auto* c = Engine::GameObject::Create("C", b);
    auto* d = Engine::GameObject::Create("D", a);
    // Pre-order finishes B's subtree before B's sibling: A, B, C, D. Going level by level would
    // give A, B, D, C.
    std::vector<Label*> expected = {a->AddComponent<Label>(), b->AddComponent<Label>(), c->AddComponent<Label>(),
                                    d->AddComponent<Label>()};
    EXPECT_EQ(a->GetComponentsInChildren<Label>(), expected);
}

TEST_F(SceneTest, WorldPositionAndScaleComposeDownTheChain) {
    auto* parent = Engine::GameObject::Create("P");
    parent->transform()->SetLocalPosition({10, 20, 0});
    parent->transform()->SetLocalScale({2, 2, 1});
    auto* child = Engine::GameObject::Create("C", parent);
    child->transform()->SetLocalPosition({1, 1, 0});
    // The parent's scale applies to the child's offset before its position is added: 10 + 2 * 1 =
    // 12 and 20 + 2 * 1 = 22.
    EXPECT_EQ(child->transform()->position(), Engine::Vector3(12, 22, 0));
    EXPECT_EQ(child->transform()->lossyScale(), Engine::Vector3(2, 2, 1));

    child->transform()->SetParent(nullptr);  // World position stays.
    // With no parent, local and world values are the same, so the local ones take over the former
    // world position and scale.
    EXPECT_EQ(child->transform()->localPosition(), Engine::Vector3(12, 22, 0));
    EXPECT_EQ(child->transform()->localScale(), Engine::Vector3(2, 2, 1));
}

TEST_F(SceneTest, InstantiateCopiesTheTreeAndWakesTheCopy) {
    auto* original = Engine::GameObject::Create("Item");
    auto* inner = Engine::GameObject::Create("Inner", original);
    auto* component = inner->AddComponent<Lifecycle>();
    component->value = 7;
    inner->transform()->SetLocalPosition({3, 4, 0});
    // Attached after the original woke, so what is recorded from here on comes from the copy.
    component->events = &events;
    events.clear();

    auto* copy = Engine::GameObject::Instantiate(original);
    EXPECT_EQ(copy->name(), "Item(Clone)");
    Engine::Transform* copiedInner = copy->transform()->Find("Inner");
    // Fatal, because the following lines dereference the pointer.
    ASSERT_NE(copiedInner, nullptr);
    EXPECT_EQ(copiedInner->localPosition(), Engine::Vector3(3, 4, 0));
    auto* copiedComponent = copiedInner->gameObject()->GetComponent<Lifecycle>();
    ASSERT_NE(copiedComponent, nullptr);
    EXPECT_NE(copiedComponent, component);
    EXPECT_EQ(copiedComponent->value, 7);
    // The copy reports into the same vector, so its events pointer was copied before it woke. The
    // entries read "Inner" because the "(Clone)" suffix goes on the root's name.
    EXPECT_EQ(events, (std::vector<std::string>{"Inner.Awake", "Inner.OnEnable"}));
}

TEST_F(SceneTest, PersistentObjectsSurviveASceneLoadAndOthersDoNot) {
    Engine::SceneManager::RegisterScene("Menu", [] { Engine::GameObject::Create("MenuRoot"); });
    auto* keeper = Engine::GameObject::Create("Keeper");
    auto* keeperChild = Engine::GameObject::Create("KeeperChild", keeper);
    Engine::GameObject::DontDestroyOnLoad(keeperChild);  // Marks the root.
    // A weak reference, since a plain pointer could not be tested once the load has freed the
    // object.
    Engine::WeakRef<Engine::GameObject> temporary(Engine::GameObject::Create("Temporary"));

    Engine::SceneManager::LoadScene("Menu");
    EXPECT_TRUE(temporary);  // Loads at the end of the frame.
    Step();
    EXPECT_FALSE(temporary);
    EXPECT_TRUE(keeper->IsAlive());
    EXPECT_TRUE(keeperChild->IsAlive());
    EXPECT_NE(Engine::GameObject::Find("MenuRoot"), nullptr);
    EXPECT_EQ(Engine::SceneManager::activeSceneName(), "Menu");

    // An unregistered name gives false and a logged error that quotes the name.
    EXPECT_FALSE(Engine::SceneManager::LoadSceneNow("Nowhere"));
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "'Nowhere'"));
}

// Frees of destroyed components and objects run destructors, and a destructor may create objects
// (a member that spawns a replacement, say). Each object count below puts the registry at a
// different point of its growth, so one of them makes the new object move the registry's storage.
class SpawnsWhenFreed : public Engine::MonoBehaviour {
public:
    // Runs in the free pass inside Step, not in Destroy, so the new object enters the registry
    // while that pass is under way.
    ~SpawnsWhenFreed() override { Engine::GameObject::Create("Spawned"); }
};

TEST_F(SceneTest, ADestructorThatCreatesAnObjectLeavesTheRegistryWhole) {
    for (int fillers = 0; fillers < 40; ++fillers) {
        SCOPED_TRACE(fillers);
        // Empties the registry, so each round's growth starts from the same point and the final
        // count is exact.
        TestSupport::ResetProcessState();
        // The first pass frees only the component and leaves its host behind; the second frees the
        // host along with it.
        for (bool wholeObject : {false, true}) {
            // The host comes before the fillers, so the free goes on walking after the spawn.
            auto* host = Engine::GameObject::Create("Host");
            auto* spawner = host->AddComponent<SpawnsWhenFreed>();
            for (int i = 0; i < fillers; ++i) Engine::GameObject::Create("Filler");
            // The cast gives both branches of the conditional the common type Object*.
            Engine::Object::Destroy(wholeObject ? static_cast<Engine::Object*>(host) : spawner);
            Step();
            auto* spawned = Engine::GameObject::Find("Spawned");
            ASSERT_NE(spawned, nullptr);
            // Removed so that the next pass's Find cannot return this one.
            Engine::Object::Destroy(spawned);
            Step();
        }
        // The host that lost only its component, and both passes' fillers.
        EXPECT_EQ(Engine::SceneRegistry::Instance().Objects().size(), static_cast<size_t>(1 + 2 * fillers));
    }
}

}  // namespace
