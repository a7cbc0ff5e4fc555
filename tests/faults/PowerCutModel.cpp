#include "tests/faults/PowerCutModel.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>

namespace Faults {

namespace fs = std::filesystem;

namespace {

constexpr unsigned kRenameExchange = 2;  // RENAME_EXCHANGE

uint64_t InodeOf(const fs::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) throw std::runtime_error("PowerCutModel: cannot stat " + path.string());
    return static_cast<uint64_t>(status.st_ino);
}

uint64_t Number(const std::string& text) {
    try {
        return std::stoull(text);
    } catch (const std::exception&) {
        throw std::runtime_error("PowerCutModel: not a number in the trace: " + text);
    }
}

bool IsLabel(const std::string& word) {
    for (const char* label : {"download", "staging", "unpack", "swap", "drop", "other"}) {
        if (word == label) return true;
    }
    return false;
}

// One object of the file system as the model sees it: a file (its durable bytes are a file of
// the snapshot or the store, or none: empty) or a folder (its entries now and at its last flush).
struct Object {
    char kind = 'f';
    fs::path durable;
    std::map<std::string, size_t> entries;
    std::map<std::string, size_t> durableEntries;
};

}  // namespace

void PowerCutModel::TakeSnapshot(const fs::path& data, const fs::path& snapshot) {
    fs::create_directories(snapshot / "tree");
    std::ofstream list(snapshot / "inodes.txt", std::ios::binary | std::ios::trunc);
    list << InodeOf(data) << " d .\n";
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data)) {
        const std::string relative = entry.path().lexically_relative(data).generic_string();
        const fs::file_status status = entry.symlink_status();
        if (fs::is_directory(status)) {
            fs::create_directories(snapshot / "tree" / relative);
            list << InodeOf(entry.path()) << " d " << relative << "\n";
        } else if (fs::is_regular_file(status)) {
            fs::copy_file(entry.path(), snapshot / "tree" / relative);
            list << InodeOf(entry.path()) << " f " << relative << "\n";
        }
    }
    if (!list) throw std::runtime_error("PowerCutModel: cannot write the snapshot's list");
}

PowerCutModel::PowerCutModel(const fs::path& snapshot, const fs::path& store, const std::string& trace)
    : snapshot_(snapshot), store_(store) {
    std::ifstream list(snapshot / "inodes.txt", std::ios::binary);
    if (!list) throw std::runtime_error("PowerCutModel: no snapshot at " + snapshot.string());
    for (std::string line; std::getline(list, line);) {
        std::istringstream fields(line);
        Start start;
        fields >> start.inode >> start.kind;
        fields.get();
        std::getline(fields, start.path);
        start_.push_back(start);
    }
    if (start_.empty() || start_[0].path != ".") throw std::runtime_error("PowerCutModel: the snapshot has no root");
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("= ", 0) == 0) {
            Event event;
            event.call = calls_.size();
            std::istringstream words(line.substr(2));
            for (std::string word; words >> word;) event.fields.push_back(word);
            if (!event.fields.empty()) events_.push_back(std::move(event));
        } else if (line.rfind("! out ", 0) == 0) {
            lines_.emplace_back(calls_.size(), line.substr(6));
        } else if (IsLabel(line.substr(0, line.find(' ')))) {
            calls_.push_back(line);
            std::istringstream words(line);
            std::string label, number, call;
            words >> label >> number >> call;
            if (call == "fsync" || call == "fdatasync" || call == "syncfs" || call == "sync") ++flushes_;
        }
    }
}

std::string PowerCutModel::LabelOf(size_t call) const {
    if (call == 0 || call > calls_.size()) return "";
    return calls_[call - 1].substr(0, calls_[call - 1].find(' '));
}

size_t PowerCutModel::CallsBeforeLine(const std::string& prefix) const {
    for (const auto& [calls, text] : lines_) {
        if (text.rfind(prefix, 0) == 0) return calls;
    }
    return std::string::npos;
}

