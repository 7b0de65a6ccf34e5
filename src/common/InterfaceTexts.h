#pragma once
// The interface's built-in Spanish texts that several screens and the
// simulation read: the lobby, the tavern's people, an offer to a rival
// merchant, the personal and reputation texts, the shipyard's and convoy
// list's columns and the statistics titles. Each table lives here once, in
// CP1252; its readers index it. A word several tables show ("Nombre") is one
// text, so every column head that says it says the same thing.

#include "common/Cp1252.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace velmora {

namespace detail {
template <size_t... N>
constexpr auto JoinTexts(const std::array<std::string_view, N>&... parts) {
    std::array<std::string_view, (N + ...)> out{};
    size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), out.begin() + static_cast<std::ptrdiff_t>(at)), at += N), ...);
    return out;
}
} // namespace detail

// The words several tables share.
inline constexpr std::string_view kNameWord = "Nombre"_cp;
inline constexpr std::string_view kPirateWord = "Pirata"_cp;
inline constexpr std::string_view kDateWord = "Fecha"_cp;
inline constexpr std::string_view kTypeWord = "Tipo"_cp;
inline constexpr std::string_view kConvoyWord = "Convoy"_cp;
inline constexpr std::string_view kArmamentWord = "Armamento"_cp;

inline constexpr std::array<std::string_view, 39> kLobbyTexts = {
    "Crear una partida"_cp,
    "Unirse a una partida"_cp,
    "Cargar una partida"_cp,
    "Elige el tipo de juego"_cp,
    "En un solo ordenador"_cp,
    "En red local"_cp,
    "En Internet"_cp,
    "Varios jugadores"_cp,
    "Detalles de la partida"_cp,
    "Dirección IP"_cp,
    "Buscar"_cp,
    "Nueva"_cp,
    "Borrar"_cp,
    "Partidas encontradas"_cp,
    kNameWord,
    "Parámetros personales"_cp,
    "Género"_cp,
    "Apellido"_cp,
    "Jugadores"_cp,
    "--- Disponible ---"_cp,
    "--- No disponible ---"_cp,
    "Mercaderes"_cp,
    "¿Qué estatus quieres adoptar?"_cp,
    "Espera, se va a transmitir"_cp,
    "una partida guardada."_cp,
    "Listo"_cp,
    "Unirse"_cp,
    "OK"_cp,
    "(cargada)"_cp,
    "¡No se ha podido"_cp,
    "inicializar la red!"_cp,
    "¡No está instalado el"_cp,
    "protocolo TCP/IP!"_cp,
    "¡No se ha instalado"_cp,
    "la red!"_cp,
    "¡Error de asignación de memoria!"_cp,
    // A memory fault's message is one line: its second line stays empty.
    std::string_view{""},
    "¿Seguro que quieres eliminar"_cp,
    "este jugador?"_cp,
};

// The tavern's people by their type 1 to 9; type 0 is nobody.
inline constexpr std::array<std::string_view, 10> kTavernPersonTexts = {
    std::string_view{""},  "Comerciante"_cp, "Marineros"_cp,           "Capitán"_cp,
    "Soplón"_cp,           "Viajero"_cp,     "Traficante de armas"_cp, "Ladrón"_cp,
    kPirateWord,           "Trastienda"_cp};

inline constexpr std::array<std::string_view, 11> kOfferTexts = {
    "Enviar oferta"_cp,
    "Mercaderes en esta ciudad"_cp,
    kNameWord,
    "Edificios"_cp,
    "A"_cp,
    "la"_cp,
    "Me gustaría hacerte una oferta:"_cp,
    "Como contraprestación me gustaría recibir:"_cp,
    "Enviar oferta"_cp,
    "Oferta"_cp,
    "\\f1_\n\nDeja el barco en el puerto mientras la oferta no sea aceptada. De lo contrario, podrías perder las "
    "mercancías, ya que no tienes una oficina comercial en esta ciudad."_cp,
};

// A merchant's standing 0 to 14 (company value and rank, then experience).
inline constexpr std::array<std::string_view, 15> kStandingAdjectives = {
    "inexperto"_cp, "emprendedor"_cp, "competente"_cp, "experimentado"_cp, "distinguido"_cp,
    "eminente"_cp,  "ilustre"_cp,     "extraordinario"_cp, "osado"_cp,     "astuto"_cp,
    "ambicioso"_cp, "codicioso"_cp,   "arrogante"_cp,  "siniestro"_cp,     "despiadado"_cp};

// The adjective of a standing; a value past the scale reads as its end.
constexpr std::string_view StandingAdjective(int standing) {
    return kStandingAdjectives[static_cast<size_t>(std::clamp(standing, 0, 14))];
}

