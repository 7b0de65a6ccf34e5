// The numbered interface texts (tooltips, captions given by number, building
// names of the town view): "scripts/textos_spa.txt", CP1252, one text a line
// as "number<TAB>text". Other generators add their own numbers to the file.
#include "DataGen.h"

#include "common/Cp1252.h"

#include <string>

namespace {

// Builds the numbered interface texts in memory and hands them over as one block. Each row of a
// fixed table pairs a number with a UTF-8 text; the generator walks the rows in order, turns each
// into one line and converts the wording to CP1252 on the way. The registration at the end makes
// the function known to the generator tool under the name "resstrings".
struct NumberedText {
    // The key of the line. Numbers may have gaps, as between 20046 and 20048, and nothing here
    // checks for a number entered twice.
    int number;
    // Must hold no tab or line break, since those separate the fields and the records and nothing
    // escapes them. It points at a string literal, so nothing has to be freed.
    const char* text; // UTF-8 here, CP1252 in the file
};

// Collects everything in one string before touching the context. There is no failure path of its
// own, so the result is true whenever the function returns.
bool GenerateResStrings(datagen::DataGenContext& ctx) {
    // Rows are written in the order they stand here, not sorted: the 21000 group comes out after
    // 30105. Wording may repeat under different numbers, as "Competencia" does for 20018 and
    // 30045.
    static const NumberedText kTexts[] = {
        {128, "Sound"},
        {10000, "Aprende a jugar"},
        {20000, "Opciones"},
        {20001, "Avance rápido"},
        {20002, "Construir edificios"},
        {20003, "Finalizar turno"},
        {20004, "Barcos amarrados"},
        {20005, "Barcos en alta mar"},
        {20006, "Convoyes amarrados"},
        {20007, "Convoyes en alta mar"},
        {20008, "Notificaciones"},
        {20009, "Notificaciones públicas"},
        {20010, "Notificaciones oficiales"},
        {20011, "Cartas personales"},
        {20012, "Información comercial"},
        {20013, "Configuración"},
        {20014, "Eliminar notificación"},
        {20015, "Ciudades"},
        {20016, "Comparativa de ciudades"},
        {20017, "Negocios en propiedad"},
        {20018, "Competencia"},
        {20019, "Casas y almacenes"},
        {20020, "Edificios públicos"},
        {20021, "Explotaciones"},
        {20022, "Fábricas"},
        {20023, "Cambiar vista del minimapa"},
        {20024, "Población"},
        {20025, "Edificios en propiedad"},
        {20026, "Levar anclas"},
        {20027, "Información sobre tu flota"},
        {20028, "Bodega"},
        {20029, "Tripulación"},
        {20030, "Puente de mando"},
        {20031, "Crear convoy"},
        {20032, "Deshacer convoy"},
        {20033, "Barcos en convoy"},
        {20034, "Rutas automáticas"},
        {20035, "Catapulta pequeña"},
        {20036, "Balista pequeña"},
        {20037, "Vender a la ciudad"},
        {20038, "Almacenar en la oficina"},
        {20039, "Comprar a la ciudad"},
        {20040, "Retirar de la oficina"},
        {20041, "Fortificación"},
        {20042, "Continuar"},
        {20043, "Atrás"},
        {20044, "Demoler edificio"},
        {20045, "Estadísticas"},
        {20046, "Crónica"},
        {20048, "Seleccionar todo"},
        {20049, "Apresar"},
        {20050, "Saquear"},
        {20051, "Huir"},
        {20052, "Rendirse"},
        {20053, "Subastar"},
        {20054, "Dejar escapar"},
        {20055, "Cargar o guardar comercio automático"},
        {20056, "Atracar en la ciudad"},
        {20057, "No atraques en la ciudad"},
        {20058, "Utiliza la ciudad para las reparaciones"},
        {20059, "Aplicar esta orden a los barcos en rutas comerciales automáticas"},
        {20060, "Cantidad, para dejar en la oficina comercial"},
        {20061, "Cantidad máxima que debe haber en reserva"},
        {20062, "Cantidad mínima que debe haber en reserva"},
        {30000, "Lonja"},
        {30001, "Astillero"},
        {30002, "Taberna"},
        {30003, "Ayuntamiento"},
        {30004, "Catedral"},
        {30005, "Prestamista"},
        {30006, "Mercado"},
        {30007, "Gremio"},
        {30008, "Maestro armero"},
        {30009, "Baños públicos"},
        {30010, "Información de la ciudad"},
        {30011, "Arsenal"},
        {30021, "Jefatura de puerto"},
        {30022, "Comerciar"},
        {30027, "Muelle"},
        {30042, "Casa de madera"},
        {30044, "Oficina comercial"},
        {30045, "Competencia"},
        {30047, "Puerta de la ciudad"},
        {30051, "Caballeriza"},
        {30080, "Casa de piedra"},
        {30081, "Casa de ladrillo"},
        {30082, "Pozo"},
        {30083, "Plantación de grano"},
        {30084, "Plantación de cáñamo"},
        {30085, "Granja de ovino"},
        {30086, "Granja de vacuno"},
        {30087, "Casa de pescadores"},
        {30088, "Cervecería"},
        {30089, "Granja apícola"},
        {30090, "Telar"},
        {30091, "Taller"},
        {30092, "Viñedo"},
        {30093, "Cabaña de caza"},
        {30094, "Salinero"},
        {30095, "Mina de carbón"},
        {30096, "Fundición"},
        {30097, "Fabrica de brea"},
        {30098, "Fábrica de ladrillos"},
        {30099, "Alfarería"},
        {30100, "Aserradero"},
        {30101, "Hospital"},
        {30102, "Almacén"},
        {30103, "Casa de la moneda"},
        {30104, "Universidad"},
        {30105, "Iglesia"},
        // Errors of the stretched-picture button.
        {21000, "No se puede cargar el fichero de imagen."},
        {21002, "No se puede crear la imagen."},
    };
    // The heading goes through the conversion too, because the accented letter in "número" would
    // otherwise land in the file as two UTF-8 bytes.
    std::string out = velmora::Utf8ToCp1252("; Textos de la interfaz: número, tabulador, texto.\r\n");
    for (const auto& t : kTexts) {
        // Digits, tab and line end are plain ASCII, the same bytes in both encodings, so they skip
        // the conversion.
        out += std::to_string(t.number);
        out += '\t';
        // For 20001, "Avance rápido" is 14 bytes in UTF-8 and 13 in CP1252, where á takes one
        // byte; with number, tab and CR LF the line is 21 bytes.
        out += velmora::Utf8ToCp1252(t.text);
        out += "\r\n";
    }
    // One call for the whole block keeps the heading directly above its rows.
    ctx.AddToFile("scripts/textos_spa.txt", out);
    return true;
}

} // namespace

// Has to stand in this source file, as the function sits in an unnamed namespace and can't be
// named from another one.
VELMORA_DATAGEN("resstrings", 10, GenerateResStrings);
