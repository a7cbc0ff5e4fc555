#pragma once

// The link between a record's member list and Serializable: derive a record from
// SerializableRecord<Record> (or SerializableRecord<Record, Base> for a record with an abstract
// base of its own, such as the share options) and give it `kClassName` and `Members`; ToJson and
// ClassName follow. See Model/RecordJson.h for the form of `Members`.

#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/RecordJson.h"
#include "Velkin/Runtime/Model/Serializable.h"

namespace Velkin {

template <class Derived, class Base = Serializable>
class SerializableRecord : public Base {
public:
    std::string ToJson() const override {
        return Core::RecordJson::ToJsonText(static_cast<const Derived&>(*this));
    }
    std::string_view ClassName() const override { return Derived::kClassName; }
};

}  // namespace Velkin
