// The build step: pack_game <module> <output folder> writes eg1.bin and tp1.bin.

#include <exception>
#include <iostream>

#include "Game/GamePackager.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: pack_game <game module> <output folder>\n";
        return 2;
    }
    try {
        GamePackager::Write(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "pack_game: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
