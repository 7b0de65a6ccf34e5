// The texts of the letters composed from their parameters, in a small game:
// one table of letters and the exact bodies they give, the answer buttons
// offered until a letter's deadline, the loan date read without touching
// the record, and letters whose parameters point outside every table.
#include "sidemenus/LetterBodies.h"

#include "ui/Session.h"
#include "common/Cp1252.h"
#include "kit/Reload.h"
#include "kit/SmallGame.h"
#include "sidemenus/LetterJoin.h"
#include "session/GameSession.h"
#include "sidemenus/LetterText.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace velmora {
namespace {

using lettertest::operator+;

// Every test gets a freshly made small game with the clock fixed at kNow, so dates and deadlines
// in the expected texts can be worked out by hand. Bytes and Words build a letter's parameters,
// Post puts it into the local merchant's list under a chosen date, and Compose turns the posted
// record into the composition under test. A letter has to be posted first, because ComposeLetter
// takes an index into the pool and not a letter.
class LetterBodiesTest : public ::testing::Test {
protected:
    // The game must be made before the rest, since the letters, the seat and the clock live in its
    // state. Clearing the letters leaves only what a test posts itself, which matters for a text
    // that looks up other letters, as the week's bill does.
    void SetUp() override {
        test::MakeSmallGame(TheSession());
        State().letters.Clear();
        local = State().seat.localMerchant;
        // The tick counts 256 to a day and 365 days to a year. For 5 April that is 31 + 28 + 31 =
        // 90 days, 4 whole days of April, and 128 ticks for half of the fifth day.
        State().world.tick = kNow;
    }
    void TearDown() override { test::EndSmallGame(TheSession()); }
    static CGameState& State() { return TheSession().MutableState(); }

    // Words of the small game, as the texts must show them.
    static std::string Town(int t) { return std::string(State().names.GetTownName(static_cast<uint32_t>(t))); }
    // The expected words are read from the game's own lists and not written out. The tests
    // therefore fix which parameter selects which list and index, and stay valid when a name in
    // the small game changes.
    static std::string First(int i) { return std::string(State().names.GetFirstName(static_cast<uint8_t>(i))); }
    static std::string Family(int i) { return std::string(State().names.GetFamilyName(static_cast<uint16_t>(i))); }
    static std::string Ship(int i) { return std::string(State().names.GetShipName(static_cast<uint16_t>(i))); }

    // A letter for the local merchant, newest of his list, dated
    // day.month.year (month from 1).
    uint16_t Post(const CLetter& letter, uint8_t day = 5, uint8_t month = 4, uint16_t year = 1402) {
        // The newest letter stands at the front of the list, so the index of the letter just
        // posted is read from there. Posting a second letter before reading the front would give
        // the wrong index.
        State().letters.PostLetter(static_cast<int>(local), letter);
        const uint16_t index = State().letters.ListOf(static_cast<int>(local)).front();
        // The date goes into the pooled record and not into the argument, since the composer sees
        // only the record behind the index. Callers can post the same CLetter value again under
        // another date.
        CLetter& posted = *State().letters.GetLetter(index);
        posted.day = day;
        // The month is stored from 0 and shares its byte with the unread flag: April is passed as
        // 4 and stored as 3 with kUnread set. Code that reads the month has to drop the flag
        // first, or the dates in the expected texts come out wrong.
        posted.month = static_cast<uint8_t>((month - 1) | CLetter::kUnread);
        posted.year = year;
        return index;
    }
    static LetterComposition Compose(uint16_t index) {
        LetterComposition c;
        // A fatal assertion cannot be used in a function that returns a value. A failed
        // composition is reported here and the test goes on with whatever the composition holds.
        EXPECT_TRUE(ComposeLetter(State(), index, c));
        return c;
    }
    static CLetter Bytes(uint8_t type, uint8_t key, std::array<uint8_t, 8> b) {
        CLetter l;
        l.type = type;
        l.key = key;
        // Parameter bytes B0 to B7 lie at offsets 8 to 15 of the record, so b[7] is written at
        // offset 15.
        for (size_t i = 0; i < 8; ++i) l.SetU8At(8 + i, b[i]);
        return l;
    }
    static CLetter Words(uint8_t type, uint8_t key, uint16_t w0, uint16_t w2, uint16_t w4 = 0, uint16_t w6 = 0) {
        // The words are named by their byte offset: w2 covers B2 and B3, w4 covers B4 and B5. A
        // packed word such as 0x0302 carries two indexes, 2 in the low byte and 3 in the high
        // byte.
        return CLetter::OfWords(type, key, w0, w2, w4, w6);
    }
    // The tick at 5 April 1402, midday.
    static constexpr uint32_t kNow = (1402u * 365u + 31 + 28 + 31 + 4) * 256u + 128u;

