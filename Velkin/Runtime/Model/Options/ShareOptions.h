#pragma once

// The abstract base of the three share kinds (ImageShareOptions, VideoShareOptions,
// LinkShareOptions). VelkinSDK::Share sends the kind's class name and its JSON, which carries the
// base's "Target" with the kind's own keys.

#include "Velkin/Runtime/Model/Options/ShareTarget.h"
#include "Velkin/Runtime/Model/Serializable.h"

namespace Velkin {

class ShareOptions : public Serializable {
public:
    ShareTarget Target = ShareTarget::SYSTEM;

protected:
    ShareOptions() = default;
};

}  // namespace Velkin
