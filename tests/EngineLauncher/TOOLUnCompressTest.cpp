#include <gtest/gtest.h>

#include <stdexcept>

#include "EngineLauncher/CI.h"
#include "EngineLauncher/NativeUnpackLibrary.h"
#include "tests/EngineLauncher/SplashHarness.h"

namespace {

class TOOLUnCompressTest : public TestSupport::SplashHarness {
protected:
    static std::string RaisedMessage(const std::string& src, const std::string& dest) {
        try {
            CI::TOOLUnCompress(src, dest);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "<nothing raised>";
    }
};

TEST_F(TOOLUnCompressTest, TheLibraryIsLoadedByItsNameByDefault) {
    EXPECT_EQ(NativeUnpackLibrary::LibraryPath(), "libfc.so");
    const std::string message = RaisedMessage("pkg.zip", "/Version");
    EXPECT_NE(message.find("cannot load libfc.so"), std::string::npos) << message;
}

TEST_F(TOOLUnCompressTest, TheEntryGetsBothPathsAsUtf8AndItsResultComesBackUnchanged) {
    NativeUnpackLibrary::SetLibraryPath(LAUNCHER_TEST_FC_LIBRARY);
    struct Case {
        std::string src;
        std::string dest;
        int32_t expected;
    };
    const Case cases[] = {
        {"pkg.zip", "/data/Version", 7013},
        {"", "", 0},
        {"\u66f4\u65b0.zip", "/v", 10002},  // two three-byte characters and ".zip"
        {"fail.zip", "/v", -2},
    };
    for (const Case& c : cases) EXPECT_EQ(CI::TOOLUnCompress(c.src, c.dest), c.expected) << c.src;
}

TEST_F(TOOLUnCompressTest, OnlyASuccessfulLookupIsKept) {
    NativeUnpackLibrary::SetLibraryPath((root / "missing" / "libfc.so").string());
    EXPECT_NE(RaisedMessage("a", "b").find("cannot load"), std::string::npos);
    EXPECT_NE(RaisedMessage("a", "b").find("cannot load"), std::string::npos)
        << "a failure is not remembered";

    NativeUnpackLibrary::SetLibraryPath(LAUNCHER_TEST_FC_LIBRARY);
    EXPECT_EQ(CI::TOOLUnCompress("a", "b"), 1001);

    // Once found, the entry stays in use.
    NativeUnpackLibrary::SetLibraryPath((root / "missing" / "libfc.so").string());
    EXPECT_EQ(CI::TOOLUnCompress("ab", "b"), 2001);
}

TEST_F(TOOLUnCompressTest, ALibraryWithoutTheEntryRaises) {
    NativeUnpackLibrary::SetLibraryPath("libm.so.6");
    const std::string message = RaisedMessage("a", "b");
    EXPECT_NE(message.find("has no entry TOOLUnCompress"), std::string::npos) << message;
}

}  // namespace
