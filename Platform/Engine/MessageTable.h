#pragma once

// The fixed table of message handlers of one component type: method name -> member function
// taking the message text. No reflection: a type lists its handlers once.
//
//   const Engine::MessageTable* ThirdPartyWrapper::GetMessageTable() const {
//       static const auto table = Engine::MessageTable::Of<ThirdPartyWrapper>({
//           {"InitSDKResult", &ThirdPartyWrapper::InitSDKResult},
//       });
//       return &table;
//   }

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

class Component;

class MessageTable {
public:
    using Handler = std::function<void(Component*, const std::string&)>;

    template <class T>
    using Method = void (T::*)(const std::string&);

    template <class T>
    static MessageTable Of(std::initializer_list<std::pair<const char*, Method<T>>> entries) {
        MessageTable table;
        for (const auto& [name, method] : entries) {
            Method<T> m = method;
            table.entries_.emplace_back(name, [m](Component* component, const std::string& text) {
                (static_cast<T*>(component)->*m)(text);
            });
        }
        return table;
    }

    const Handler* Find(std::string_view methodName) const {
        for (const auto& [name, handler] : entries_) {
            if (name == methodName) return &handler;
        }
        return nullptr;
    }

private:
    std::vector<std::pair<std::string, Handler>> entries_;
};

}  // namespace Engine
