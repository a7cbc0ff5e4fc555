// layer_check ROOT: checks the tree at ROOT against the layer table of ROOT/README.md and prints
// one line per edge the table does not allow. Exits 0 when there is none, 1 when there are, and
// 2 when it cannot run.

#include <filesystem>
#include <iostream>

#include "tests/layers/LayerChecker.h"

int main(int argc, char** argv) {
    if (argc != 2 || !std::filesystem::is_directory(argv[1])) {
        std::cerr << "usage: layer_check SOURCE-ROOT\n";
        return 2;
    }
    try {
        Layers::LayerChecker checker(argv[1]);
        const std::vector<std::string> problems = checker.Run();
        for (const std::string& problem : problems) std::cout << problem << '\n';
        if (!problems.empty()) {
            std::cout << problems.size() << " problem(s) with the layer table of README.md\n";
            return 1;
        }
        std::cout << checker.IncludesChecked() << " includes and " << checker.LinksChecked()
                  << " link edges follow the layer table of README.md\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "layer_check: " << e.what() << '\n';
        return 2;
    }
}
