// The device-like Java side, called through the engine's Java bridge as the system calls it.

#include <gtest/gtest.h>

#include <filesystem>

#include "Host/DeviceJavaSide.h"
#include "Host/DeviceUtilInterface.h"
#include "Host/HostSettings.h"
#include "Platform/Engine/MessageQueue.h"
#include "Platform/Java/AndroidJavaClass.h"
#include "Platform/Java/AndroidJavaObject.h"
#include "Platform/Java/InProcessJavaBackend.h"
#include "Platform/Java/JavaException.h"
#include "tests/Host/HostFolder.h"
#include "tests/support/EngineTestBase.h"

namespace {

// Checks what the Java classes answer for one fixed set of host settings. The fixture fills the
// settings and a small folder, then builds the DeviceJavaSide from them, and bridge calls reach it
// by class and method name. Answers come back as return values or as messages in the engine's
// queue, which Messages turns into comparable lines. TearDown requires that no Java handle is
// still alive, so a test must not let one outlive its body.
constexpr char kUtilClass[] = "com.ferncrest.mossbrew.utils.SDKInterface";
constexpr char kSdkClass[] = "com.brindle.sdk.VelkinSDKAndroidWrapper";

class DeviceJavaSideTest : public TestSupport::EngineTestBase {
protected:
    DeviceJavaSideTest() {
        settings.platformCode = 700;
        settings.javaDistro = "huawei";
        settings.javaVariant = "cn";
        settings.javaChannel = "main";
        settings.javaFeatures = {"UPDATE_GAME", "CONTACT_SUPPORT"};
        settings.app.deviceModel = "Test Desk";
        folder.WriteFile("files/android/clr/eg1.bin", "module");
        // Beside the files folder, so ../outside.bin seen from there would name it.
        folder.WriteFile("outside.bin", "secret");
        settings.loadFileFolder = (folder.root / "files").string();
        java = std::make_unique<Host::DeviceJavaSide>(settings);
    }
    // The handle count is read after the base class has torn down and before java is reset,
    // because the backend belongs to that object.
    void TearDown() override {
        EngineTestBase::TearDown();
        EXPECT_EQ(java->backend().LiveHandleCount(), 0u);
        java.reset();
    }

    // Calls an instance method of the utility interface's singleton.
    template <Java::JavaResult R = void, Java::JavaArgument... Args>
    R CallUtil(std::string_view method, Args&&... args) {
        // The class and the instance are locals, so their handles are released on return even when
        // the call throws; TearDown's count of zero relies on this.
        Java::AndroidJavaClass utilClass{kUtilClass};
        Java::AndroidJavaObject instance = utilClass.CallStatic<Java::AndroidJavaObject>("getInstance");
        return instance.Call<R>(method, std::forward<Args>(args)...);
    }

    // An object CI with method InitSDKSuccess and an empty text becomes the line
    // CI.InitSDKSuccess(). The messages are taken out of the queue, not just read.
    std::vector<std::string> Messages() {
        std::vector<std::string> lines;
        for (const Engine::QueuedMessage& m : Engine::MessageQueue::Instance().TakeAll()) {
            lines.push_back(m.objectName + "." + m.methodName + "(" + m.text + ")");
        }
        return lines;
    }

    TestSupport::HostFolder folder;
    Host::HostSettings settings;
    std::unique_ptr<Host::DeviceJavaSide> java;
};

TEST_F(DeviceJavaSideTest, TheUtilityInterfaceStartsThePlatformAndAnswersItsCode) {
    CallUtil("InitUtils");
    EXPECT_TRUE(Messages().empty());
    CallUtil("InitSDK", "", false);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"ThirdPartyWrapper.InitSDKResult(0100011)", "CI.InitSDKSuccess()"}));
    EXPECT_EQ(CallUtil<int32_t>("GetPlatform"), 700);
    try {
        CallUtil("InitNotchFitMode");
        ADD_FAILURE() << "answered";
    } catch (const Java::JavaException& e) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: the Java exception's class name must lead the text.
        EXPECT_EQ(std::string(e.what()).rfind("java.lang.NoSuchMethodError: ", 0), 0u) << e.what();
    }
}

