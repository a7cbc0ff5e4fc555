#pragma once

// The layer table of a source tree: the table under the "## Layout" heading of its README.md,
// one row per folder group, with a "May use" column that names the folders the group may
// include from and link against.
//
// A folder is written in backticks (`Platform/Engine/`); a row may list several folders, which
// then share the row's "May use" but not each other. In "May use" a backticked name allows that
// folder and every folder of the table below it (`Platform` allows all of Platform/*); the words
// "all above" allow every folder of the rows above; the single word "all" marks a row whose
// sources are not checked (tests, benchmarks). Other words (library names) are for the reader.
//
//   std::vector<std::string> problems;
//   LayerTable table = LayerTable::Parse(readmeText, "README.md", problems);
//   table.Allows("Platform/Java", "Platform/Engine");  // true
//
// A row's folder holds its sub-folders unless they have rows of their own: the folder of a path
// is the longest folder of the table that is the path or one of its parents.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Layers {

class LayerTable {
public:
    struct Row {
        std::vector<std::string> folders;
        std::vector<std::string> mayUse;
        bool unchecked = false;
        int line = 0;
    };

    // Problems with the table itself ("README.md:12: ...") are appended to `problems`.
    static LayerTable Parse(std::string_view markdown, const std::string& fileName,
                            std::vector<std::string>& problems);

    const std::vector<Row>& Rows() const { return rows_; }

    // The folder of the table that holds `path` (relative, '/'-separated), if any.
    std::optional<std::string> FolderOf(std::string_view path) const;
    // The folders of the table at or below `path`.
    std::vector<std::string> FoldersUnder(std::string_view path) const;
    // Whether sources in `folder` are exempt from the checks.
    bool IsUnchecked(const std::string& folder) const;
    // Whether code in folder `from` may use code in folder `to` (both folders of the table).
    bool Allows(const std::string& from, const std::string& to) const;

private:
    const Row* RowOf(const std::string& folder) const;

    std::vector<Row> rows_;
};

// Whether `path` is `folder` or lies below it, by whole path components.
bool IsAtOrBelow(std::string_view path, std::string_view folder);

}  // namespace Layers
