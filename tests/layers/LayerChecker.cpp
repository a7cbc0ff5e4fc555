/*
 * Walks the tree once to collect sources and CMakeLists.txt files, then tests include and link
 * edges between folders of the table parsed from README.md. Links take two passes, since a target
 * may be linked in a script that sorts before the one defining it: the first pass maps target
 * names to places, the second looks up both ends of a link there. Problems are gathered as records
 * and sorted at the end, so the report does not depend on the order of the directory walk.
 */
#include "tests/layers/LayerChecker.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include "tests/layers/CMakeScript.h"
#include "tests/layers/LayerTable.h"

namespace fs = std::filesystem;

namespace Layers {

namespace {

const std::set<std::string> kSourceExtensions = {".h", ".hpp", ".hh", ".inl", ".c", ".cc", ".cpp", ".cxx"};
const std::set<std::string> kLinkScopes = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE",
                                           "LINK_INTERFACE_LIBRARIES"};
// Each of these words ends the list opened by the one before it in a helper call.
const std::set<std::string> kHelperKeywords = {"SOURCES", "DEPS", "SUPPORT"};

// A file that cannot be opened yields an empty string, not an error. Binary mode leaves carriage
// returns in the text.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool HoldsLayerTable(const fs::path& dir) {
    const fs::path readme = dir / "README.md";
    if (!fs::is_regular_file(readme)) return false;
    // The heading may open the file or follow a line break. A carriage return is accepted because
    // ReadText keeps it.
    static const std::regex kLayoutHeading(R"((^|\n)## Layout[ \t\r]*\n)");
    return std::regex_search(ReadText(readme), kLayoutHeading);
}

// The name and the cache file are tested first, so README.md is read only for directories that
// pass both.
bool SkipDirectory(const fs::path& dir, const fs::path& root) {
    const std::string name = dir.filename().string();
    if (!name.empty() && name[0] == '.') return true;
    if (fs::exists(dir / "CMakeCache.txt")) return true;
    return dir != root && HoldsLayerTable(dir);
}

// A problem with the place it was found, so that the report sorts by file and line.
struct Problem {
    std::string file;
    int line = 0;
    std::string text;

    bool operator<(const Problem& other) const {
        return std::tie(file, line, text) < std::tie(other.file, other.line, other.text);
    }
    std::string Format() const {
        return line > 0 ? file + ":" + std::to_string(line) + ": " + text : file + ": " + text;
    }
};

// Where a target lives: one folder of the table, or a group of them.
struct TargetPlace {
    std::string dir;
    // Holds exactly one folder unless group is set, which Run relies on when it takes the front
    // element.
    std::vector<std::string> folders;
    bool group = false;
};

}  // namespace

