// Packed replies of the makers' Java utility interface, through Utils::UnPackageParam. The
// fields are valid UTF-8, never more than the count declares nor longer in all than the text,
// and packing them again unpacks to the same fields.

#include <fmt/format.h>

#include <string>
#include <vector>

#include "Platform/Engine/Utf8.h"
#include "ThirdParty/Wrapper/Utils.h"
#include "fuzz/FuzzEnvironment.h"

using ThirdParty::Extensions::Utils;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Once();
    const std::string_view text = Fuzz::AsText(data, size);
    const std::vector<std::string> fields = Utils::UnPackageParam(text);

    Fuzz::Check(fields.size() <= 99, "more fields than a two-digit count can declare");
    size_t units = 0;
    for (const std::string& field : fields) {
        Fuzz::Check(Engine::Utf8::IsValid(field), "a field is not valid UTF-8");
        units += Engine::Utf8::Utf16Length(field);
    }
    Fuzz::Check(units <= Engine::Utf8::Utf16Length(text), "the fields are longer than the text");

    std::string packed = fmt::format("{:02}", fields.size());
    for (const std::string& field : fields) {
        const size_t length = Engine::Utf8::Utf16Length(field);
        Fuzz::Check(length <= 9999, "a field longer than a four-digit length");
        packed += fmt::format("{:04}", length);
        packed += field;
    }
    Fuzz::Check(Utils::UnPackageParam(packed) == fields, "packing the fields again unpacks differently");
    Fuzz::Check(env.Log().empty(), "unpacking logged a line");
    return 0;
}
