#pragma once

// The command invocations of a CMake file, as far as the layer check needs them: each command's
// name (lower case) and its arguments with the line each starts on. Comments are skipped, quoted
// arguments lose their quotes, and variables are kept as written ("${CMAKE_DL_LIBS}").
//
//   for (const CMakeScript::Command& command : CMakeScript::Parse(text)) { ... }

#include <string>
#include <string_view>
#include <vector>

namespace Layers {

class CMakeScript {
public:
    struct Argument {
        std::string text;
        int line = 0;
    };
    struct Command {
        std::string name;
        int line = 0;
        std::vector<Argument> arguments;
    };

    static std::vector<Command> Parse(std::string_view text);
};

}  // namespace Layers
