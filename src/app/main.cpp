// The program's entry point: the command line goes to the application.
#include "app/VelmoraApp.h"

#include <string>

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return velmora::theApp.Main(commandLine);
}
