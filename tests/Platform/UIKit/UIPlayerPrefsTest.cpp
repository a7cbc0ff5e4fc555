/*
 * Tests the store behind the UI kit's saved values and the input fields that use it. Calls go to
 * the engine's preferences until another store is installed; after that, each operation the store
 * provides goes to it and the others still reach the engine. The tests install a store backed by a
 * map and compare it with the engine's preferences to see where a value went. Password fields
 * neither save nor load a value.
 */
#include <map>
#include <string>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/PlayerPrefs.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIPlayerPrefs.h"
#include "tests/Platform/UIKit/UIKitTestBase.h"

namespace {

using UIKitTesting::UIKitTestBase;

// A store of its own, so a test can tell what the kit sends through the hook from what reaches
// the engine's preferences.
std::map<std::string, std::string>& Strings() {
    // A static inside a function, because the store takes plain function pointers, which cannot
    // carry a fixture's state.
    static std::map<std::string, std::string> strings;
    return strings;
}

std::string GetString(const std::string& key, const std::string& defaultValue) {
    auto found = Strings().find(key);
    return found == Strings().end() ? defaultValue : found->second;
}
void SetString(const std::string& key, const std::string& value) { Strings()[key] = value; }
bool HasKey(const std::string& key) { return Strings().count(key) != 0; }
void DeleteKey(const std::string& key) { Strings().erase(key); }

class UIPlayerPrefsTest : public UIKitTestBase {
protected:
    void SetUp() override {
        UIKitTestBase::SetUp();
        // The map outlives a single test, so it is emptied before and after each one to keep
        // values from leaking into the next.
        Strings().clear();
    }
    void TearDown() override {
        Strings().clear();
        UIKitTestBase::TearDown();
    }

    // Only the string, key and delete operations are filled in. The number operations stay empty
    // on purpose, so that a test can see them fall through to the engine.
    static void InstallOwnStore() {
        UIPlayerPrefs::Store store;
        store.getString = &GetString;
        store.setString = &SetString;
        store.hasKey = &HasKey;
        store.deleteKey = &DeleteKey;
        UIPlayerPrefs::Install(store);
    }

    UIInput* MakeField(UIInput::InputType type, const std::string& savedAs) {
        auto* go = Engine::GameObject::Create("Input");
        auto* input = go->AddComponent<UIInput>();
        // The label sits on a child object of the field and is assigned by hand before the field
        // is used.
        input->label = Engine::GameObject::Create("Label", go)->AddComponent<UILabel>();
        input->inputType = type;
        input->savedAs = savedAs;
        return input;
    }
};

TEST_F(UIPlayerPrefsTest, TheEngineStoreServesUntilAnotherIsInstalled) {
    EXPECT_TRUE(UIPlayerPrefs::usesEngineStore());
    UIPlayerPrefs::SetString("k", "engine");
    UIPlayerPrefs::SetInt("i", 7);
    UIPlayerPrefs::SetFloat("f", 0.5f);
    EXPECT_EQ(Engine::PlayerPrefs::GetString("k"), "engine");
    EXPECT_EQ(UIPlayerPrefs::GetInt("i", 0), 7);
    EXPECT_EQ(UIPlayerPrefs::GetFloat("f", 0), 0.5f);

    InstallOwnStore();
    EXPECT_FALSE(UIPlayerPrefs::usesEngineStore());
    UIPlayerPrefs::SetString("k", "own");
    EXPECT_EQ(Strings().at("k"), "own");
    // The engine still has the value written before the store was installed, so the later write
    // did not go to both.
    EXPECT_EQ(Engine::PlayerPrefs::GetString("k"), "engine");
    // Operations the installed store leaves empty still reach the engine.
    EXPECT_EQ(UIPlayerPrefs::GetInt("i", 0), 7);

    UIPlayerPrefs::ResetForTests();
    EXPECT_TRUE(UIPlayerPrefs::usesEngineStore());
    // Back on the engine's store the old value shows again; "own" was not carried over.
    EXPECT_EQ(UIPlayerPrefs::GetString("k", ""), "engine");
}

TEST_F(UIPlayerPrefsTest, AFieldKeepsItsValueThroughTheHookAndAPasswordNever) {
    InstallOwnStore();
    struct Case {
        UIInput::InputType type;
        bool kept;
    };
    const Case cases[] = {{UIInput::InputType::Standard, true},
                          {UIInput::InputType::AutoCorrect, true},
                          {UIInput::InputType::Password, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Every case uses the same key, so a value left by the case before would make the password
        // case fail.
        Strings().clear();
        UIInput* input = MakeField(c.type, "Saved");
        input->SetIsSelected(true);
        input->SetValue("s3cret");
        // Three ways to save are tried in turn: submitting, losing the selection and an explicit
        // call. A password must leave no key after any of them.
        input->Submit();
        EXPECT_EQ(HasKey("Saved"), c.kept);
        input->SetIsSelected(false);
        EXPECT_EQ(HasKey("Saved"), c.kept);
        input->SaveToPlayerPrefs("again");
        // The default "-" tells a missing key from a stored empty string.
        EXPECT_EQ(GetString("Saved", "-"), c.kept ? "again" : "-");
        EXPECT_FALSE(Engine::PlayerPrefs::HasKey("Saved"));
        Engine::Object::Destroy(input->gameObject());
    }
}

TEST_F(UIPlayerPrefsTest, AStoredValueIsShownExceptInAPasswordField) {
    InstallOwnStore();
    // The value is stored before the fields exist, so that they can find it when they start.
    SetString("Saved", "left");
    UIInput* plain = MakeField(UIInput::InputType::Standard, "Saved");
    UIInput* password = MakeField(UIInput::InputType::Password, "Saved");
    // The stored value is checked only after a frame has run, which gives the new fields the
    // chance to load it.
    Step();
    EXPECT_EQ(plain->value(), "left");
    // Both fields use the same key, so the empty password field is due to its type and not to a
    // missing value.
    EXPECT_EQ(password->value(), "");
    // An emptied field forgets its stored value.
    plain->SetValue("");
    // Submitting an empty value erases the key instead of storing an empty string.
    plain->Submit();
    EXPECT_FALSE(HasKey("Saved"));
}

}  // namespace
