#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"

#include <exception>

#include "Platform/Engine/Application.h"
#include "Platform/Engine/GameObject.h"
#include "ThirdParty/Wrapper/LogUtils.h"

namespace ThirdParty {

using Extensions::LogUtils;

ThirdPartyWrapper::ThirdPartyWrapper() : nSdkInt(-1) {}

Engine::WeakRef<ThirdPartyWrapper>& ThirdPartyWrapper::InstanceSlot() {
    static Engine::WeakRef<ThirdPartyWrapper> instance;
    return instance;
}

ThirdPartyWrapper* ThirdPartyWrapper::Instance() {
    if (ThirdPartyWrapper* live = InstanceSlot().get()) return live;
    return CreateNew();
}

ThirdPartyWrapper* ThirdPartyWrapper::CreateNew() {
    if (ThirdPartyWrapper* earlier = InstanceSlot().get()) Engine::Object::Destroy(earlier->gameObject());
    Engine::GameObject* object = Engine::GameObject::Create(std::string(kObjectName));
    Engine::GameObject::DontDestroyOnLoad(object);
    ThirdPartyWrapper* wrapper = object->AddComponent<ThirdPartyWrapper>();
    InstanceSlot() = wrapper;
    wrapper->InitSDK();
    return wrapper;
}

void ThirdPartyWrapper::CleanUp() {
    if (ThirdPartyWrapper* live = InstanceSlot().get()) Engine::Object::Destroy(live->gameObject());
    InstanceSlot().reset();
}

void ThirdPartyWrapper::ResetForTests() { InstanceSlot().reset(); }

void ThirdPartyWrapper::InitSDK() {
    try {
        CallJava("InitUtils");
        Engine::ServerCertificatePolicy::SetValidationCallback(&ThirdPartyWrapper::AcceptsCertificate);
    } catch (const std::exception& error) {
        LogUtils::LogException(error.what());
    }
}

void ThirdPartyWrapper::CallJava(std::string_view methodName, std::span<const Java::JavaValue> parms) {
    CallJavaWithReturn<void>(methodName, parms);
}

void ThirdPartyWrapper::LogCallJavaFailure(std::string_view message) {
    LogUtils::LogException(std::string("CallJava ") + std::string(message));
}

void ThirdPartyWrapper::ApplicationQuit() { Engine::Application::Quit(); }

void ThirdPartyWrapper::OpenURL(const std::string& url) { Engine::Application::OpenURL(url); }

bool ThirdPartyWrapper::MyRemoteCertificateValidationCallback(
    const Engine::ServerCertificateCheck& check) const {
    return AcceptsCertificate(check);
}

bool ThirdPartyWrapper::AcceptsCertificate(const Engine::ServerCertificateCheck& check) {
    return check.policyErrors == Engine::SslPolicyErrors::None;
}

}  // namespace ThirdParty
