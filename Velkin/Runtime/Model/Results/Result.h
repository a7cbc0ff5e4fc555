#pragma once

// The outcome of a late-answered SDK operation: a success holding the operation's result record
// (which may itself be absent) or a failure holding an Error. The Android bridge makes one per
// reply and hands it to the operation's callback; nobody keeps it afterwards.
//
//   Velkin::VelkinSDK::Login([](const Velkin::Result<Velkin::LoginResult>& result) {
//       if (result.IsSuccess()) {
//           const std::optional<Velkin::LoginResult>& login = result.Data();
//       } else {
//           const Velkin::Error* error = result.Error();   // never null for a failure
//       }
//   });
//
// Data() on a failure raises a copy of its Error; a Result made by the default constructor is
// neither kind (IsSuccess false, Data absent, Error null).
//
// Factories (for the bridge): CreateSuccessFromJson gives nullopt for a text it cannot read,
// after one error-log line that names the text (masked as an unreadable text from the first
// secret key name on, Model/SecretMask.h, with control characters escaped), the record's class
// and the cause (which never quotes the text); CreateFailFromJson raises SerializationException for a text
// from which no Error can be built (see Error::CreateFromJson).
//
// Threading: made and read on the main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Engine/Utf8.h"
#include "Velkin/Runtime/Model/Error/Error.h"
#include "Velkin/Runtime/Model/SecretMask.h"
#include "Velkin/Runtime/Model/Serializable.h"
#include "Velkin/Runtime/Model/SerializationException.h"

namespace Velkin {

template <class T>
class Result {
public:
    class Success;
    class Fail;

    Result() = default;

    bool IsSuccess() const { return kind_ == Kind::Success; }
    // The record of a success (possibly absent); raises the Error of a failure.
    const std::optional<T>& Data() const {
        if (kind_ == Kind::Fail) throw *error_;
        return value_;
    }
    // The Error of a failure; null otherwise.
    const Velkin::Error* Error() const { return error_.get(); }

    static Result CreateSuccess(std::optional<T> value);
    static std::optional<Result> CreateSuccessFromJson(const std::optional<std::string>& json);
    static Result CreateFail(std::optional<std::string> error, std::optional<std::string> message,
                             std::optional<std::string> detailMessage);
    static Result CreateFailFromJson(const std::optional<std::string>& json);

private:
    enum class Kind { None, Success, Fail };

    Kind kind_ = Kind::None;
    std::optional<T> value_;
    std::shared_ptr<const Velkin::Error> error_;
};

template <class T>
class Result<T>::Success : public Result<T> {
public:
    explicit Success(std::optional<T> value) {
        this->kind_ = Kind::Success;
        this->value_ = std::move(value);
    }
    const std::optional<T>& Value() const { return this->value_; }
};

template <class T>
class Result<T>::Fail : public Result<T> {
public:
    explicit Fail(Velkin::Error error) {
        this->kind_ = Kind::Fail;
        this->error_ = std::make_shared<const Velkin::Error>(std::move(error));
    }
};

// The callback of a late-answered operation; an empty function stands for "no callback".
template <class T>
using ResultCallback = std::function<void(const Result<T>&)>;

template <class T>
Result<T> Result<T>::CreateSuccess(std::optional<T> value) {
    return Success(std::move(value));
}

template <class T>
std::optional<Result<T>> Result<T>::CreateSuccessFromJson(const std::optional<std::string>& json) {
    try {
        return Result(Success(Serializable::FromJson<T>(json)));
    } catch (const SerializationException& error) {
        std::string line = "VelkinSDKResult.CreateSuccessFromJson failed: \n\t<SRC> ";
        // The text came from outside and could not be read, so no scan of its structure can be
        // trusted: it is cut at the first secret key name, bad bytes are replaced and control
        // characters escaped before logging.
        if (json) line += Engine::LogText::Escape(Engine::Utf8::Decode(Core::SecretMask::MaskUnreadable(*json)));
        line += "\n\t<TARGET> $";
        line += T::kClassName;
        line += "\n\t<CAUSE> $";
        line += Engine::LogText::Escape(error.what());
        line += " ";
        line += error.StackTrace();
        Engine::Debug::LogError(line);
        return std::nullopt;
    }
}

template <class T>
Result<T> Result<T>::CreateFail(std::optional<std::string> error, std::optional<std::string> message,
                                std::optional<std::string> detailMessage) {
    return Fail(Velkin::Error(std::move(error), std::move(message), std::move(detailMessage)));
}

template <class T>
Result<T> Result<T>::CreateFailFromJson(const std::optional<std::string>& json) {
    return Fail(Velkin::Error::CreateFromJson(json));
}

}  // namespace Velkin
