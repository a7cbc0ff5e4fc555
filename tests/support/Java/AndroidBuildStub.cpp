/*
 * Fills two scripted Java classes with static fields and keeps them registered with the backend
 * for the stub's lifetime.
 */
#include "tests/support/Java/AndroidBuildStub.h"

namespace Java {

AndroidBuildStub::AndroidBuildStub(InProcessJavaBackend& backend)
    : backend_(backend),
      build_(ScriptedJavaClass::Create(std::string(kBuildClassName))),
      version_(ScriptedJavaClass::Create(std::string(kVersionClassName))) {
    // The defaults are set before registration, so code that finds the classes also finds their
    // fields.
    SetManufacturer("");
    SetModel("");
    SetSdkInt(0);
    backend_.RegisterClass(build_);
    backend_.RegisterClass(version_);
}

AndroidBuildStub::~AndroidBuildStub() {
    backend_.UnregisterClass(build_);
    backend_.UnregisterClass(version_);
}

void AndroidBuildStub::SetManufacturer(std::optional<std::string> manufacturer) {
    // A nullopt is stored as the field's value; the field stays declared.
    build_->SetStaticField(ThirdParty::Extensions::Utils::kManufacturerField, std::move(manufacturer));
}

void AndroidBuildStub::SetModel(std::optional<std::string> model) {
    build_->SetStaticField(ThirdParty::Extensions::Utils::kModelField, std::move(model));
}

void AndroidBuildStub::SetSdkInt(int32_t sdkInt) {
    version_->SetStaticField(ThirdParty::ThirdPartyWrapper::kSdkIntField, sdkInt);
}

}  // namespace Java
