/*
 * Exercises the lookup of a native unpack library and the calls made through it. A test sets the
 * library path, makes a call and checks either the returned number or the raised message. The
 * first successful lookup fixes the library for later calls, so a path set afterwards has no
 * effect, while a failed lookup leaves the next call free to try again. Each test therefore needs
 * a state with no cached entry and with the default path, which the harness reset has to provide
 * between tests.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "EngineLauncher/CI.h"
#include "EngineLauncher/NativeUnpackLibrary.h"
#include "tests/EngineLauncher/SplashHarness.h"

namespace {

class TOOLUnCompressTest : public TestSupport::SplashHarness {
protected:
    // Turns the expected exception into a string the tests can search. Only std::runtime_error is
    // caught; another exception type escapes and fails the test.
    static std::string RaisedMessage(const std::string& src, const std::string& dest) {
        try {
            CI::TOOLUnCompress(src, dest);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        // Returned when the call succeeds, so a search for an error text fails and prints this
        // marker instead of an empty message.
        return "<nothing raised>";
    }
};

TEST_F(TOOLUnCompressTest, TheLibraryIsLoadedByItsNameByDefault) {
    EXPECT_EQ(NativeUnpackLibrary::LibraryPath(), "libfc.so");
    // The real library, once an earlier test of this process loaded it by path, stays resident
    // (it cannot be unloaded), and the loader then finds it by its name.
    void* resident = ::dlopen("libfc.so", RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD opens nothing new but does add a reference when the library is resident, so
    // dlclose gives that one back. The load error cannot be provoked in this case, and the result
    // for an absent package is checked instead.
    if (resident != nullptr) {
        ::dlclose(resident);
        EXPECT_EQ(CI::TOOLUnCompress((root / "none.zip").string(), root.string()), -2);
        return;
    }
    const std::string message = RaisedMessage("pkg.zip", "/Version");
    EXPECT_NE(message.find("cannot load libfc.so"), std::string::npos) << message;
}

TEST_F(TOOLUnCompressTest, TheSignedEntryIsFoundInTheLibraryThePlainOneCameFrom) {
    NativeUnpackLibrary::SetLibraryPath(LAUNCHER_TEST_FC_LIBRARY);
    EXPECT_EQ(CI::TOOLUnCompress("a", "b"), 1001);
    // The library is kept with its first entry, so another path changes nothing.
    NativeUnpackLibrary::SetLibraryPath((root / "missing" / "libfc.so").string());
    // Reaching -2 instead of a load error shows that the signed entry was looked up in the library
    // already held, not at the missing path set just before.
    EXPECT_EQ(NativeUnpackLibrary::TOOLUnCompressSigned((root / "none.zip").string(), root.string(), "key"), -2);
    std::ofstream(root / "pkg.txt") << "-24\n";
    EXPECT_EQ(NativeUnpackLibrary::TOOLUnCompressSigned((root / "pkg.txt").string(), root.string(), "key"), -24);
}

TEST_F(TOOLUnCompressTest, ALibraryWithoutTheSignedEntryRaisesAndIsNotKept) {
    NativeUnpackLibrary::SetLibraryPath("libm.so.6");
    std::string message;
    try {
        NativeUnpackLibrary::TOOLUnCompressSigned("a", "b", "c");
    } catch (const std::runtime_error& error) {
        message = error.what();
    }
    // rfind with position 0 matches only at the start of the string, so this is a prefix check
    // that leaves the text after the last colon open.
    EXPECT_EQ(message.rfind("TOOLUnCompress: libm.so.6 has no entry TOOLUnCompressSigned: ", 0), 0u) << message;
    NativeUnpackLibrary::SetLibraryPath(LAUNCHER_TEST_FC_LIBRARY);
    EXPECT_EQ(NativeUnpackLibrary::TOOLUnCompressSigned((root / "none.zip").string(), root.string(), "key"), -2);
}

TEST_F(TOOLUnCompressTest, TheEntryGetsBothPathsAsUtf8AndItsResultComesBackUnchanged) {
    NativeUnpackLibrary::SetLibraryPath(LAUNCHER_TEST_FC_LIBRARY);
    struct Case {
        std::string src;
        std::string dest;
        int32_t expected;
    };
    // The expected number is the byte length of src times 1000 plus that of dest: "pkg.zip" has 7
    // bytes and "/data/Version" 13, giving 7013. The third name has 3 + 3 + 4 = 10 bytes, giving
    // 10002; counting characters would give 6002. "fail.zip" departs from the formula to show a
    // negative result passing through.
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
    // 2001 is 2 * 1000 + 1, so the call really ran with the new arguments although the path now
    // names a missing file.
    EXPECT_EQ(CI::TOOLUnCompress("ab", "b"), 2001);
}

TEST_F(TOOLUnCompressTest, ALibraryWithoutTheEntryRaises) {
    NativeUnpackLibrary::SetLibraryPath("libm.so.6");
    const std::string message = RaisedMessage("a", "b");
    EXPECT_NE(message.find("has no entry TOOLUnCompress"), std::string::npos) << message;
}

}  // namespace