std::string PowerCutModel::Build(size_t calls, const fs::path& out) const {
    std::vector<Object> objects;
    std::map<uint64_t, size_t> byInode;
    std::map<std::string, size_t> byPath;
    std::string problem;
    auto make = [&objects](char kind) {
        objects.push_back(Object{});
        objects.back().kind = kind;
        return objects.size() - 1;
    };
    for (const Start& start : start_) {
        const size_t object = make(start.kind);
        byInode[start.inode] = object;
        byPath[start.path] = object;
        if (start.kind == 'f') objects[object].durable = snapshot_ / "tree" / start.path;
        if (start.path == ".") continue;
        const fs::path parent = fs::path(start.path).parent_path();
        const size_t folder = byPath.at(parent.empty() ? "." : parent.generic_string());
        const std::string name = fs::path(start.path).filename().string();
        objects[folder].entries[name] = object;
        objects[folder].durableEntries[name] = object;
    }
    // A folder the trace names that the model does not know: noted, and made so that the
    // replay goes on.
    auto folderOf = [&](const std::string& inode) -> size_t {
        auto it = byInode.find(Number(inode));
        if (it != byInode.end() && objects[it->second].kind == 'd') return it->second;
        if (problem.empty()) problem = "the trace names a folder the model does not know: " + inode;
        const size_t folder = make('d');
        byInode[Number(inode)] = folder;
        return folder;
    };
    for (const Event& event : events_) {
        if (event.call > calls) break;
        const std::vector<std::string>& f = event.fields;
        const std::string& op = f[0];
        if (op == "new" && f.size() >= 5) {
            const size_t object = make(f[2][0]);
            byInode[Number(f[1])] = object;
            objects[folderOf(f[3])].entries[f[4]] = object;
        } else if (op == "tmp" && f.size() >= 2) {
            byInode[Number(f[1])] = make('f');
        } else if (op == "link" && f.size() >= 4) {
            auto it = byInode.find(Number(f[1]));
            const size_t object = it != byInode.end() ? it->second : (byInode[Number(f[1])] = make('f'));
            objects[folderOf(f[2])].entries[f[3]] = object;
        } else if (op == "rename" && f.size() >= 6) {
            std::map<std::string, size_t>& from = objects[folderOf(f[1])].entries;
            std::map<std::string, size_t>& to = objects[folderOf(f[3])].entries;
            auto moved = from.find(f[2]);
            if (moved == from.end()) {
                if (problem.empty()) problem = "a rename of an entry the model does not know: " + f[2];
                continue;
            }
            const size_t object = moved->second;
            if ((Number(f[5]) & kRenameExchange) != 0) {
                auto other = to.find(f[4]);
                if (other == to.end()) continue;
                moved->second = other->second;
                other->second = object;
            } else {
                from.erase(moved);
                to[f[4]] = object;
            }
        } else if (op == "unlink" && f.size() >= 3) {
            objects[folderOf(f[1])].entries.erase(f[2]);
        } else if (op == "fsync" && f.size() >= 4) {
            auto it = byInode.find(Number(f[1]));
            if (it == byInode.end()) continue;
            Object& object = objects[it->second];
            if (object.kind == 'd') {
                object.durableEntries = object.entries;
            } else if (f[3] != "0") {
                object.durable = store_ / f[3];
            }
        } else if (op == "syncfs") {
            for (Object& object : objects) {
                if (object.kind == 'd') object.durableEntries = object.entries;
            }
        } else if (op == "synced" && f.size() >= 3) {
            auto it = byInode.find(Number(f[1]));
            if (it != byInode.end() && f[2] != "0") objects[it->second].durable = store_ / f[2];
        }
    }

    // The durable tree from the root down; a file reached twice (hard links) is linked again.
    std::map<size_t, fs::path> written;
    std::set<size_t> open;
    auto write = [&](auto&& self, size_t object, const fs::path& at, int depth) -> void {
        const Object& o = objects[object];
        if (o.kind == 'd') {
            fs::create_directory(at);
            if (depth > 64 || !open.insert(object).second) return;
            for (const auto& [name, inner] : o.durableEntries) self(self, inner, at / name, depth + 1);
            open.erase(object);
            return;
        }
        if (o.kind == 'l') {
            fs::create_symlink("link-of-unknown-target", at);
            return;
        }
        auto again = written.find(object);
        if (again != written.end()) {
            fs::create_hard_link(again->second, at);
            return;
        }
        if (o.durable.empty()) {
            std::ofstream(at, std::ios::binary | std::ios::trunc);
        } else {
            fs::copy_file(o.durable, at);
        }
        written[object] = at;
    };
    write(write, byPath.at("."), out, 0);
    return problem;
}

}  // namespace Faults
