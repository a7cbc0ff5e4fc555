#pragma once

// Stand-in for the Android build facts on the in-process Java side: the static String fields
// "MANUFACTURER" and "MODEL" of "android.os.Build" and the static int field "SDK_INT" of
// "android.os.Build$VERSION". Defaults: both texts "" and SDK_INT 0; a null text stands for a
// field the device leaves unset.
//
//   Java::AndroidBuildStub build(*backend);
//   build.SetManufacturer(" Acme");
//   build.SetModel(std::nullopt);
//   build.SetSdkInt(33);
//
// Lifetime: registers both classes on construction, unregisters them on destruction; the backend
// must outlive the stub.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Java/InProcessJavaBackend.h"
#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"
#include "ThirdParty/Wrapper/Utils.h"
#include "tests/support/Java/ScriptedJavaClass.h"

namespace Java {

class AndroidBuildStub {
public:
    static constexpr std::string_view kBuildClassName = ThirdParty::Extensions::Utils::kBuildClass;
    static constexpr std::string_view kVersionClassName = ThirdParty::ThirdPartyWrapper::kBuildVersionClass;

    explicit AndroidBuildStub(InProcessJavaBackend& backend);
    ~AndroidBuildStub();
    AndroidBuildStub(const AndroidBuildStub&) = delete;
    AndroidBuildStub& operator=(const AndroidBuildStub&) = delete;

    ScriptedJavaClass& BuildClass() const { return *build_; }
    ScriptedJavaClass& VersionClass() const { return *version_; }

    void SetManufacturer(std::optional<std::string> manufacturer);
    void SetModel(std::optional<std::string> model);
    void SetSdkInt(int32_t sdkInt);

private:
    InProcessJavaBackend& backend_;
    std::shared_ptr<ScriptedJavaClass> build_;
    std::shared_ptr<ScriptedJavaClass> version_;
};

}  // namespace Java
