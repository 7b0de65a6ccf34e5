// The name lists: the 40 towns of the town table with their guilds and
// taverns, first names of men and women, family and pirate names, and the
// ship names, all in Spanish. The counts go to "scripts/Namen_spa.ini".
//
// The town names are the town sites' (TownSites.h), in the town table's
// order, so that each name stands at its own town on the sea chart.
#include <set>
#include <string>
#include <vector>

#include "DataGen.h"
#include "TownSites.h"
#include "common/Cp1252.h"

namespace {

// Entry n here lands 80 lines below town n in the town file, so reordering the list gives towns
// other taverns. GenerateNames demands exactly 40 entries: both adding and removing one makes the
// step fail.
const std::vector<std::string> kTaverns = {
    "El Ancla Dorada",      "La Sirena Alegre",    "El Timón Roto",        "La Jarra de Estaño",
    "El Arenque Feliz",     "La Vela Blanca",      "El Barril sin Fondo",  "La Gaviota Gris",
    "El Farol del Puerto",  "La Rosa de los Vientos", "El Oso Pardo",      "La Corona Vieja",
    "El Cisne Negro",       "La Bodega del Muelle", "El Remo Cansado",     "La Estrella del Norte",
    "El Tonel de Roble",    "La Posada del Ámbar", "El Delfín Risueño",    "La Brea y el Cáñamo",
    "El Mástil Torcido",    "La Campana de Bronce", "El Gallo de Oro",     "La Luna Llena",
    "El Caldero Humeante",  "La Red del Pescador", "El Buey Gordo",        "La Nave Perdida",
    "El Cuerno de Caza",    "La Sal del Mar",      "El Jabalí Dormido",    "La Linterna Roja",
    "El Puente Viejo",      "La Cerveza Negra",    "El Marinero Sediento", "La Ballena Blanca",
    "El Escudo Partido",    "La Foca Perezosa",    "El Halcón Pescador",   "La Niebla del Puerto"};

// The 80 entries just meet the minimum GenerateNames checks. Dropping one name stops the
// generator, while an added one is simply counted in the ini.
const std::vector<std::string> kMen = {
    "Alonso",   "Álvaro",   "Andrés",    "Antonio",  "Bartolomé", "Baltasar", "Benito",   "Bernardo",
    "Blas",     "Cristóbal", "Diego",    "Domingo",  "Esteban",   "Felipe",   "Fernando", "Francisco",
    "Gaspar",   "Gonzalo",  "Gregorio",  "Guillermo", "Gutierre", "Hernando", "Ignacio",  "Jaime",
    "Jerónimo", "Joaquín",  "Jorge",     "José",     "Juan",      "Julián",   "Lope",     "Lorenzo",
    "Lucas",    "Luis",     "Manuel",    "Marcos",   "Martín",    "Mateo",    "Miguel",   "Nicolás",
    "Nuño",     "Pablo",    "Pascual",   "Pedro",    "Rafael",    "Ramiro",   "Ramón",    "Rodrigo",
    "Rui",      "Sancho",   "Sebastián", "Simón",    "Tomás",     "Vicente",  "Alfonso",  "Agustín",
    "Ambrosio", "Anselmo",  "Arnaldo",   "Beltrán",  "Bruno",     "Clemente", "Conrado",  "Damián",
    "Elías",    "Enrique",  "Eugenio",   "Fabián",   "Federico",  "Gil",      "Hugo",     "Isidro",
    "Jacobo",   "León",     "Marcelo",   "Mauricio", "Osvaldo",   "Pelayo",   "Teodoro",  "Urbano"};

// As with the men, 80 is both the length and the minimum, so a name can be replaced or added but
// not merely taken out.
const std::vector<std::string> kWomen = {
    "Ana",      "Beatriz",  "Blanca",    "Catalina", "Clara",     "Constanza", "Elena",     "Elvira",
    "Estefanía", "Eva",     "Francisca", "Gracia",   "Inés",      "Isabel",    "Juana",     "Leonor",
    "Lucía",    "Luisa",    "Magdalena", "Margarita", "María",    "Marina",    "Marta",     "Mencía",
    "Micaela",  "Violante", "Urraca",    "Teresa",   "Sancha",    "Águeda",    "Aldonza",   "Alicia",
    "Amparo",   "Ángela",   "Antonia",   "Bárbara",  "Brígida",   "Carmen",    "Casilda",   "Cecilia",
    "Cristina", "Dorotea",  "Elisa",     "Emilia",   "Engracia",  "Esperanza", "Eulalia",   "Felipa",
    "Florentina", "Guiomar", "Helena",   "Ignacia",  "Jimena",    "Irene",     "Josefa",    "Julia",
    "Laura",    "Lorenza",  "Lucrecia",  "Manuela",  "Matilde",   "Mercedes",  "Mónica",    "Natalia",
    "Olalla",   "Paula",    "Petronila", "Rosa",     "Sabina",    "Sofía",     "Susana",    "Úrsula",
    "Valentina", "Verónica", "Victoria", "Yolanda",  "Zoraida",   "Rufina",    "Quiteria",  "Leocadia"};

// These 80 entries stand against a minimum of 64, which leaves room to remove 16. Their number
// also decides where the pirate names begin in the shared file.
const std::vector<std::string> kFamilies = {
    "García",   "Fernández", "González", "Rodríguez", "López",    "Martínez", "Sánchez",  "Pérez",
    "Gómez",    "Martín",    "Jiménez",  "Ruiz",      "Hernández", "Díaz",    "Moreno",   "Álvarez",
    "Muñoz",    "Romero",    "Alonso",   "Gutiérrez", "Navarro",  "Torres",   "Domínguez", "Vázquez",
    "Ramos",    "Gil",       "Ramírez",  "Serrano",   "Blanco",   "Molina",   "Morales",  "Suárez",
    "Ortega",   "Delgado",   "Castro",   "Ortiz",     "Rubio",    "Marín",    "Sanz",     "Núñez",
    "Iglesias", "Medina",    "Garrido",  "Cortés",    "Castillo", "Santos",   "Lozano",   "Guerrero",
    "Cano",     "Prieto",    "Méndez",   "Cruz",      "Calvo",    "Gallego",  "Vidal",    "León",
    "Márquez",  "Herrera",   "Peña",     "Flores",    "Cabrera",  "Campos",   "Vega",     "Fuentes",
    "Carrasco", "Caballero", "Reyes",    "Nieto",     "Aguilar",  "Pascual",  "Santana",  "Herrero",
    "Montero",  "Hidalgo",   "Ibáñez",   "Ferrer",    "Durán",    "Quintana", "Velasco",  "Zamora"};

// No minimum is checked for these. They have no file of their own, since GenerateNames appends
// them to the family names.
const std::vector<std::string> kPirates = {"Mano de Hierro", "el Rojo",  "Diente de Oro",
                                           "el Tuerto",      "Barbagris", "Garfio"};

// Ship names: saints first, then creatures and things of the sea with an
// article, then pairs of a noun and an epithet, until there are 300.
std::vector<std::string> ShipNames() {
    std::vector<std::string> names;
    // The vector keeps the order in which names arrive, which becomes the order of lines in the
    // file; the set only answers whether a name was already taken.
    std::set<std::string> seen;
    auto add = [&](const std::string& n) {
        // The size test comes first, so once 300 names are in, further calls change neither
        // container. A repeated name fails the insert and is dropped, leaving the first one in its
        // place.
        if (names.size() < 300 && seen.insert(n).second) names.push_back(n);
    };
    // These 30 saints and the 30 names of the next loop are all distinct, so 60 places are filled
    // before the pairs start and 240 remain for them.
    for (const char* s : {"Santa María", "San Pedro", "San Juan", "Santa Catalina", "San Nicolás", "Santa Ana",
                          "San Jorge", "Santa Bárbara", "San Telmo", "Santa Clara", "San Cristóbal", "Santa Lucía",
                          "San Andrés", "Santa Isabel", "San Miguel", "Santa Marta", "San Lorenzo", "Santa Elena",
                          "San Martín", "Santa Inés", "San Bartolomé", "Santa Teresa", "San Mateo", "Santa Eulalia",
                          "San Lucas", "Santa Cecilia", "San Marcos", "Santa Brígida", "San Esteban", "Santa Rosa"})
        add(s);
    for (const char* s : {"La Gaviota", "El Halcón", "La Paloma", "El Delfín", "La Sirena", "El Albatros",
                          "La Ballena", "El Cormorán", "La Golondrina", "El Lobo de Mar", "La Perla", "El Lucero",
                          "La Aurora", "El Ancla", "La Brisa", "El Tritón", "La Marea", "El Cisne", "La Garza",
                          "El Grifo", "La Fortuna", "El Peregrino", "La Esperanza", "El Vigía", "La Corona",
                          "El Centinela", "La Concordia", "El Mercader", "La Providencia", "El Navegante"})
        add(s);
    // The flag is true for a feminine noun and picks the form of the epithet. It follows
    // grammatical gender, not the article: Águila is feminine although it is said with "el".
    const std::vector<std::pair<std::string, bool>> nouns = {
        {"Estrella", true},  {"Rosa", true},      {"Sirena", true},   {"Gaviota", true},   {"Perla", true},
        {"Ola", true},       {"Luna", true},      {"Fortuna", true},  {"Paloma", true},    {"Brisa", true},
        {"Dama", true},      {"Reina", true},     {"Doncella", true}, {"Nave", true},      {"Flecha", true},
        {"Halcón", false},   {"Delfín", false},   {"León", false},    {"Viento", false},   {"Lucero", false},
        {"Caballero", false}, {"Cisne", false},   {"Dragón", false},  {"Águila", true},    {"Tiburón", false},
        {"Sol", false},      {"Corsario", false}, {"Mercader", false}, {"Unicornio", false}, {"Grifo", false}};
    // Masculine form first, feminine second. An epithet that does not change, such as Veloz or
    // "del Norte", is written twice so that the loop needs no special case.
    const std::vector<std::pair<std::string, std::string>> epithets = {
        {"Dorado", "Dorada"}, {"Blanco", "Blanca"},   {"Veloz", "Veloz"},     {"Bravo", "Brava"},
        {"Fiel", "Fiel"},     {"Real", "Real"},       {"Alegre", "Alegre"},   {"Negro", "Negra"},
        {"Azul", "Azul"},     {"del Norte", "del Norte"}, {"de Poniente", "de Poniente"}, {"Valiente", "Valiente"},
        {"Afortunado", "Afortunada"}, {"Errante", "Errante"}, {"del Báltico", "del Báltico"},
        {"de Levante", "de Levante"}, {"Plateado", "Plateada"}, {"Sereno", "Serena"}, {"Libre", "Libre"},
        {"Hanseático", "Hanseática"}};
    // The epithet is the outer loop, so each one runs through all 30 nouns before the next begins:
    // "Estrella Dorada" is name 61 and "Halcón Dorado" name 76. The 240 open places take eight
    // epithets, Dorado to Negro, and "Grifo Negro" is the 300th name. Swapping the loops would
    // give the first nouns every epithet and leave the later nouns out.
    for (const auto& e : epithets)
        for (const auto& n : nouns) add(n.first + " " + (n.second ? e.second : e.first));
    return names;
}

// Gives one name per line, each closed with CR LF, the last one too, so line n is entry n. The
// conversion to code page 1252 happens here, which lets the lists and ShipNames work in UTF-8
// throughout; an ó goes from two bytes to one.
std::string Join(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& n : names) text += velmora::Utf8ToCp1252(n) + "\r\n";
    return text;
}