    uint32_t local = 0;
};

// Each row posts one letter and, where a body is given, compares the whole text, so a changed
// space, line break or layout code fails as well as a wrong word. The letters stay in the pool
// while the loop runs; every row composes the index it has just posted.
TEST_F(LetterBodiesTest, EachTypeSaysWhatItsParametersSay) {
    // The town of a letter often comes from its key, so key 0 leads to t0 and key 1 to t1. Town 2
    // appears where a parameter names a town other than the key's, as in the votes and the
    // blockade.
    const std::string t0 = Town(0), t1 = Town(1), t2 = Town(2);
    struct Case {
        const char* what;
        // The letter is built by a function when its row is run. The date is given beside it,
        // because Post and not the builder writes day and month.
        std::function<CLetter()> letter;
        std::string body;
        uint8_t day = 5, month = 4;
    };
    // The name index is 5 in both voyage forms. The top bit of the first word, as in 0x8005, turns
    // the ship into a convoy under that ship's command and changes the opening sentence, so the
    // convoy row does not use this text.
    const std::string arrived = "El " + Ship(5) + " ha fondeado hoy en el puerto de " + t1 + ".\n";
    // The captain is packed as 0x0302: first name 3 from the high byte, family name 2 from the low
    // byte. The profit is a signed 32-bit value with its low word in W4: 0xFA24 and 0xFFFF make
    // 0xFFFFFA24, which is -1500, and the text prints 1500 as a loss.
    const std::string captain = "\n\\r\n" + First(3) + " " + Family(2);
    // The vote is held in the town of the key, 0, about the town in W0, 2. W2 selects the
    // grievance and the motion: 0x0201 gives this extra tax and a boycott. W4 holds the votes in
    // favour and W6 those against.
    const std::string boycott = std::string("\nConsejo de la Liga Hanseática en "_cp) + t0 +
                                ".\n\\l\n\\dEn la ciudad de " + t0 +
                                " se ha reunido el Consejo para tratar el asunto de la ciudad de " + t2 +
                                ", que ha gravado un impuesto adicional a los negocios de la Liga Hanseática.\n"_cp;
    // With W2 = 0 the grievance is the export tax and the motion the pirate fleet. The larger
    // count decides the sentence: 7 to 3 passes, while 2 to 8 is rejected and the text then puts
    // the votes against first, as "8 votos a 2".
    const std::string pirates = std::string("\nConsejo de la Liga Hanseática en "_cp) + t0 +
                                ".\n\\l\n\\dEn la ciudad de " + t0 +
                                " se ha reunido el Consejo para tratar el asunto de la ciudad de " + t2 +
                                ", que ha gravado un impuesto a la exportación de mercancías\n"_cp;
    // The text ahead of the date is shared by the two checks after the loop, which search for it
    // together with the last day to answer. This ties the date to the right sentence and not to
    // any other date in the letter.
    const std::string broker34 = "\\c\\t35006_\nTiene tiempo hasta el ";
    // The victim is packed as 0x0100, first name 1 and family name 0. In these letters W2 is a set
    // of goods with one bit each: 0b101 names the goods of bits 0 and 2, grain and fish. W4 is the
    // amount destroyed and W6 the gold. With an empty set the amount 12 is not mentioned.
    const std::string victim = First(1) + " " + Family(0);
    const std::string captor = First(3) + " " + Family(4) + " ";
    // The title agrees with B0, "El" for 1 and "La" for 0, so the row with B0 = 0 writes its
    // opening out and cannot use this string. The name comes from B3 and B4.
    const std::string attacked = "El competente notable " + First(3) + " " + Family(4);
    // The pirate is named by B5 and B6, and B7 tells the outcome: 0 is a pirate beaten, 255 a
    // merchant plundered, and the values between are ships lost. One ship has its own singular
    // wording, three ships print the number.
    const std::string pirate = First(5) + " " + Family(6);
    // The three auction letters share one layout: addressee in B0 and B1, the other party in B2
    // and B3, building kind in B5, price in hundreds from B6. The 12 is printed as 1200, and where
    // a fee is named it is a tenth of that, 120.
    const std::string auction = "Honorable " + First(1) + " " + Family(2) + ",\n\n";
    // The governor who signs is named by B6 and B7. The council letter holds a day and a month but
    // no year, so the year is derived: against a letter of 5 April 1402, 2 April is already past
    // and becomes 1403, while 9 April stays in 1402.
    const std::string signed120 = "\\lEl distinguido Gobernador\n" + First(6) + " " + Family(7);
    const std::string fleet = std::string(
        "\nEl asunto a tratar es para crear una flota pirata ya que recientemente, la Liga Hanseática ha sido objeto "
        "de ataques piratas.\n\n"_cp);
    // Several rows pin arithmetic. The dividend's value is 1 * 65536 + 4464 = 70000, and 100
    // shares earn 70000 * 100 / 400 = 17500. The tax word holds the new rate in its low byte and
    // the old one in its high byte: 0x0A0C is 12 after 10, so raised; 0x0A08 is 8 after 10, so
    // lowered. A theft slot holds an amount and a good: 0x0305 is 5 barrels of good 3, and a good
    // of 24 (6144 = 24 * 256) or more marks the slot empty.
    const Case cases[] = {
        {"a ship's voyage without profit", [] { return Words(7, 1, 5, 0x0302, 0, 0); },
         arrived + "No se han obtenido beneficios durante el último viaje."_cp + captain},
        {"a convoy's profit", [] { return Words(7, 1, 0x8005, 0x0302, 1500, 0); },
         "Tu convoy, bajo el mando del " + Ship(5) + ", ha fondeado hoy en el puerto de " + t1 + ".\n" +
             "Los beneficios del último viaje ascienden a 1500\\C"_cp + captain},
        {"a loss, written as a positive amount", [] { return Words(7, 1, 5, 0x0302, 0xFA24, 0xFFFF); },
         arrived + "Las pérdidas del último viaje ascienden a 1500\\C"_cp + captain},
        {"the league's pirate fleet, passed", [] { return Words(11, 0, 2, 0x0000, 7, 3); },
         pirates + "Por 7 votos a favor se ha decidido crear una flota para luchar contra los piratas. Hubo 3 votos en "
                   "contra."},
        {"the league's pirate fleet, rejected", [] { return Words(11, 0, 2, 0x0000, 2, 8); },
         pirates + "Se rechazó la moción para la formación de una flota que se enfrente a los piratas por 8 votos a 2."_cp},
        {"a boycott, passed", [] { return Words(11, 0, 2, 0x0201, 9, 4); },
         boycott + "La moción para realizar un boicot sobre la ciudad de "_cp + t2 +
             " se aprobó por 9 votos. Hubo 4 votos en contra."_cp},
        {"a boycott, rejected", [] { return Words(11, 0, 2, 0x0201, 1, 6); },
         boycott + "La moción para realizar un boicot sobre la ciudad de "_cp + t2 + " fue rechazada por 6 votos a 1."_cp},
        {"a raid without goods or gold", [] { return Words(21, 1, 0x0100, 0, 12, 0); },
         "El asalto a las oficinas de " + victim +
             " ha salido según lo planeado..., pero por desgracia no encontramos nada.\nTampoco hemos podido destruir "
             "ninguna de sus mercancías."_cp},
        {"a raid with gold only", [] { return Words(21, 1, 0x0100, 0, 12, 250); },
         "El asalto a las oficinas de " + victim +
             " ha sido todo un éxito.\nTu parte del botín asciende a 250\\C.\n\\r\\f5_X"_cp},
        {"a raid that spoilt goods", [] { return Words(21, 1, 0x0100, 0b101, 12, 0); },
         "El asalto a las oficinas de " + victim +
             " ha tenido éxito.\nNo he podido conseguir oro, pero he destruido un total de 12\\B de las siguientes "
             "mercancías: grano, pescado"_cp},
        {"an accusation for a raid on a town", [] { return Bytes(25, 1, {3, 4, 13, 2, 7, 0, 0, 0}); },
         First(3) + " " + Family(4) + "\n\\dVarios testigos de un reciente ataque pirata en " + t2 +
             " han jurado reconocer tu barco " + Ship(7) +
             " ondeando una bandera pirata en lo alto del mástil."_cp +
             "\nDebido a esta grave acusación, abriremos una investigación para aclarar estos hechos. Recibirás en "
             "breve un mensaje con el resultado de nuestras conclusiones."_cp},
        {"a pirate beaten", [] { return Bytes(42, 1, {1, 2, 3, 3, 4, 5, 6, 0}); },
         attacked + " ha vencido al temible pirata " + pirate + "."},
        {"a ship lost to a pirate", [] { return Bytes(42, 1, {1, 2, 3, 3, 4, 5, 6, 1}); },
         attacked + " ha sido atacado por el pirata " + pirate + ", y ha perdido un barco."},
        {"three ships lost", [] { return Bytes(42, 1, {0, 2, 3, 3, 4, 5, 6, 3}); },
         "La competente notable " + First(3) + " " + Family(4) + " ha sido atacado por el pirata " + pirate +
             ", y ha perdido 3 barcos."},
        {"a merchant plundered", [] { return Bytes(42, 1, {1, 2, 3, 3, 4, 5, 6, 255}); },
         attacked + " fue atacado y saqueado por el pirata " + pirate + "."},
        {"a blockade asking two ships", [] { return Bytes(72, 0, {4, 1, 2, 1, 2, 2, 0, 0}); },
         "\\cBloqueo en " + t2 + "\n\n\\lconsejero " + First(1) + " " + Family(2) + "\n\n" +
             "\\dEl Consejo de la Liga Hanseática ha decidido promover un bloqueo contra la ciudad de "_cp + t2 +
             ". Durante el bloqueo no se permitirá la entrada ni la salida del puerto a ningún barco."_cp +
             "\nSe te solicita que proporciones al menos dos de tus barcos." +
             " Asegúrate de que tu barco se incorpora a la flota antes del 15. 4. 1402. El convoy se reunirá en breve "
             "en el puerto de "_cp +
             t2 + "." + "\n\n\\lConsejo de la Liga Hanseática"_cp},
        {"a dividend to the lender", [] { return Words(98, 0, 0xFFFF, 1, 4464, 100); },
         std::string("El valor de tu compañía se ha incrementado en 70000\\C durante los tres últimos meses. El "
                     "prestamista, que posee 100 acciones de tu empresa, recibe 17500\\C en concepto de dividendos."_cp)},
        {"a dividend to a merchant", [] { return Words(98, 0, 0x0302, 0, 4000, 40); },
         "El valor de tu compañía se ha incrementado en 4000\\C durante los tres últimos meses. "_cp + First(3) +
             " " + Family(2) + ", que posee 40 acciones de tu empresa, recibe 400\\C en concepto de dividendos."},
        {"the tax raised", [] { return Words(107, 1, 0x0A0C, 0, 0x0301, 3); },
         "Hoy el Consejo tomó la decisión de subir los impuestos. El nuevo tipo de gravamen será del 12% por "
         "habitante.\n\n\\r El Consejo de la ciudad de "_cp +
             t1},
        {"the tax lowered", [] { return Words(107, 1, 0x0A08, 0, 0x0301, 3); },
         "Hoy el Consejo tomó la decisión de reducir los impuestos al nuevo tipo del 8% por habitante.\n\n\\r El "
         "Consejo de la ciudad de "_cp +
             t1},
        {"a theft with every slot empty", [] { return Words(115, 1, 6144, 6200, 0xFFFF, 0x0302); },
         First(3) + " " + Family(2) + ",\n\n\\lAnoche nuestros almacenes en " + t1 +
             " fueron saqueados por ladrones.\nNo sustrajeron ninguna mercancía."_cp},
        {"a theft of beer", [] { return Words(115, 1, 0x0305, 6144, 6144, 0x0302); },
         First(3) + " " + Family(2) + ",\n\n\\lAnoche nuestros almacenes en " + t1 +
             " fueron saqueados por ladrones.\nRobaron las siguientes mercancías:\n\\c5 barril cerveza\n"_cp +
             "\n\\lDeberíamos contratar a más guardias para evitar que vuelvan a producirse ataques como éste."_cp},
        {"a house sold at auction", [] { return Bytes(118, 1, {1, 2, 3, 4, 0, 7, 12, 0}); },
         auction + "Hemos conseguido vender su edificio (Taller) en la subasta del Gremio de " + t1 +
             ". Ha sido adquirido por 1200\\C por " + First(3) + " " + Family(4) +
             ". Ya se ha transferido el dinero a sus arcas. Esperamos que no tenga nada que objetar por la pequeña "
             "suma de 120\\C que hemos retirado como pago por los servicios prestados."_cp},
        {"a house bought in another town", [] { return Bytes(125, 1, {1, 2, 3, 4, 0, 7, 12, 0}); },
         auction + "Durante la subasta, hemos adquirido para usted un edificio (Taller) en la ciudad de " + t1 +
             " al precio de 1200\\C. Como sabe, nuestros honorarios ascienden a 120\\C."},
        {"a house bought", [] { return Bytes(127, 1, {1, 2, 3, 4, 0, 7, 12, 0}); },
         auction + "Hemos adquirido para usted un edificio (Taller) en la subasta del gremio de " + t1 +
             " por la cantidad de 1200\\C, comprado a " + First(3) + " " + Family(4) + "."},
        {"a council called for a day already past", [] { return Bytes(120, 1, {2, 4, 0, 3, 0, 4, 6, 7}); },
         "\\cConsejo extraordinario de la Liga\n\\l\nEl 2 de abr. de 1403 ha sido convocado un Consejo "
         "extraordinario de la Liga Hanseática en "_cp +
             t1 + "." + fleet + signed120},
        {"a council called for a day to come", [] { return Bytes(120, 1, {9, 4, 0, 3, 0, 4, 6, 7}); },
         "\\cConsejo extraordinario de la Liga\n\\l\nEl 9 de abr. de 1402 ha sido convocado un Consejo "
         "extraordinario de la Liga Hanseática en "_cp +
             t1 + "." + fleet + signed120},
        {"the broker's candidate, answered across a month's end", [] { return Bytes(34, 1, {1, 2, 0, 1, 3, 4, 6, 9}); },
         "", 25, 1},
        {"the broker's candidate, answered across the year's end", [] { return Bytes(34, 1, {1, 2, 0, 1, 3, 4, 6, 9}); },
         "", 20, 12},
    };
    for (const Case& c : cases) {
        // The description of the row is added to any failure inside the loop, which would
        // otherwise point at the same line for every letter.
        SCOPED_TRACE(c.what);
        const LetterComposition composed = Compose(Post(c.letter(), c.day, c.month));
        // A row may leave its body out; then only the success of composing is checked here. The
        // broker's rows do so, and their date is searched for after the loop.
        if (!c.body.empty()) {
            EXPECT_EQ(composed.body, c.body);
        }
    }
    // The candidate's portrait and the last day to answer, 14 days on.
    const LetterComposition january = Compose(Post(Bytes(34, 1, {1, 2, 0, 1, 3, 4, 6, 9}), 25, 1));
    // 25 January plus 14 days is day 39, and taking off January's 31 leaves 8 February. On a
    // mismatch the whole body is printed, since a failed search alone would not show the date that
    // was composed.
    EXPECT_NE(january.body.find(broker34 + "8. 2. 1402 para pensárselo."_cp), std::string::npos) << january.body;
    // This letter is dated 1401, unlike the row above: 20 December plus 14 days is day 34, which
    // less 31 is 3 January, and the year has to move on to 1402 with it.
    const LetterComposition december = Compose(Post(Bytes(34, 1, {1, 2, 0, 1, 3, 4, 6, 9}), 20, 12, 1401));
    EXPECT_NE(december.body.find(broker34 + "3. 1. 1402 para pensárselo."_cp), std::string::npos) << december.body;
}

// Some letter types override the defaults of the parchment: header font, sheet proportions and the
// town's seal. The rows cover each override beside fields that must keep their default, so a
// letter that changes only its shape is also checked to carry no seal.
TEST_F(LetterBodiesTest, ALetterChangesTheLookOfItsRequest) {
    struct Case {
        const char* what;
        CLetter letter;
        int font;
        float aspect;
        uint8_t seal; // the town seal
    };
    // Where a letter is sealed, the seal is the town of its key: keys 2, 3 and 1 give seals 2, 3
    // and 1. The keys differ so that a fixed seal could not pass.
    const Case cases[] = {
        {"a new building: small header, tall sheet", Words(3, 1, 7, 0), 1, 0.75f, CParchmentDesc::kNoTown},
        {"the week's bills", Words(17, 1, 0, 0), 1, 0.75f, CParchmentDesc::kNoTown},
        {"a robbed office", Words(32, 1, 0, 0), 1, 0.9f, CParchmentDesc::kNoTown},
        {"a caravan arrived", Words(102, 1, 0, 2), 1, 0.875f, CParchmentDesc::kNoTown},
        {"the league's vote, sealed by its town", Words(11, 2, 0, 0), 3, kLetterAspect, 2},
        {"a special tax, sealed", Words(55, 3, 0, 0), 3, kLetterAspect, 3},
        {"a council's resolution, sealed", Words(107, 1, 0, 0), 3, kLetterAspect, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LetterComposition composed = Compose(Post(c.letter));
        EXPECT_EQ(composed.headerFont, c.font);
        EXPECT_FLOAT_EQ(composed.request.aspect, c.aspect);
        EXPECT_EQ(composed.request.sealTown, c.seal);
        // The font number has to reach the text as well as the field. For font 3 the request
        // begins with a line break and the layout codes \r\f3_, written as plain characters.
        EXPECT_TRUE(composed.request.text.starts_with("\n\\r\\f" + std::to_string(c.font) + "_"));
    }
}

TEST_F(LetterBodiesTest, TheWeeksBillTakesTheAmountsOfTheLatestCostAndRentLetters) {
    // The bill itself carries only the taxes: 1200 on offices and factories in W0 and 300 on
    // property in W4. Wages, warehouse rent and rent income must come from letters of type 15 and
    // 16 in the same merchant's list.
    CLetter bill = Words(17, 1, 1200, 0, 300, 0);
    const std::string taxes = std::string(
        "Los impuestos de tus oficinas comerciales y fábricas ascendieron a 1200\\C durante la última semana.\n"_cp);
    // The property tax of 300 is missing here too, because it is part of the sentence about rent
    // income and that amount is not known without a letter of type 16.
    EXPECT_EQ(Compose(Post(bill)).body, taxes) << "no cost or rent letter: only what is known";
    // An older pair, then the latest; the latest are read.
    Post(Words(15, 1, 1, 0, 1, 0));
    // The older pair holds only ones, so a search that stopped at the oldest letter, or added the
    // amounts up, would show at once in the text.
    Post(Words(16, 1, 1, 0, 1, 0));
    Post(Words(15, 1, 800, 0, 450, 0));
    Post(Words(16, 1, 2000, 0, 90, 0));
    // The bill is posted last and so is newer than the letters it reads. From type 15 come 800 for
    // sailors and 450 for workers, from type 16 the 2000 received and the 90 owed.
    EXPECT_EQ(Compose(Post(bill)).body,
              taxes + "Se han descontado además 450\\C de tus oficinas comerciales para pagar a tus trabajadores.\n"_cp +
                  "Se debe pagar un importe de 90\\C por el alquiler de almacenes.\n" +
                  "Los salarios de tus marineros ascienden a 800\\C.\n" +
                  "Has recibido el importe de 2000\\C por el alquiler de tus casas. Los impuestos sobre la propiedad "
                  "ascienden a 300\\C.");
}

// The same few letters are composed again and again with only the clock moved, which shows that
// the answers depend on the tick and not on a state kept in the letter. Each deadline is tested on
// both sides, one tick before it and at it.
TEST_F(LetterBodiesTest, AnAnswerIsOfferedUntilTheLettersDeadline) {
    const uint32_t day = 256;
    // The broker's first letter: its answer day of the year.
    const uint16_t first = Post(Words(33, 1, 0x0201, 0, 500, 100));
    // The answer day is taken from W6, here 100, and counted from the start of the letter's year.
    // The tick firstDue is the first one without an answer.
    const uint32_t firstDue = (1402u * 365u + 100u) * day;
    // The second: days into the year of the letter's date plus B7.
    const uint16_t second = Post(Bytes(34, 1, {1, 2, 0, 1, 3, 4, 6, 3}));
    // The 90 days are January to March. With 3 and 5 added the deadline is day 98 of 1402, and the
    // tick secondDue itself is already too late.
    const uint32_t secondDue = (90u + 1402u * 365u + 3u + 5u) * day;
    // The prince's request: the letter's day and 13 more; 254 asks nothing.
    const uint16_t prince = Post(Bytes(100, 1, {10, 0, 0, 0, 5, 20, 5, 0}));
    const uint16_t princeNoAnswer = Post(Bytes(100, 1, {10, 0, 0, 0, 5, 20, 5, 254}));
    // 90 + 5 + 13 gives day 108. That whole day still counts, so the last tick with an answer is
    // princeDue + 255 and the refresh falls on the tick after it.
    const uint32_t princeDue = (90u + 1402u * 365u + 5u + 13u) * day;
    std::array<uint8_t, CLetter::kMissionHeaderSize> header{};
    const uint32_t missionDue = kNow + 3 * day;
    // The mission's deadline is an absolute tick, stored in header bytes 4 to 7 with the lowest
    // byte first. It needs no calendar arithmetic, unlike the three letters above.
    for (size_t k = 0; k < 4; ++k) header[4 + k] = static_cast<uint8_t>(missionDue >> (8 * k));
    header[11] = 2;
    CLetter missionLetter;
    missionLetter.type = BRIEFSINN_MISSION_PERSOENLICH;
    missionLetter.key = 1;
    // The mission text is a row of pieces parted by zero bytes: title, body, then the captions of
    // the answers. The length has to be passed, since a string made from the literal alone would
    // end at the first zero byte.
    missionLetter.SetMission(header, std::string("Un encargo\0Ven pronto.\0S\xED\0No\0", 28));
    const uint16_t mission = Post(missionLetter);
    struct Case {
        const char* what;
        uint16_t letter;
        uint32_t tick;
        std::vector<std::string> captions;
        uint32_t refresh;
    };
    const Case cases[] = {
        {"the broker, in time", first, firstDue - 1, {"Aceptar"}, firstDue + day},
        {"the broker, too late", first, firstDue, {}, kNoLetterRefresh},
        {"the candidate, in time", second, secondDue - 1, {"Aceptar"}, secondDue},
        {"the candidate, too late", second, secondDue, {}, kNoLetterRefresh},
        {"the prince, on his last day", prince, princeDue + day - 1, {"Aceptar"}, princeDue + day},
        {"the prince, a day late", prince, princeDue + day, {}, kNoLetterRefresh},
        {"the prince's notice", princeNoAnswer, kNow, {}, kNoLetterRefresh},
        {"a mission, in time", mission, missionDue - 1, {"S\xED", "No"}, missionDue},
        {"a mission, too late", mission, missionDue, {}, kNoLetterRefresh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Moving the clock back and forth between rows is allowed because composing is expected to
        // leave nothing behind in the letter.
        State().world.tick = c.tick;
        const LetterComposition composed = Compose(c.letter);
        EXPECT_EQ(composed.request.captions, c.captions);
        EXPECT_EQ(composed.refreshTick, c.refresh);
    }
    // The loop leaves the clock at the mission's deadline, so it is set back first. The body is
    // the second piece alone; the title must not appear in it.
    State().world.tick = kNow;
    EXPECT_EQ(Compose(mission).body, "Ven pronto.");
}

// The letter's type decides the buttons: type 30 lets the player withdraw the offer, type 31 lets
// him accept or reject it. The seal is that of the merchant in W4 in both.
TEST_F(LetterBodiesTest, OffersBetweenPlayersCarryTheSendersSeal) {
    const uint8_t other = 1;
    // Sender (W4) the local merchant, addressee (W6) another one.
    const uint16_t from = Post(Words(30, 1, 0, 0, static_cast<uint16_t>(local), other));
    const uint16_t to = Post(Words(31, 1, 0, 0, static_cast<uint16_t>(local), other));
    // No merchant has the number 99, so the letter must come out without a seal and still offer
    // its two answers.
    const uint16_t unsigned_ = Post(Words(31, 1, 0, 0, 99, other));
    struct Case {
        uint16_t letter;
        std::vector<std::string> captions;
        uint8_t seal;
    };
    for (const Case& c : {Case{from, {"Retractarse"}, static_cast<uint8_t>(local)},
                          Case{to, {"Aceptar oferta", "Rechazar oferta"}, static_cast<uint8_t>(local)},
                          Case{unsigned_, {"Aceptar oferta", "Rechazar oferta"}, CParchmentDesc::kNoMerchant}}) {
        SCOPED_TRACE(c.letter);
        const LetterComposition composed = Compose(c.letter);
        EXPECT_EQ(composed.request.captions, c.captions);
        EXPECT_EQ(composed.request.sealMerchant, c.seal);
    }
    // The closing signature is checked apart from the seal, because both depend on the sender but
    // are composed as different fields.
    const CMerchant& m = *State().world.GetMerchant(local);
    EXPECT_NE(Compose(from).body.find("Siempre suyo\n\\r" + std::string(m.GetFirstName(State().names))),
              std::string::npos);
}

// The letter refers to the loan by the index of its event. While that event is a loan the creditor
// can seize or forgive; once the index leads to none, the buttons go and settleLoanAtOnce is set
// instead.
TEST_F(LetterBodiesTest, AnUnpaidLoanIsAnsweredOnlyWhileItIsOpen) {
    CEvent& loan = *State().events.Schedule(kNow + 2560);
    loan.type = EREIGNIS_KREDITE;
    // The event's amount of 7000 differs from the 75536 in the letter on purpose of the check
    // below: the text has to show the letter's own amount.
    loan.SetU32At(8, 7000);
    loan.SetU8At(16, static_cast<uint8_t>(local)); // the creditor
    loan.SetU8At(17, 200);                          // a townsman
    loan.SetU8At(18, 0);
    loan.SetU8At(20, 1);
    uint16_t loanIndex = 0xFFFF;
    // Schedule returns a pointer while the letter stores an index, so the slot is found by
    // comparing addresses.
    for (uint16_t i = 0; i < State().events.Capacity(); ++i)
        if (State().events.GetEvent(i) == &loan) loanIndex = i;
    // Without this stop a loan that was not found would leave 0xFFFF in the letter, and the open
    // case would test the settled one.
    ASSERT_NE(loanIndex, 0xFFFF);
    // B4 = 0x45: rank 5, the high part of the amount 1.
    const uint16_t open = Post(Bytes(121, 1, {0x10, 0x27, static_cast<uint8_t>(loanIndex),
                                              static_cast<uint8_t>(loanIndex >> 8), 0x45, 3, 4, 5}));
    // The index 0xFFFE leads to no loan, and the remaining bytes equal those of the open letter,
    // so any difference in the buttons comes from the index alone.
    const uint16_t settled = Post(Bytes(121, 1, {0x10, 0x27, 0xFE, 0xFF, 0x45, 3, 4, 5}));
    const LetterComposition asked = Compose(open);
    EXPECT_EQ(asked.request.captions, (std::vector<std::string>{"embargar", "perdonar"}));
    EXPECT_FALSE(asked.settleLoanAtOnce);
    const LetterComposition done = Compose(settled);
    EXPECT_TRUE(done.request.captions.empty());
    EXPECT_TRUE(done.settleLoanAtOnce);
    // Bit 1 of the letter's index chooses the debtor's sentence.
    const std::string plain = "el tamberio " + Family(3) + " de " + Town(1) + " no puede devolverte las 75536\\C";
    const std::string harsh = "Ese canalla tamberio " + Family(3) + " de " + Town(1) + " no puede pagarte la deuda de 75536\\C.";
    for (const auto& [index, composed] : {std::pair{open, asked}, std::pair{settled, done}}) {
        SCOPED_TRACE(index);
        // The wording is chosen from the index the pool really gave out, so the test does not
        // depend on which slots are free.
        EXPECT_NE(composed.body.find((index & 2) == 0 ? plain : harsh), std::string::npos) << composed.body;
    }
}

// A date that is no calendar date is corrected for display only. Month 0 becomes 1 January, day 32
// becomes the first of the next month, and after December the year goes up by one. A valid date
// passes unchanged.
TEST_F(LetterBodiesTest, ALoansDueDateIsReadCorrectedWhileTheRecordStaysAsItWas) {
    struct Case {
        uint16_t day, month;
        const char* date;
    };
    for (const Case c : {Case{9, 0, "el 1 de 1 de 1402"}, Case{32, 1, "el 1 de 2 de 1402"},
                         Case{32, 12, "el 1 de 1 de 1403"}, Case{14, 3, "el 14 de 3 de 1402"}}) {
        SCOPED_TRACE(c.date);
        const uint16_t index = Post(Words(18, 1, 500, 1402, c.month, c.day));
        const CLetter before = *State().letters.GetLetter(index);
        // The letter is compared on its own and the whole saved state as well, so a correction
        // written to any other saved record is caught too.
        const std::vector<uint8_t> image = test::SavedGameImage(State());
        const LetterComposition composed = Compose(index);
        EXPECT_NE(composed.body.find(std::string("El préstamo de 500\\C, que pediste en "_cp) + Town(1) + " " +
                                     c.date + ", vence hoy."),
                  std::string::npos)
            << composed.body;
        EXPECT_EQ(*State().letters.GetLetter(index), before);
        EXPECT_EQ(test::SavedGameImage(State()), image);
    }
}

// Parameters from a damaged save or another machine: every one out of its
// table gives an empty word (the sanitizers watch the reads).
TEST_F(LetterBodiesTest, ParametersOutsideTheirTablesGiveEmptyPieces) {
    struct Case {
        const char* what;
        CLetter letter;
        std::string piece;
    };
    // The pieces include the characters on both sides of the gap, as in "hoy . El barco", so a
    // leftover or wrong word between them breaks the match. In the slot 0x17FF the good is 23,
    // below the 24 that marks an empty slot: the amount 255 is still printed, with no name after
    // it.
    const Case cases[] = {
        {"a ship class", Words(0, 1, 0, 9), "ha terminado hoy . El barco"},
        {"a building kind", Words(3, 1, 999, 0), std::string("para su utilización: ."_cp)},
        {"a motion", Words(11, 1, 0, 0x0907, 3, 1), ", que \n"},
        {"a town in a vote", Words(11, 1, 77, 0x0100, 3, 1), std::string("debatía hoy"_cp)},
        {"a seizure's kind", Bytes(19, 1, {0, 0, 9, 1, 0, 0, 0, 0}), ""},
        {"a traveller's month", Words(23, 1, 99, 0, 0, 0xFFFF), " antes del 0 de  a la ciudad de . "},
        {"a key beyond the towns", Words(36, 250, 0, 5, 0, 0), std::string("Algunos ciudadanos de  están"_cp)},
        {"grade and rank", Bytes(42, 1, {1, 200, 200, 0, 0, 0, 0, 0}), "El   "},
        {"a request's kind and town", Bytes(72, 1, {4, 1, 2, 9, 200, 1, 0, 0}), "\n\n\\lConsejo"},
        {"a verdict's sentence", Bytes(75, 1, {9, 0, 0, 0, 0x7F, 1, 2, 0}), "imputan."},
        {"a delivered good", Words(90, 1, 3, 500, 7, 0), "los suministros de  en el plazo"},
        {"the prince's month", Bytes(100, 1, {1, 0, 0, 0, 0, 3, 0, 254}), "el 3 de  Tu"},
        {"a league mission's kind", Bytes(111, 1, {9, 0, 1, 2, 0, 0, 0, 0}), "\n\n\nLa Liga"},
        {"a good in a slot", Words(115, 1, 0x17FF, 6144, 6144, 0), "255 barril "},
        {"a building at auction", Bytes(126, 1, {1, 2, 0, 0, 0, 250, 0, 0}), "edificio () en"},
        {"a council reason", Bytes(119, 1, {99, 9, 0, 0, 0, 0, 0, 0}), "Honorable Gobernador"},
        {"a council's month", Bytes(120, 1, {3, 0, 0, 0x95, 99, 200, 0, 0}), "El 3 de  de"},
        {"a land route's merchant", Bytes(128, 1, {0, 0, 90, 91, 200, 1, 0, 0}), "entre  y ."},
        {"the prince's payment", Words(133, 1, 7, 0), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LetterComposition composed = Compose(Post(c.letter));
        EXPECT_NE(composed.body.find(c.piece), std::string::npos) << composed.body;
    }
}

} // namespace
} // namespace velmora