std::vector<std::string> LayerChecker::Run() {
    // The counters restart here, so a repeated Run does not add to the earlier totals.
    includesChecked_ = 0;
    linksChecked_ = 0;
    std::vector<Problem> problems;
    std::vector<std::string> tableProblems;
    const fs::path readme = root_ / "README.md";
    if (!fs::is_regular_file(readme)) return {"README.md: missing, so there is no layer table to check"};
    const LayerTable table = LayerTable::Parse(ReadText(readme), "README.md", tableProblems);
    // Without rows no file could be assigned to a folder, so only the table's own problems are
    // returned.
    if (table.Rows().empty()) return tableProblems;

    std::vector<std::string> sources;
    std::vector<std::string> cmakeFiles;
    for (auto it = fs::recursive_directory_iterator(root_); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory()) {
            // Keeps the walk out of this directory; the iterator still goes on to its next
            // sibling.
            if (SkipDirectory(it->path(), root_)) it.disable_recursion_pending();
            continue;
        }
        // Paths are relative to the root with forward slashes, the form used for table lookups and
        // in the report.
        const std::string rel = it->path().lexically_relative(root_).generic_string();
        if (it->path().filename() == "CMakeLists.txt") {
            cmakeFiles.push_back(rel);
        } else if (kSourceExtensions.count(it->path().extension().string()) != 0) {
            sources.push_back(rel);
        }
    }
    std::sort(sources.begin(), sources.end());
    std::sort(cmakeFiles.begin(), cmakeFiles.end());

    // Include edges.
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    for (const std::string& source : sources) {
        const std::optional<std::string> from = table.FolderOf(source);
        // A source outside the table gives one problem for the whole file, and its includes are
        // not read.
        if (!from) {
            problems.push_back({source, 0, "is in no folder of the layer table"});
            continue;
        }
        if (table.IsUnchecked(*from)) continue;
        std::istringstream in(ReadText(root_ / source));
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            std::smatch match;
            if (!std::regex_search(line, match, kInclude)) continue;
            const std::string included = match[1].str();
            std::optional<std::string> to = table.FolderOf(included);
            if (!to) {
                // The include is resolved against the including file's folder: ../Facade.h in
                // Sdk/Core/Json.cpp becomes Sdk/Facade.h, which is then looked up in the table.
                // The report still shows the text as written.
                const fs::path beside = (fs::path(source).parent_path() / included).lexically_normal();
                if (!fs::is_regular_file(root_ / beside)) continue;
                to = table.FolderOf(beside.generic_string());
                if (!to) continue;
            }
            // Counted before the verdict, so refused includes are part of the total too.
            ++includesChecked_;
            if (!table.Allows(*from, *to)) {
                problems.push_back({source, number, *from + " may not include " + included});
            }
        }
    }

    // Link edges: first where each target lives, then what each one links.
    std::vector<std::pair<std::string, std::vector<CMakeScript::Command>>> scripts;
    std::map<std::string, TargetPlace> places;
    static const std::set<std::string> kDefiners = {"launcher_library", "launcher_test", "add_library",
                                                    "add_executable"};
    for (const std::string& cmakeFile : cmakeFiles) {
        std::string dir = fs::path(cmakeFile).parent_path().generic_string();
        scripts.emplace_back(cmakeFile, CMakeScript::Parse(ReadText(root_ / cmakeFile)));
        for (const CMakeScript::Command& command : scripts.back().second) {
            if (kDefiners.count(command.name) == 0 || command.arguments.empty()) continue;
            const std::string& name = command.arguments[0].text;
            // A name containing a variable is not known here, so the target gets no place and its
            // links are not checked.
            if (name.find("${") != std::string::npos) continue;
            TargetPlace place;
            place.dir = dir;
            if (std::optional<std::string> folder = table.FolderOf(dir)) {
                place.folders = {*folder};
            } else {
                place.group = true;
                place.folders = table.FoldersUnder(dir);
                // An empty dir means the CMakeLists.txt at the root. A target there is reported
                // instead of becoming a group of the whole tree, and stays out of the map.
                if (place.folders.empty() || dir.empty()) {
                    problems.push_back({cmakeFile, command.line,
                                        "target " + name + " is in no folder of the layer table"});
                    continue;
                }
            }
            // When two scripts define the same name, the one later in sorted order decides the
            // place.
            places[name] = place;
        }
    }
    for (const auto& [cmakeFile, commands] : scripts) {
        for (const CMakeScript::Command& command : commands) {
            if (command.arguments.empty()) continue;
            std::vector<CMakeScript::Argument> links;
            const auto& args = command.arguments;
            if (command.name == "launcher_library" || command.name == "launcher_test") {
                std::string keyword;
                // Argument 0 is the target itself. The keyword holds until the next one, so lib
                // SOURCES a.cpp DEPS one two yields the links one and two.
                for (size_t i = 1; i < args.size(); ++i) {
                    if (kHelperKeywords.count(args[i].text) != 0) {
                        keyword = args[i].text;
                    } else if (keyword == "DEPS" || keyword == "SUPPORT") {
                        links.push_back(args[i]);
                    }
                }
            } else if (command.name == "target_link_libraries") {
                for (size_t i = 1; i < args.size(); ++i) {
                    if (kLinkScopes.count(args[i].text) == 0) links.push_back(args[i]);
                }
            } else {
                continue;
            }
            auto fromPlace = places.find(args[0].text);
            if (fromPlace == places.end()) continue;
            const TargetPlace& from = fromPlace->second;
            for (const CMakeScript::Argument& link : links) {
                auto toPlace = places.find(link.text);
                if (toPlace == places.end()) continue;
                const TargetPlace& to = toPlace->second;
                // Unlike includes, links from unchecked folders are counted, because the count
                // comes before that test.
                ++linksChecked_;
                if (from.group) {
                    // A group's own target gathers its members and nothing else.
                    for (const std::string& folder : to.folders) {
                        if (!IsAtOrBelow(folder, from.dir)) {
                            problems.push_back({cmakeFile, link.line,
                                                from.dir + " may only gather its own folders, not link " +
                                                    link.text + " (" + folder + ")"});
                        }
                    }
                    continue;
                }
                const std::string& fromFolder = from.folders.front();
                if (table.IsUnchecked(fromFolder)) continue;
                // A link to a group is held against each of its folders, so one link can produce
                // several problems.
                for (const std::string& folder : to.folders) {
                    if (!table.Allows(fromFolder, folder)) {
                        problems.push_back({cmakeFile, link.line,
                                            fromFolder + " may not link " + link.text + " (" + folder + ")"});
                    }
                }
            }
        }
    }

    std::sort(problems.begin(), problems.end());
    // Table problems come first, in the order the parser gave them, ahead of the sorted edge
    // problems.
    std::vector<std::string> lines = tableProblems;
    for (const Problem& problem : problems) lines.push_back(problem.Format());
    return lines;
}

}  // namespace Layers
