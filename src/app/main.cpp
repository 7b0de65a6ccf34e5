// The program's entry point: the headless runner when asked for, else the
// command line goes to the application.
#include "app/HeadlessRunner.h"
#include "app/VelmoraApp.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    // The runner takes its arguments one by one, since a save's path may
    // hold blanks, and before anything graphical starts.
    if (argc >= 2 && std::string_view(argv[1]) == velmora::kSimulateSwitch) {
        const std::vector<std::string_view> args(argv + 2, argv + argc);
        return velmora::RunSimulation(args, stdout, stderr);
    }
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return velmora::theApp.Main(commandLine);
}
