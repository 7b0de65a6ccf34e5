// The event window's words, byte for byte: every event type's news line,
// heading and body for a man played here and a woman elsewhere, from a small
// game on the generated data set's names.
#include "common/Cp1252.h"
#include "battles/TownGuard.h"
#include "gamescreen/EventTexts.h"
#include "kit/SmallGame.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "ui/Session.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Puts one small game with two known merchants behind both tests. SetUp gives each merchant a sex,
// names, a home town and a rank, and the expected texts are spelled out from exactly these values,
// so a change here must be carried into the table of rows as well. Both tests then only call
// ComposeEventWords on the session's state and compare the strings; no window or screen is opened.
class EventTextsTest : public ::testing::Test {
protected:
    // The order matters: the old folder is saved before the switch, the switch and the clearing of
    // the names come before the small game is made, and the merchants are filled in last, because
    // they belong to the world that MakeSmallGame prepares.
    void SetUp() override {
        // The working folder belongs to the whole process, not to this test, so it is kept here
        // for TearDown to put back. Otherwise later tests would resolve their relative paths
        // against the data set.
        m_old = std::filesystem::current_path();
        // This overload throws filesystem_error when the folder does not exist, so a wrong data
        // path fails here by name instead of turning up later as wrong words.
        std::filesystem::current_path(VELMORA_DATA_DIR);
        // The name lists are read once a run: here from the data set,
        // whatever folder an earlier test read them from.
        TheSession().MutableState().names.Clear();
        // Merchants 0 and 1 are dereferenced below without a test for null, so the small game has
        // to hold at least these two, as well as the guard of town 1 that the siege test takes.
        test::MakeSmallGame(TheSession());
        CWorld& world = TheSession().MutableState().world;
        // Merchant 0, a man, is played here; merchant 1, a woman, elsewhere.
        CMerchant& him = *world.GetMerchant(0);
        // The sex picks the article, the endings and some whole sentences. Type 6 reads "El
        // competente ... elegido nuevo Gobernador" for merchant 0 and "La eminente ... elegida
        // nueva Gobernadora" for merchant 1.
        him.isMale = 1;
        // Index 3 reads Antonio in the data set's lists and family name 5 reads Martínez. The
        // wedding and pirate rows use the same numbers packed in their second argument, where 0x03
        // in the high byte is again Antonio.
        him.firstNameIndex = 3;
        him.familyNameIndex = 5;
        // Town 1 is Brujas, the town the rows put after his name, as in "Antonio Martínez de
        // Brujas".
        him.homeTown = 1;
        // Ranks are kept per town, and this one is written at the index of his home town. If the
        // home town is changed, the index has to move with it. Rank 2 is what the rows spell as
        // "patrono", in "El competente patrono Antonio Martínez".
        him.townRank[1] = 2;
        CMerchant& her = *world.GetMerchant(1);
        her.isMale = 0;
        // First name 0x82 reads Blanca. It is the same number that the wedding rows carry in the
        // high byte of 0x8203, so the bride there is also a Blanca, but with family name 3,
        // Rodríguez, instead of 7, Pérez.
        her.firstNameIndex = 0x82;
        her.familyNameIndex = 7;
        her.homeTown = 2;
        // Again the rank in the home town, here town 2, Boston. Rank 6 is spelled "alcalde" in the
        // rows, which gives her another title than merchant 0 in the same sentence.
        her.townRank[2] = 6;
        // 120 << 8 is 30720. The rows call her "eminente", while merchant 0, whose points stay as
        // the small game leaves them, is "competente", so the two together cover two different
        // words for a merchant's standing.
        her.socialPoints = 120 << 8;
        // The body of type 30 names Kampen in both of its rows, although first is 1 in one and 2
        // in the other and second is 3, which is Ámsterdam. The council's town thus comes from the
        // world, while the news line takes its town from first.
        world.aldermanTown = 4;
    }
    // Undoes SetUp in reverse: the game is ended while the data folder is still the current one,
    // and only then is the old folder restored.
    void TearDown() override {
        test::EndSmallGame(TheSession());
        std::filesystem::current_path(m_old);
    }
    // Shortcut for a test that changes the world and looks at a single event. The player is fixed
    // as merchant 0, and heading and body may be left out because, of the types in the table, only
    // type 22 shows the caller's own texts.
    EventWords Words(int type, uint16_t first, uint16_t second, std::string_view heading = {}, std::string_view body = {}) {
        // The last argument is the text of the game's goal. In the table it appears only in the
        // bodies of type 16, in brackets on a line of its own, so for other types its value makes
        // no difference to the expected words.
        return ComposeEventWords(TheSession().State(), 0, type, first, second, heading, body, "Riqueza al cabo de 15 años"_cp);
    }
    std::filesystem::path m_old;
};

