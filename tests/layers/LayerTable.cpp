/*
 * Turns the layout table of a markdown text into rows of folders with their allowed targets, then
 * answers questions about paths from those rows. Parse splits lines with Cells, separates
 * backticked names from loose words with Names, and fills `rows_` before it checks the "May use"
 * names, because a name may refer to a later row. The lookups scan `rows_` and use IsAtOrBelow as
 * the rule for what lies inside a folder. Allows and IsUnchecked find a folder by its exact text,
 * so a file path has to go through FolderOf first.
 */
#include "tests/layers/LayerTable.h"

#include <algorithm>
#include <sstream>

namespace Layers {

namespace {

// Strips "\r" too, which std::getline leaves on lines that end in CRLF; a blank text gives an
// empty string.
std::string Trim(std::string_view text) {
    const std::string_view space = " \t\r";
    size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(space);
    return std::string(text.substr(first, last - first + 1));
}

// The cells of a table line "| a | b |", trimmed.
std::vector<std::string> Cells(std::string_view line) {
    std::vector<std::string> cells;
    std::string_view rest = line.substr(line.find('|') + 1);
    while (true) {
        size_t bar = rest.find('|');
        // A cell needs a closing bar: "| a | b |" gives "a" and "b", while the empty text after
        // the last bar is dropped.
        if (bar == std::string_view::npos) break;
        cells.push_back(Trim(rest.substr(0, bar)));
        rest.remove_prefix(bar + 1);
    }
    return cells;
}

// The backticked names of a cell, without a trailing slash; `rest` gets the text around them.
std::vector<std::string> Names(const std::string& cell, std::string& rest) {
    std::vector<std::string> names;
    rest.clear();
    size_t at = 0;
    while (true) {
        size_t open = cell.find('`', at);
        if (open == std::string::npos) break;
        size_t close = cell.find('`', open + 1);
        if (close == std::string::npos) break;
        // The added space stands in for the removed name, so the words on either side of it don't
        // run together.
        rest += cell.substr(at, open - at) + " ";
        std::string name = cell.substr(open + 1, close - open - 1);
        while (!name.empty() && name.back() == '/') name.pop_back();
        names.push_back(name);
        at = close + 1;
    }
    rest += cell.substr(std::min(at, cell.size()));
    return names;
}

std::string Lower(std::string text) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

bool IsAtOrBelow(std::string_view path, std::string_view folder) {
    if (folder.empty()) return true;
    if (path.size() < folder.size() || path.substr(0, folder.size()) != folder) return false;
    // The character after the prefix must be a slash: "Platform/EngineX" starts with
    // "Platform/Engine" but is not below it.
    return path.size() == folder.size() || path[folder.size()] == '/';
}

LayerTable LayerTable::Parse(std::string_view markdown, const std::string& fileName,
                             std::vector<std::string>& problems) {
    LayerTable table;
    std::istringstream in{std::string(markdown)};
    std::string line;
    int number = 0;
    bool inSection = false;
    int folderColumn = -1;
    int mayUseColumn = -1;
    struct Pending {
        Row row;
        bool allAbove = false;
        std::vector<std::string> names;
    };
    std::vector<Pending> pending;
    while (std::getline(in, line)) {
        ++number;
        // A "### " line doesn't match, since its third character is '#', so sub-headings stay
        // inside the section.
        if (line.rfind("## ", 0) == 0) {
            if (inSection) break;
            inSection = Trim(line.substr(3)) == "Layout";
            continue;
        }
        if (!inSection || Trim(line).rfind('|', 0) != 0) continue;
        std::vector<std::string> cells = Cells(line);
        // The first table line of the section is the header; its column positions then hold for
        // the later rows, so columns may stand in any order.
        if (folderColumn < 0) {
            for (size_t i = 0; i < cells.size(); ++i) {
                if (cells[i] == "Folder") folderColumn = static_cast<int>(i);
                if (cells[i] == "May use") mayUseColumn = static_cast<int>(i);
            }
            if (folderColumn < 0 || mayUseColumn < 0) {
                problems.push_back(fileName + ":" + std::to_string(number) +
                                   ": the layout table needs a \"Folder\" and a \"May use\" column");
                return table;
            }
            continue;
        }
        // Skips the "|---|:---|" line under the header, and also a row whose first cell is empty.
        if (cells.empty() || cells[0].find_first_not_of("-: ") == std::string::npos) continue;
        // The larger index decides: with the columns at 0 and 2, a row needs at least three cells.
        const size_t needed = static_cast<size_t>(std::max(folderColumn, mayUseColumn));
        if (cells.size() <= needed) {
            problems.push_back(fileName + ":" + std::to_string(number) + ": the row has too few cells");
            continue;
        }
        Pending entry;
        entry.row.line = number;
        std::string ignored;
        entry.row.folders = Names(cells[static_cast<size_t>(folderColumn)], ignored);
        std::string words;
        entry.names = Names(cells[static_cast<size_t>(mayUseColumn)], words);
        words = Lower(Trim(words));
        // "all above" may stand among other words, but "all" must be the only word left once the
        // names are taken out, so "all above, fmt" never makes a row unchecked.
        entry.allAbove = words.find("all above") != std::string::npos;
        entry.row.unchecked = !entry.allAbove && words == "all";
        if (entry.row.folders.empty()) {
            problems.push_back(fileName + ":" + std::to_string(number) + ": the row names no folder");
            continue;
        }
        pending.push_back(std::move(entry));
    }
    if (pending.empty()) {
        problems.push_back(fileName + ": no layout table under a \"## Layout\" heading");
        return table;
    }
    // Rows keep their order, so index i means the same row in `pending` and `rows_` below.
    for (Pending& entry : pending) table.rows_.push_back(entry.row);
    for (size_t i = 0; i < pending.size(); ++i) {
        Row& row = table.rows_[i];
        for (const std::string& name : pending[i].names) {
            // FoldersUnder accepts a parent that has no row itself: `Platform` passes when only
            // "Platform/Java" is listed.
            if (table.FoldersUnder(name).empty()) {
                problems.push_back(fileName + ":" + std::to_string(row.line) + ": `" + name +
                                   "` in \"May use\" is no folder of the table");
            }
            row.mayUse.push_back(name);
        }
        if (pending[i].allAbove) {
            // Stops before the row itself, so its own folders don't gain access to each other
            // through "all above".
            for (size_t above = 0; above < i; ++above) {
                for (const std::string& folder : table.rows_[above].folders) row.mayUse.push_back(folder);
            }
        }
    }
    return table;
}

std::optional<std::string> LayerTable::FolderOf(std::string_view path) const {
    std::optional<std::string> best;
    for (const Row& row : rows_) {
        for (const std::string& folder : row.folders) {
            // The longest match wins: "Platform/Engine/Time.h" lies in both "Platform" (8
            // characters) and "Platform/Engine" (15), and gets the latter.
            if (IsAtOrBelow(path, folder) && (!best || folder.size() > best->size())) best = folder;
        }
    }
    return best;
}

std::vector<std::string> LayerTable::FoldersUnder(std::string_view path) const {
    std::vector<std::string> folders;
    for (const Row& row : rows_) {
        for (const std::string& folder : row.folders) {
            // The arguments are the reverse of those in FolderOf: here the table's folder is
            // tested against `path`, and an empty path selects the whole table.
            if (IsAtOrBelow(folder, path)) folders.push_back(folder);
        }
    }
    return folders;
}

const LayerTable::Row* LayerTable::RowOf(const std::string& folder) const {
    for (const Row& row : rows_) {
        if (std::find(row.folders.begin(), row.folders.end(), folder) != row.folders.end()) return &row;
    }
    return nullptr;
}

bool LayerTable::IsUnchecked(const std::string& folder) const {
    const Row* row = RowOf(folder);
    return row != nullptr && row->unchecked;
}

bool LayerTable::Allows(const std::string& from, const std::string& to) const {
    if (from == to) return true;
    const Row* row = RowOf(from);
    // A folder without a row may use nothing but itself.
    if (row == nullptr) return false;
    if (row->unchecked) return true;
    return std::any_of(row->mayUse.begin(), row->mayUse.end(),
                       [&to](const std::string& name) { return IsAtOrBelow(to, name); });
}

}  // namespace Layers
