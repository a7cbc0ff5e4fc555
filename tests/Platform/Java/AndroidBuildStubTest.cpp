#include <gtest/gtest.h>

#include "Platform/Java/AndroidJavaClass.h"
#include "Platform/Java/JavaBridge.h"
#include "tests/support/EngineTestBase.h"
#include "tests/support/Java/AndroidBuildStub.h"

namespace {

using Java::AndroidJavaClass;
using Text = std::optional<std::string>;

class AndroidBuildStubTest : public TestSupport::EngineTestBase {
protected:
    std::shared_ptr<Java::InProcessJavaBackend> backend_ = Java::InProcessJavaBackend::Install();
    // Must stay below backend_: members are initialised in order, and this one dereferences it.
    Java::AndroidBuildStub build_{*backend_};
};

TEST_F(AndroidBuildStubTest, BuildFactsAreStaticFields) {
    {
        AndroidJavaClass build("android.os.Build");
        AndroidJavaClass version("android.os.Build$VERSION");
        EXPECT_EQ(build.GetStatic<Text>("MANUFACTURER"), "");
        EXPECT_EQ(version.GetStatic<int32_t>("SDK_INT"), 0);

        build_.SetManufacturer(" Acme");
        build_.SetModel(std::nullopt);
        build_.SetSdkInt(33);
        EXPECT_EQ(build.GetStatic<Text>("MANUFACTURER"), " Acme");
        EXPECT_EQ(build.GetStatic<Text>("MODEL"), std::nullopt);
        EXPECT_EQ(version.GetStatic<int32_t>("SDK_INT"), 33);
        // A field read as the wrong kind throws; it is not converted.
        EXPECT_THROW(version.GetStatic<Text>("SDK_INT"), Java::JavaException);
    }
    // Both class wrappers have left their scope, so no handle may remain.
    EXPECT_EQ(backend_->LiveHandleCount(), 0u);
}

}  // namespace