bool GenerateNames(datagen::DataGenContext& ctx) {
    std::vector<std::string> townFile;
    for (const datagen::TownSite& site : datagen::kTownSites) townFile.emplace_back(site.name);
    for (const datagen::TownSite& site : datagen::kTownSites) townFile.push_back("Gremio de " + std::string(site.name));
    townFile.insert(townFile.end(), kTaverns.begin(), kTaverns.end());
    // Any other length would shift the blocks after it. Both checks of this method come before the
    // first write, so a wrong list leaves no half-written set of names.
    if (datagen::kTownSites.size() != 40 || kTaverns.size() != 40) {
        ctx.Error("town name lists need 40 entries each");
        return false;
    }
    std::vector<std::string> ships = ShipNames();
    // ShipNames stops at 300 by itself, so a different size can only mean that its word lists
    // yield too few distinct names.
    if (ships.size() != 300 || kMen.size() < 80 || kWomen.size() < 80 || kFamilies.size() < 64) {
        ctx.Error("name lists are too short");
        return false;
    }
    // A copy, because the ini must still report the family names without the pirates:
    // Familiennamen is 80 and Piratennamen 6, while the file has 86 lines, the pirates on 81 to
    // 86.
    std::vector<std::string> families = kFamilies;
    families.insert(families.end(), kPirates.begin(), kPirates.end());

    // The counts are read from the lists themselves, so they follow any edit. This text holds
    // plain ASCII only and therefore skips the conversion done in Join.
    std::string ini = "[PERSONENNAMEN]\r\n";
    ini += "Maennernamen=" + std::to_string(kMen.size()) + "\r\n";
    ini += "Frauennamen=" + std::to_string(kWomen.size()) + "\r\n";
    ini += "Familiennamen=" + std::to_string(kFamilies.size()) + "\r\n";
    ini += "Piratennamen=" + std::to_string(kPirates.size()) + "\r\n";
    ini += "Schiffsnamen=" + std::to_string(ships.size()) + "\r\n";

    // The chain stops at the first write that fails, and the files after it are not attempted.
    return ctx.WriteText("scripts/Namen_spa.ini", ini) &&
           ctx.WriteText("scripts/NamenStaedte_spa.txt", Join(townFile)) &&
           ctx.WriteText("scripts/NamenMaenner.txt", Join(kMen)) &&
           ctx.WriteText("scripts/NamenFrauen.txt", Join(kWomen)) &&
           ctx.WriteText("scripts/NamenFamilien.txt", Join(families)) &&
           ctx.WriteText("scripts/NamenSchiffe_spa.txt", Join(ships));
}

} // namespace

VELMORA_DATAGEN("names", 10, GenerateNames);
