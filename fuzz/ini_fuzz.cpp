// Feeds arbitrary bytes to the private-profile reader as an options file and
// as the registry store. Both lie on the player's disk and are edited by
// hand. Every key the section list names must be found again, a key written
// must read back as written, and the registry's numbers must parse whatever
// the text holds.
#include "FuzzKit.h"
#include "platform/base/ProfileIni.h"
#include "platform/base/System.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    fuzz::EnterWorkFolder();
    const std::string file = "options.ini";
    fuzz::WriteFile(file, {data, size});
    // Every lookup reads the file again: a few keys are enough.
    size_t asked = 0;
    RegistryStore registry(file);
    for (const std::string& section : GetPrivateProfileSectionNames(file)) {
        for (const std::string& key : GetPrivateProfileKeys(section, file)) {
            if (++asked > 8) break;
            // A listed key exists: its value does not depend on the default.
            if (GetPrivateProfileString(section, key, "a", file) != GetPrivateProfileString(section, key, "b", file))
                std::abort();
            char small[8];
            GetPrivateProfileString(section, key, "", small, sizeof small, file);
            GetPrivateProfileInt(section, key, 0, file);
            registry.GetDword(section, key);
        }
        if (asked > 8) break;
    }
    // A value the game writes reads back unchanged, whatever was there.
    if (!WritePrivateProfileString("Fuzz", "Key", "value 1", file)) std::abort();
    if (GetPrivateProfileString("fuzz", "KEY", "", file) != "value 1") std::abort();
    if (!WritePrivateProfileInt("Fuzz", "Number", -17, file)) std::abort();
    if (GetPrivateProfileInt("FUZZ", "number", 0, file) != -17) std::abort();
    return 0;
}