TEST_F(DeviceJavaSideTest, LoadFileReadsOnlyBelowItsFolder) {
    std::filesystem::create_directory_symlink(folder.root, folder.root / "files/up");
    // An absent value means nothing is loaded. The spellings with ./ and // would lead the file
    // system to the module and are still refused, so a path must be written in its plain form.
    const struct {
        const char* path;
        std::optional<std::string> bytes;
    } cases[] = {
        {"android/clr/eg1.bin", "module"},
        {"android/clr/tp1.bin", std::nullopt},
        {"android/clr", std::nullopt},
        {"../outside.bin", std::nullopt},
        {"android/../../outside.bin", std::nullopt},
        {"./android/clr/eg1.bin", std::nullopt},
        {"android//clr/eg1.bin", std::nullopt},
        {"android\\clr\\eg1.bin", std::nullopt},
        {"", std::nullopt},
        // A link below the folder that leads out of it.
        {"up/outside.bin", std::nullopt},
    };
    std::string absolute = (folder.root / "outside.bin").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::optional<Java::ByteArray> bytes = CallUtil<std::optional<Java::ByteArray>>("LoadFile", c.path);
        // Ends the test on a mismatch, so c.bytes is dereferenced below only when it holds a
        // value.
        ASSERT_EQ(bytes.has_value(), c.bytes.has_value());
        if (bytes) {
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), *c.bytes);
        }
    }
    EXPECT_FALSE(CallUtil<std::optional<Java::ByteArray>>("LoadFile", absolute));
    EXPECT_FALSE(CallUtil<std::optional<Java::ByteArray>>("LoadFile", std::optional<std::string>()));
}

TEST_F(DeviceJavaSideTest, WithoutAFolderLoadFileFindsNothing) {
    // Created directly, since the fixture's own Java side has a folder. The path is one that loads
    // there, so the empty folder alone explains the miss.
    auto utilInterface = Host::DeviceUtilInterface::Create(100, "");
    EXPECT_FALSE(utilInterface->LoadFile("android/clr/eg1.bin"));
}

TEST_F(DeviceJavaSideTest, TheSdkWrapperAnswersAsASetUpDevice) {
    Java::AndroidJavaClass sdk{kSdkClass};
    EXPECT_EQ(sdk.CallStatic<std::optional<std::string>>("GetDistro"), "huawei");
    EXPECT_EQ(sdk.CallStatic<std::optional<std::string>>("GetVariant"), "cn");
    EXPECT_EQ(sdk.CallStatic<std::optional<std::string>>("GetSubvariant"), "main");
    EXPECT_EQ(sdk.CallStatic<std::optional<std::string>>("GetLoginInfo"), std::nullopt);
    EXPECT_EQ(sdk.CallStatic<std::optional<std::string>>("GetAvailableShareTargets"), "[]");
    // Compared as text and not as parsed JSON, so the order of the keys counts too.
    EXPECT_EQ(
        sdk.CallStatic<std::optional<std::string>>("GetParameters"),
        R"({"thinking_data_app_id":"launcher-host","thinking_data_receiver_url":"https://analytics.invalid/sync",)"
        R"("sentry_android_dsn":"https://desktop@crash.invalid/1","sentry_unity_enabled":"true"})");
    const struct {
        int32_t feature;
        bool available;
    } features[] = {{0, true}, {1, false}, {2, false}, {4, true}, {99, false}};
    for (const auto& f : features) {
        EXPECT_EQ(sdk.CallStatic<bool>("IsFeatureAvailable", f.feature), f.available) << f.feature;
    }
    // Four calls give three messages, as ReportEnterGame queues none. Setup reports the distro and
    // variant from the settings, and UpdateGame answers with a failure even though UPDATE_GAME is
    // among the configured features.
    sdk.CallStatic("Setup", "{}");
    sdk.CallStatic("Quit");
    sdk.CallStatic("UpdateGame", "{}");
    sdk.CallStatic("ReportEnterGame", "{}");
    EXPECT_EQ(
        Messages(),
        (std::vector<std::string>{
            R"(VelkinSDKAndroidBridge._SetupSucceed({"thinking_data_super_properties":{"distro":"huawei","variant":"cn"}}))",
            "VelkinSDKAndroidBridge._QuitSucceed({})",
            R"(VelkinSDKAndroidBridge._UpdateGameFailed({"error":"UNKNOWN_ERROR","message":"UpdateGame is not offered on the desktop"}))"}));
}

TEST_F(DeviceJavaSideTest, TheBuildFactsAreADesktopsOfTheConfiguredModel) {
    Java::AndroidJavaClass build{"android.os.Build"};
    EXPECT_EQ(build.GetStatic<std::optional<std::string>>("MODEL"), "Test Desk");
    EXPECT_EQ(build.GetStatic<std::optional<std::string>>("MANUFACTURER"), "Desktop");
    // The dollar sign is Java's run-time spelling of a nested class, here VERSION inside Build.
    Java::AndroidJavaClass version{"android.os.Build$VERSION"};
    EXPECT_EQ(version.GetStatic<int32_t>("SDK_INT"), 33);
    // The same field was just read as an integer, so the requested type has to match: reading it
    // as a string throws and does not convert.
    EXPECT_THROW(version.GetStatic<std::optional<std::string>>("SDK_INT"), Java::JavaException);
}

}  // namespace