// Every type for a man played here and a woman elsewhere (and the wedding
// for both played here), with the towns, names, titles and standings of the
// data set's lists, byte for byte.
TEST_F(EventTextsTest, EveryTypeReadsAsWritten) {
    // Rows are filled by position, so the order of these fields is part of the table. Swapping
    // first and second, or two of the texts, would still compile and only show as failing rows.
    // Types 0 to 37 all have at least one row, including 27 and 28, for which all three texts must
    // be empty.
    const struct {
        int type;
        // What first means depends on the type: a merchant for types such as 0 to 8, a town for 9
        // to 13, 17 to 19, 21, 23 and 30. Second can be two bytes: 0x0304 in a wedding is first
        // name 3 and family name 4, Antonio López, and 0x0302 in type 32 is towns 3 and 2,
        // Ámsterdam and Boston. In type 36 it picks the reason: 0 for failing the contract, 1 for
        // another merchant being first. Types that ignore it mostly carry 0x0003 as filler.
        uint16_t first, second;
        // The merchant played at this machine. When it equals first, the text speaks to the
        // player; otherwise it tells of someone else. Type 14 is checked both ways for each
        // merchant: first 1 with local 1 reads "te casarás con el apuesto Antonio López", and with
        // local 0 it reads "la majestuosa boda entre Blanca Pérez y el apuesto Antonio López".
        uint32_t local;
        // The formatting codes are part of the comparison. Each heading that is not empty starts
        // with \c\f4_ and each such body with \c\f1_, while news lines have no code unless the
        // caller's text brings one, as in type 22. An empty string demands that nothing is
        // composed: type 15 has only a heading and type 37 only a news line.
        std::string_view news, heading, body;
    } rows[] = {
        {0, 0, 0x0003, 0,
         "Eres maestro mercader"_cp,
         "\\c\\f4_Maestro mercader"_cp,
         "\\c\\f1_Ahora eres un mercader reconocido en tu ciudad de residencia."_cp},
        {0, 1, 0x0003, 0,
         "Maestro mercader"_cp,
         "\\c\\f4_Maestro mercader"_cp,
         "\\c\\f1_Ahora eres una mercader reconocida en tu ciudad de residencia."_cp},
        {1, 0, 0x0003, 0,
         "Eres patrono"_cp,
         "\\c\\f4_Patrono"_cp,
         "\\c\\f1_Ya has alcanzado el estatus de Patrono en tu ciudad de residencia."_cp},
        {1, 1, 0x0003, 0,
         "Patrono"_cp,
         "\\c\\f4_Patrono"_cp,
         "\\c\\f1_Ya has alcanzado el estatus de Patrona en tu ciudad de residencia."_cp},
        {2, 0, 0x0003, 0,
         "Eres notable"_cp,
         "\\c\\f4_Notable"_cp,
         "\\c\\f1_Ya has alcanzado el estatus de Notable en tu ciudad de residencia."_cp},
        {2, 1, 0x0003, 0,
         "Notable"_cp,
         "\\c\\f4_Notable"_cp,
         "\\c\\f1_Ya has alcanzado el estatus de Notable en tu ciudad de residencia."_cp},
        {3, 0, 0x0003, 0,
         "Eres consejero"_cp,
         "\\c\\f4_Nombrado consejero"_cp,
         "\\c\\f1_Ya eres miembro del Consejo de la ciudad de Ámsterdam."_cp},
        {3, 1, 0x0003, 0,
         "Nombrado consejero"_cp,
         "\\c\\f4_Nombrado consejero"_cp,
         "\\c\\f1_Ya eres miembro del Consejo de la ciudad de Ámsterdam."_cp},
        {4, 0, 0x0003, 0,
         "Estatus de prohombre"_cp,
         "\\c\\f4_Estatus de Prohombre"_cp,
         "\\c\\f1_Ya perteneces al grupo de ciudadanos más respetados de Ámsterdam."_cp},
        {4, 1, 0x0003, 0,
         "Estatus de prohombre"_cp,
         "\\c\\f4_Estatus de prohombre"_cp,
         "\\c\\f1_Ya perteneces al grupo de ciudadanos más respetados de Ámsterdam."_cp},
        {5, 0, 0x0003, 0,
         "Has sido elegido alcalde"_cp,
         "\\c\\f4_Has sido elegido alcalde"_cp,
         "\\c\\f1_¡Enhorabuena! Has sido elegido nuevo alcalde por los residentes de Ámsterdam."_cp},
        {5, 1, 0x0003, 0,
         "Has sido elegido alcalde"_cp,
         "\\c\\f4_Has sido elegido alcalde"_cp,
         "\\c\\f1_¡Enhorabuena! Has sido elegida nueva alcaldesa por los residentes de Ámsterdam."_cp},
        {6, 0, 0x0003, 0,
         "El competente Antonio Martínez de Brujas fue elegido nuevo Gobernador por el Consejo de la Liga Hanseática."_cp,
         "\\c\\f4_Antonio Martínez es el nuevo Gobernador"_cp,
         "\\c\\f1_El patrono Antonio Martínez de Brujas fue elegido nuevo Gobernador por el Consejo de la Liga Hanseática."_cp},
        {6, 1, 0x0003, 0,
         "La eminente Blanca Pérez de Boston fue elegida nueva Gobernadora por el Consejo de la Liga Hanseática."_cp,
         "\\c\\f4_Blanca Pérez es la nueva Gobernadora"_cp,
         "\\c\\f1_La alcalde Blanca Pérez de Boston fue elegida nueva Gobernadora por el Consejo de la Liga Hanseática."_cp},
        {7, 0, 0x0003, 0,
         "Descubrimiento del Nuevo Mundo"_cp,
         "\\c\\f4_Descubrimiento del Nuevo Mundo"_cp,
         "\\c\\f1_El competente patrono Antonio Martínez de Brujas ha descubierto el Nuevo Mundo."_cp},
        {7, 1, 0x0003, 0,
         "Descubrimiento del Nuevo Mundo"_cp,
         "\\c\\f4_Descubrimiento del Nuevo Mundo"_cp,
         "\\c\\f1_La eminente alcalde Blanca Pérez de Boston ha descubierto el Nuevo Mundo."_cp},
        {8, 0, 0x0003, 0,
         "Descubrimiento de nuevo enclave comercial"_cp,
         "\\c\\f4_Nuevo lugar de comercio"_cp,
         "\\c\\f1_El competente patrono Antonio Martínez de Brujas ha encontrado nuevas posibilidades de comercio en el Mediterráneo."_cp},
        {8, 1, 0x0003, 0,
         "Descubrimiento de nuevo enclave comercial"_cp,
         "\\c\\f4_Nuevo lugar de comercio"_cp,
         "\\c\\f1_La eminente alcalde Blanca Pérez de Boston ha encontrado nuevas posibilidades de comercio en el Mediterráneo."_cp},
        {9, 1, 0x0003, 0,
         "Gran celebración en Brujas"_cp,
         "\\c\\f4_Gran celebración en Brujas"_cp,
         ""_cp},
        {9, 2, 0x0003, 0,
         "Gran celebración en Boston"_cp,
         "\\c\\f4_Gran celebración en Boston"_cp,
         ""_cp},
        {10, 1, 0x0003, 0,
         "Goleta terminada"_cp,
         "\\c\\f4_Goleta terminada"_cp,
         "\\c\\f1_Ha finalizado la construcción de tu nueva goleta en el astillero de Brujas."_cp},
        {10, 2, 0x0003, 0,
         "Goleta terminada"_cp,
         "\\c\\f4_Goleta terminada"_cp,
         "\\c\\f1_Ha finalizado la construcción de tu nueva goleta en el astillero de Boston."_cp},
        {11, 1, 0x0003, 0,
         "Carabela terminada"_cp,
         "\\c\\f4_Carabela terminada"_cp,
         "\\c\\f1_Ha finalizado la construcción de tu nueva carabela en el astillero de Brujas."_cp},
        {11, 2, 0x0003, 0,
         "Carabela terminada"_cp,
         "\\c\\f4_Carabela terminada"_cp,
         "\\c\\f1_Ha finalizado la construcción de tu nueva carabela en el astillero de Boston."_cp},
        {12, 1, 0x0003, 0,
         "Nao terminada"_cp,
         "\\c\\f4_Nao terminada"_cp,
         "\\c\\f1_Ha finalizado la construcción de tu nueva nao en el astillero de Brujas."_cp},
        {12, 2, 0x0003, 0,
         "Nao terminada"_cp,
         "\\c\\f4_Nao terminada"_cp,
         "\\c\\f1_Ha finalizado la construcción de tu nueva nao en el astillero de Boston."_cp},
        {13, 1, 0x0003, 0,
         "Galeón terminado"_cp,
         "\\c\\f4_Galeón terminado"_cp,
         "\\c\\f1_Ha finalizado la construcción de tu nuevo galeón en el astillero de Brujas."_cp},
        {13, 2, 0x0003, 0,
         "Galeón terminado"_cp,
         "\\c\\f4_Galeón terminado"_cp,
         "\\c\\f1_Ha finalizado la construcción de tu nuevo galeón en el astillero de Boston."_cp},
        {14, 0, 0x8203, 0,
         "Boda de Blanca Rodríguez"_cp,
         "\\c\\f4_Boda"_cp,
         "\\c\\f1_Hoy, ante los llorosos ojos de su padre, te casarás con la encantadora Blanca Rodríguez en una solemne ceremonia."_cp},
        {14, 1, 0x0304, 0,
         "Desposorios de Blanca Pérez con Antonio López"_cp,
         "\\c\\f4_Boda"_cp,
         "\\c\\f1_Hoy asistimos a la majestuosa boda entre Blanca Pérez y el apuesto Antonio López. La madre de la novia no pudo contener sus lágrimas."_cp},
        {14, 1, 0x0304, 1,
         "Boda de Antonio López"_cp,
         "\\c\\f4_Boda"_cp,
         "\\c\\f1_Hoy, ante los llorosos ojos de su madre, te casarás con el apuesto Antonio López en una solemne ceremonia."_cp},
        {14, 0, 0x8203, 1,
         "Desposorios de Antonio Martínez con Blanca Rodríguez"_cp,
         "\\c\\f4_Boda"_cp,
         "\\c\\f1_Hoy se celebraron los esponsales de Antonio Martínez en una espléndida ceremonia. La feliz novia Blanca Rodríguez fue entregada en matrimonio por su padre."_cp},
        {15, 0, 0x0003, 0,
         ""_cp,
         "\\c\\f4_Has alcanzado el objetivo del juego"_cp,
         ""_cp},
        {15, 1, 0x0003, 0,
         ""_cp,
         "\\c\\f4_Has alcanzado el objetivo del juego"_cp,
         ""_cp},
        {16, 0, 0x0003, 0,
         ""_cp,
         "\\c\\f4_Un competidor ha alcanzado el objetivo"_cp,
         "\\c\\f1_El competente patrono Antonio Martínez de Brujas ha alcanzado el objetivo del juego y ha ganado la partida.\n(Riqueza al cabo de 15 años)"_cp},
        {16, 1, 0x0003, 0,
         ""_cp,
         "\\c\\f4_Un competidor ha alcanzado el objetivo"_cp,
         "\\c\\f1_La eminente alcalde Blanca Pérez de Boston ha alcanzado el objetivo del juego y ha ganado la partida.\n(Riqueza al cabo de 15 años)"_cp},
        {16, 4, 0x0000, 0,
         ""_cp,
         "\\c\\f4_Objetivo de la partida no alcanzado"_cp,
         "\\c\\f1_No has conseguido alcanzar tu objetivo:\n(Riqueza al cabo de 15 años)"_cp},
        {17, 1, 0x0003, 0,
         "Hambruna en Brujas"_cp,
         "\\c\\f4_Hambruna en Brujas"_cp,
         ""_cp},
        {17, 2, 0x0003, 0,
         "Hambruna en Boston"_cp,
         "\\c\\f4_Hambruna en Boston"_cp,
         ""_cp},
        {18, 1, 0x0003, 0,
         "Estallido de peste en Brujas"_cp,
         "\\c\\f4_Propagación de la peste en Brujas"_cp,
         ""_cp},
        {18, 2, 0x0003, 0,
         "Estallido de peste en Boston"_cp,
         "\\c\\f4_Propagación de la peste en Boston"_cp,
         ""_cp},
        {19, 1, 0x0003, 0,
         "Incendio en Brujas"_cp,
         "\\c\\f4_Incendio en Brujas"_cp,
         ""_cp},
        {19, 2, 0x0003, 0,
         "Incendio en Boston"_cp,
         "\\c\\f4_Incendio en Boston"_cp,
         ""_cp},
        {20, 0, 0x0003, 0,
         "García ataca de nuevo"_cp,
         "\\c\\f4_García ataca de nuevo"_cp,
         "\\c\\f1_El temible pirata García ha atacado de nuevo a un mercader."_cp},
        {20, 1, 0x0003, 0,
         "Fernández ataca de nuevo"_cp,
         "\\c\\f4_Fernández ataca de nuevo"_cp,
         "\\c\\f1_El temible pirata Fernández ha atacado de nuevo a un mercader."_cp},
        {21, 1, 0x0003, 0,
         "Asedio en Brujas"_cp,
         "\\c\\f4_Asedio en Brujas"_cp,
         "\\c\\f1_Saqueadores asedian la ciudad."_cp},
        {21, 2, 0x0003, 0,
         "Asedio en Boston"_cp,
         "\\c\\f4_Asedio en Boston"_cp,
         "\\c\\f1_Saqueadores asedian la ciudad."_cp},
        {22, 0, 0x0003, 0,
         "\\f4_Un título"_cp,
         "\\c\\f4_Un título"_cp,
         "\\c\\f1_Un texto"_cp},
        {22, 1, 0x0003, 0,
         "\\f4_Un título"_cp,
         "\\c\\f4_Un título"_cp,
         "\\c\\f1_Un texto"_cp},
        {23, 1, 0x0003, 0,
         "Bloqueo en Brujas"_cp,
         "\\c\\f4_Bloqueo"_cp,
         "\\c\\f1_Los barcos de la Liga Hanseática bloquean el puerto de Brujas."_cp},
        {23, 2, 0x0003, 0,
         "Bloqueo en Boston"_cp,
         "\\c\\f4_Bloqueo"_cp,
         "\\c\\f1_Los barcos de la Liga Hanseática bloquean el puerto de Boston."_cp},
        {24, 0, 0x0003, 0,
         "Nuevo poblado indígena descubierto"_cp,
         "\\c\\f4_Nueva aldea indígena"_cp,
         "\\c\\f1_El competente patrono Antonio Martínez de Brujas ha encontrado nuevas posibilidades de comercio en el Nuevo Mundo."_cp},
        {24, 1, 0x0003, 0,
         "Nuevo poblado indígena descubierto"_cp,
         "\\c\\f4_Nueva aldea indígena"_cp,
         "\\c\\f1_La eminente alcalde Blanca Pérez de Boston ha encontrado nuevas posibilidades de comercio en el Nuevo Mundo."_cp},
        {25, 0, 0x0003, 0,
         ""_cp,
         "\\c\\f4_Misión ganada"_cp,
         "\\c\\f1_¡Enhorabuena! Has superado la misión."_cp},
        {25, 1, 0x0003, 0,
         ""_cp,
         "\\c\\f4_Misión ganada"_cp,
         "\\c\\f1_¡Enhorabuena! Has superado la misión."_cp},
        {26, 0, 0x0003, 0,
         ""_cp,
         "\\c\\f4_Misión perdida"_cp,
         "\\c\\f1_Has fracasado en la misión."_cp},
        {26, 1, 0x0003, 0,
         ""_cp,
         "\\c\\f4_Misión perdida"_cp,
         "\\c\\f1_Has fracasado en la misión."_cp},
        {27, 0, 0x0003, 0,
         ""_cp,
         ""_cp,
         ""_cp},
        {27, 1, 0x0003, 0,
         ""_cp,
         ""_cp,
         ""_cp},
        {28, 0, 0x0003, 0,
         ""_cp,
         ""_cp,
         ""_cp},
        {28, 1, 0x0003, 0,
         ""_cp,
         ""_cp,
         ""_cp},
        {29, 0, 0x0003, 0,
         "Has descubierto el tesoro."_cp,
         "\\c\\f4_Tesoro encontrado"_cp,
         "\\c\\f1_Después de buscar durante mucho tiempo, has conseguido encontrar el tesoro."_cp},
        {29, 1, 0x0003, 0,
         "Blanca Pérez ha descubierto el tesoro"_cp,
         "\\c\\f4_Tesoro encontrado"_cp,
         "\\c\\f1_Blanca Pérez ha descubierto el tesoro."_cp},
        {30, 1, 0x0003, 0,
         "Consejo de la Liga en Brujas"_cp,
         "\\c\\f4_Consejo de la Liga"_cp,
         "\\c\\f1_Hoy se celebrará el Consejo de la Liga Hanseática en Kampen."_cp},
        {30, 2, 0x0003, 0,
         "Consejo de la Liga en Boston"_cp,
         "\\c\\f4_Consejo de la Liga"_cp,
         "\\c\\f1_Hoy se celebrará el Consejo de la Liga Hanseática en Kampen."_cp},
        {31, 0, 0x0302, 0,
         "Ciudad fundada"_cp,
         "\\c\\f4_Contrato finalizado"_cp,
         "\\c\\f1_Has creado la ciudad de Ámsterdam y, por tanto, has cumplido con el contrato que se te concedió."_cp},
        {31, 1, 0x0302, 0,
         "Ciudad fundada"_cp,
         "\\c\\f4_Contrato finalizado"_cp,
         "\\c\\f1_Has creado la ciudad de Ámsterdam y, por tanto, has cumplido con el contrato que se te concedió."_cp},
        {32, 0, 0x0302, 0,
         "Ruta comercial establecida"_cp,
         "\\c\\f4_Contrato finalizado"_cp,
         "\\c\\f1_Has terminado la ruta comercial terrestre entre Ámsterdam y Boston, y con ello has cumplido el contrato."_cp},
        {32, 1, 0x0302, 0,
         "Ruta comercial establecida"_cp,
         "\\c\\f4_Contrato finalizado"_cp,
         "\\c\\f1_Has terminado la ruta comercial terrestre entre Ámsterdam y Boston, y con ello has cumplido el contrato."_cp},
        {33, 0, 0x0302, 0,
         "Pirata derrotado"_cp,
         "\\c\\f4_Contrato finalizado"_cp,
         "\\c\\f1_Has puesto fin a las fechorías del pirata Antonio González, y con ello has cumplido el contrato."_cp},
        {33, 1, 0x0302, 0,
         "Pirata derrotado"_cp,
         "\\c\\f4_Contrato finalizado"_cp,
         "\\c\\f1_Has puesto fin a las fechorías del pirata Antonio González, y con ello has cumplido el contrato."_cp},
        {34, 0, 0x0302, 0,
         "Poblado pirata destruido"_cp,
         "\\c\\f4_Contrato finalizado"_cp,
         "\\c\\f1_Has destruido el poblado del pirata. Tu misión ha terminado."_cp},
        {34, 1, 0x0302, 0,
         "Poblado pirata destruido"_cp,
         "\\c\\f4_Contrato finalizado"_cp,
         "\\c\\f1_Has destruido el poblado del pirata. Tu misión ha terminado."_cp},
        {35, 0, 0x0302, 0,
         "Ciudad reconstruida"_cp,
         "\\c\\f4_Contrato finalizado"_cp,
         "\\c\\f1_Has ayudado a la ciudad de Ámsterdam a recuperar su vigor, por lo que has cumplido con tu contrato."_cp},
        {35, 1, 0x0302, 0,
         "Ciudad reconstruida"_cp,
         "\\c\\f4_Contrato finalizado"_cp,
         "\\c\\f1_Has ayudado a la ciudad de Ámsterdam a recuperar su vigor, por lo que has cumplido con tu contrato."_cp},
        {36, 0, 0x0000, 0,
         "Contrato no cumplido"_cp,
         "\\c\\f4_La Liga Hanseática retira su contrato"_cp,
         "\\c\\f1_Desgraciadamente, no has sido capaz de cumplir con el contrato. La Liga Hanseática ha decidido cancelarlo."_cp},
        {36, 1, 0x0001, 0,
         "Contrato no cumplido"_cp,
         "\\c\\f4_La Liga Hanseática retira su contrato"_cp,
         "\\c\\f1_Desgraciadamente, no has sido capaz de cumplir con el contrato, ya que otro mercader llegó allí antes que tú."_cp},
        {37, 0, 0x0003, 0,
         "Has sido elegido Gobernador"_cp,
         ""_cp,
         ""_cp},
        {37, 1, 0x0003, 0,
         "Has sido elegido Gobernador"_cp,
         ""_cp,
         ""_cp},
    };
    // The rows share one game and do not alter it between them, so a row can be added or moved
    // without touching its neighbours.
    for (const auto& r : rows) {
        // Type, first and local together are different for each row, so a failure message points
        // at exactly one of them. A new row that differs from another only in second would need
        // second in this message too.
        SCOPED_TRACE(testing::Message() << "type " << r.type << " first " << r.first << " local " << r.local);
        // The caller's heading and body matter to type 22. Its news line is the heading as given,
        // its heading is the same with \c put in front, and "Un texto" becomes "\c\f1_Un texto".
        // The body needs no _cp because plain ASCII letters have the same bytes in CP1252.
        const EventWords w = ComposeEventWords(TheSession().State(), r.local, r.type, r.first, r.second,
                                               "\\f4_Un título"_cp, "Un texto", "Riqueza al cabo de 15 años"_cp);
        // EXPECT rather than ASSERT, so one wrong text does not hide the other two or the rows
        // after it.
        EXPECT_EQ(w.news, r.news);
        EXPECT_EQ(w.heading, r.heading);
        EXPECT_EQ(w.body, r.body);
    }
}