inline constexpr std::array<std::string_view, 63> kPersonTexts = detail::JoinTexts(
    std::array<std::string_view, 6>{"Obreros"_cp, "Inquilinos"_cp,
                                    "La semana pasada algunas fábricas no recibieron todas"_cp,
                                    "las materias primas necesarias."_cp, "Situación social en esta ciudad"_cp,
                                    "Estimación"_cp},
    std::array<std::string_view, 10>{kNameWord, "\\f1_%s %s (%s %s)\nedad %i"_cp, "Fecha de nacimiento"_cp,
                                     "de la esposa"_cp, "del marido"_cp, "Hijos:"_cp, "Ninguno"_cp,
                                     "Tu esposa"_cp, "Tu marido"_cp, "en la ciudad de"_cp},
    std::array<std::string_view, 6>{"es extremadamente popular"_cp, "es apreciada"_cp, "es conocida"_cp,
                                    "es desconocida"_cp, "y"_cp, "goza"_cp},
    std::array<std::string_view, 4>{"del más alto respeto entre los consejeros."_cp,
                                    "del respeto de algunos consejeros."_cp,
                                    "se relaciona socialmente con algunos consejeros."_cp,
                                    "no se relaciona socialmente con los consejeros."_cp},
    // The letters keep a second list of the same words.
    kStandingAdjectives, kStandingAdjectives,
    std::array<std::string_view, 7>{
        "a"_cp, "años de edad"_cp,
        "Para poder realizar compras automáticas en la oficina comercial, tienes que contratar a un administrador."_cp,
        "el %i de %s de %i en %s"_cp, "el %i de %i de %i en %s, edad %i"_cp, "otras mercancías"_cp, "Suma"_cp});

// Where the person texts' parts begin.
inline constexpr size_t kPersonNameText = 6;
inline constexpr size_t kPersonPopularityTexts = 16;
inline constexpr size_t kPersonCouncilTexts = 22;
inline constexpr size_t kPersonAdjectiveTexts = 26;
inline constexpr size_t kPersonLetterAdjectiveTexts = 41;

inline constexpr std::array<std::string_view, 3> kShipyardColumnTexts = {kDateWord, kTypeWord,
                                                                         "Nombre del barco"_cp};

struct StatisticsTitle {
    std::string_view shortTitle;  // the choice list's line
    std::string_view caption;     // the chart's; a town or good name follows a trailing space or "%s"
};

inline constexpr std::array<StatisticsTitle, 28> kStatisticsTitles = {{
    {"Habitantes"_cp, "Población de la ciudad de "_cp},
    {"Demanda"_cp, "Demanda en "_cp},
    {"Nivel de vida"_cp, "Nivel de vida en "_cp},
    {"Exportaciones"_cp, "Balance de exportaciones en "_cp},
    {"Producción"_cp, "Producción en "_cp},
    {"Existencias"_cp, "Existencias en "_cp},
    {"Población"_cp, "Población total por ciudades "_cp},
    {"Habitantes"_cp, "Número de habitantes"_cp},
    {"Tráfico naval"_cp, "Tráfico naval"_cp},
    {"Producción"_cp, "Producción de mercancías: "_cp},
    {"Existencias"_cp, "Existencias de mercancías: "_cp},
    {"Balance"_cp, "Balance"_cp},
    {"Riqueza"_cp, "Valor de la compañía"_cp},
    {"Barcos"_cp, "Capacidad de carga"_cp},
    {"Producción"_cp, "Producción total de mercancías"_cp},
    {"Suministro "_cp, "Suministro de mercancías en %s"_cp},
    {"Compañías"_cp, "Valor de las compañías mercantes"_cp},
    {"Capacidad de carga"_cp, "Capacidad de carga de los barcos"_cp},
    {"Popularidad"_cp, "Popularidad de los mercaderes"_cp},
    {"Consumo"_cp, "Mercancías consumidas en "_cp},
    {"Vista general de mercancías"_cp, "Vista general de mercancías para "_cp},
    {"Consumo"_cp, "Consumo de mercancías "_cp},
    {"Número de trabajadores"_cp, "Número de trabajadores activos"_cp},
    {"Marineros"_cp, "Número de marineros"_cp},
    {"Barcos"_cp, "Número de barcos"_cp},
    {"Fábrica"_cp, "Número de fábricas en funcionamiento"_cp},
    {"Casas"_cp, "Número de casas"_cp},
    {"Estatus social"_cp, "Estatus social en "_cp},
}};

inline constexpr std::array<std::string_view, 5> kConvoyColumnTexts = {kConvoyWord, kNameWord, kTypeWord,
                                                                       kArmamentWord, "Condición"_cp};

} // namespace velmora
