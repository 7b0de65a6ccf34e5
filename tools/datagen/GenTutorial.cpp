// "scripts/tutorial_spa.ini": the tutorial's panel (its two buttons on the
// shared text plaques, the text's margins, the step count and the pause
// before a window speaks) and its steps: each names the prepared game it
// starts from and its instruction windows, in Spanish, a window's code
// framing the part of the screen it talks about ("rect x,y,w,h", x counted
// from the screen's right edge, on the 800 x 600 game screen). The steps
// are the chapters the chapter screen lists.
#include "DataGen.h"
#include "Scenarios.h"

#include "common/Cp1252.h"

#include <string>
#include <vector>

namespace {
// Named within: the generators share their unity batches.
namespace tutorial {

constexpr const char* kScript = "./scripts/tutorial_spa.ini";
constexpr const char* kButtonScript = "./scripts/buttons.ini";
// The shared plaque for captions up to 48 pixels: its neutral look and the
// two after it.
constexpr int kPlaqueLooks = 20;
constexpr int kPlaqueWidth = 64, kPlaqueHeight = 24;
constexpr int kUpButton = 0, kDownButton = 1;
constexpr int kSpeechDelayMs = 400;

struct Window {
    const char* text; // UTF-8; "\\n" breaks the line
    const char* code;
};
struct Step {
    std::vector<Window> windows;
};

// Areas of the 800 x 600 game screen, x from the right edge.
// The ship list's button, last of the command row under the panel.
constexpr const char* kShipButton = "rect 12,322,36,36";
constexpr const char* kSideMenu = "rect 0,388,279,212";
constexpr const char* kOverview = "rect 0,74,279,250";
constexpr const char* kTopBar = "rect 0,0,291,74";

const std::vector<Step>& Steps() {
    static const std::vector<Step> steps = {
        {{{"Bienvenido a Velmora. Eres un joven mercader de la Hansa y tu casa de comercio empieza hoy."
           "\\nPulsa «Siguiente» para seguir leyendo.",
           ""},
          {"Este botón abre la lista de tus barcos: dónde está cada uno y qué lleva. Púlsalo para verla.", kShipButton},
          {"El menú lateral lista tus barcos. Elige uno: queda marcado en la ciudad y en la carta marina.",
           kSideMenu}}},
        {{{"Con un barco en el puerto puedes comerciar. Abre el comercio desde el menú del barco o pulsa el "
           "mercado de la ciudad.",
           kSideMenu},
          {"En la ventana de comercio compras de la ciudad y vendes a ella. Compra donde una mercancía sobra y "
           "véndela donde falta.",
           ""},
          {"Cada compra sube el precio y cada venta lo baja: no vacíes el mercado de una vez.", ""}}},
        {{{"La carta marina muestra el mar con sus ciudades. El mapa pequeño enseña la parte que ves.", kOverview},
          {"Arrastra la carta para moverla. Tus barcos llevan la bandera de tu casa.", ""}}},
        {{{"Para navegar, elige un barco y pulsa con el botón derecho sobre una ciudad de la carta.", kSideMenu},
          {"El barco zarpa y la carta muestra su rumbo y los días de viaje. Arriba ves la fecha y tu dinero.",
           kTopBar}}},
        {{{"Una factoría es tu almacén en una ciudad: guarda tus mercancías y su administrador comercia por ti.",
           ""},
          {"En tu ciudad natal ya tienes una. Ábrela pulsando su edificio en la vista de la ciudad.", ""},
          {"Con esto conoces lo esencial.\\n¡Buen viento, mercader!", ""}}},
    };
    return steps;
}

std::string Button(int section, const char* caption) {
    const std::string looks = std::to_string(kPlaqueLooks), s = kButtonScript;
    return "[Button" + std::to_string(section) + "]\r\nSize = " + std::to_string(kPlaqueWidth) + " " +
           std::to_string(kPlaqueHeight) + "\r\nMotion = -1\r\nNeutral = " + looks + "\r\nNFile = " + s +
           "\r\nHover = " + std::to_string(kPlaqueLooks + 1) + "\r\nHFile = " + s + "\r\nPressed = " +
           std::to_string(kPlaqueLooks + 2) + "\r\nPFile = " + s + "\r\nDisable = " + looks + "\r\nDFile = " + s +
           "\r\nFontID = 1\r\nAlign = center\r\nTextCL = 0xFF2E1E10\r\nTextHL = 0xFF0020CC\r\nTextDI = 0xFF8C7C64"
           "\r\nText = " + caption + "\r\n\r\n";
}

} // namespace tutorial
} // namespace

bool GenerateTutorial(datagen::DataGenContext& ctx) {
    using namespace tutorial;
    const std::vector<Step>& steps = Steps();
    if (steps.size() != datagen::kTutorialSteps) {
        ctx.Error("the tutorial's steps and their prepared games differ in number");
        return false;
    }
    std::string ini = "; The tutorial: its panel, then its steps, each with its prepared game.\r\n";
    ini += "[GameTutorialBase]\r\nFile = " + std::string(kScript) + "\r\nUpButtonID = " + std::to_string(kUpButton) +
           "\r\nDownButtonID = " + std::to_string(kDownButton) + "\r\nLeftSpacing = 10\r\nTopSpacing = 8\r\n"
           "TutorialCount = " + std::to_string(steps.size()) + "\r\nSpeechDelayMS = " +
           std::to_string(kSpeechDelayMs) + "\r\n\r\n";
    ini += Button(kUpButton, "Anterior") + Button(kDownButton, "Siguiente");
    for (size_t n = 0; n < steps.size(); ++n) {
        const std::vector<Window>& windows = steps[n].windows;
        ini += "[GameTutorialBase" + std::to_string(n) + "]\r\nSaveGame = Tutorial" + std::to_string(n) +
               "\r\nWindowCnt = " + std::to_string(windows.size()) + "\r\n";
        for (size_t i = 0; i < windows.size(); ++i) {
            const std::string index = std::to_string(i);
            ini += "WindowText" + index + " = " + velmora::Utf8ToCp1252(windows[i].text) + "\r\n";
            // The speech is not recorded yet: the windows stay silent.
            ini += "WindowMp3_" + index + " = \r\n";
            if (*windows[i].code) ini += "WindowCode" + index + " = " + windows[i].code + "\r\n";
        }
        ini += "\r\n";
    }
    return ctx.WriteText("scripts/tutorial_spa.ini", ini);
}

VELMORA_DATAGEN("tutorial", 45, GenerateTutorial);