// The siege's picture says whose army lies before the town: the prince's
// own, or plunderers.
TEST_F(EventTextsTest, TheSiegeNamesThePrincesArmyOrPlunderers) {
    // Town 1 is the town that the event below names as its first argument; the guard and the event
    // must speak of the same town. The reference stays in use across both passes, so the army is
    // changed in place.
    CTownGuard& guard = *TheSession().MutableState().world.GetTownGuard(1);
    // The army is optional and has to be created before its flag can be set through the arrow
    // below. The table's own siege rows run without this step and expect the plunderers' text.
    guard.army.emplace();
    // The same army is used twice with only the flag changed. The second pass, with 0, shows that
    // the wording follows the flag and not merely the presence of an army.
    for (uint8_t prince : {1, 0}) {
        guard.army->princeArmy = prince;
        // Only the body is compared, since the news line and heading of type 21 are already
        // covered by the table. With flag 1 the prince's camp before the gates is expected, with 0
        // the same sentence as in the table.
        EXPECT_EQ(Words(21, 1, 0x0003).body,
                  prince ? "\\c\\f1_El ejército del Príncipe ha levantado su campamento frente a las puertas de la ciudad."_cp
                         : "\\c\\f1_Saqueadores asedian la ciudad."_cp);
    }
}

} // namespace
} // namespace velmora
