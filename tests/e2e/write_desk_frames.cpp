// Writes frames of the virtual desk as picture files, top row first as any
// picture file is, so the program can replay them with --video.
// usage: write-desk-frames MARKER_CFG OUT_FOLDER COUNT
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "sources/virtual_desk.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: write-desk-frames MARKER_CFG OUT_FOLDER COUNT\n");
        return 2;
    }
    try {
        quorvex::VirtualDesk desk(argv[1], false);
        const int count = std::atoi(argv[3]);
        cv::Mat upright;
        for (int i = 0; i < count; ++i) {
            // Frames inside the program are stored bottom row first.
            cv::flip(desk.grabFrame(), upright, 0);
            char name[64];
            std::snprintf(name, sizeof name, "/desk-%04d.png", i);
            if (!cv::imwrite(std::string(argv[2]) + name, upright)) {
                std::fprintf(stderr, "could not write %s%s\n", argv[2], name);
                return 1;
            }
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
