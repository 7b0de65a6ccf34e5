// The program's entry point.
#include "platform/base/System.h"

#include <cstdio>

int main() {
    velmora::ShowMessageBox("Velmora - Marvantia", "The game cannot start yet: its start-up is not built.");
    return 1;
}
