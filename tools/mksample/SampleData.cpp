/*
 * Makes up the rows of the sample table by arithmetic on the row number, with no random source, so
 * a row depends on its index alone. The field list fixes the order of the columns, and the row
 * function fills its values by the same positions. Changing a list, a factor or the order changes
 * both written tables and can upset the counts their test expects.
 */
#include "SampleData.h"

#include <cstdio>

namespace {

const char* const kFirst[] = {"Zoë", "José", "Ångel", "Lucía", "Søren", "Chloé", "Jürgen", "Inès",
                              "Anaïs", "Ana", "François", "Mårten", "Núria", "Björn", "Élodie", "Ciarán",
                              "Renée", "Íñigo", "Gaëlle", "Tomás", "Özlem", "Åsa", "Noël"};
const char* const kLast[] = {"Muñoz", "Østergaard", "Kröger", "Lefèvre", "Schäfer", "Novák", "García",
                             "Çelik", "Þórsson", "Dubois", "Ibáñez", "Håkansson", "Rossi", "Nuñez",
                             "O'Brien", "Brontë", "Weiß"};
const char* const kCity[] = {"Zürich", "Kraków", "Malmö", "Besançon", "Reykjavík", "São Paulo", "Göteborg",
                             "Córdoba", "Tromsø", "Kópavogur", "Montréal", "Genève", "Nîmes", "Ålesund"};
const char* const kNote[] = {
    "Prefers letters to e-mail.",
    "Met at the trade fair;\nasked for the autumn catalogue.",
    "Account reviewed: no changes needed. The customer asked about delivery to the summer "
    "address, which is kept in the second line of the address book entry.",
    "Café owner — orders every second week.",
    "Line one\nLine two\nLine three, with \"quotes\" and a comma, too."};

// Wraps the index round the list, whose length N the compiler takes from the array. i must not be
// negative.
template <size_t N>
const char* Pick(const char* const (&list)[N], int i) { return list[size_t(i) % N]; }

}  // namespace

const std::vector<TWriteField>& SampleFields()
{
    static const std::vector<TWriteField> fields = {
        {"NAME", 'C', 30, 0},  {"CITY", 'C', 20, 0}, {"AMOUNT", 'N', 10, 2}, {"VISITS", 'N', 5, 0},
        {"SINCE", 'D', 8, 0},  {"ACTIVE", 'L', 1, 0}, {"NOTES", 'M', 10, 0}};
    return fields;
}

void SampleRow(int i, std::vector<std::string>& v)
{
    // The lists hold 23 and 17 names and the steps 7 and 5 share no factor with them, so a pair
    // returns only after 391 rows and no two of the 300 are alike.
    v[0] = std::string(Pick(kFirst, i * 7)) + " " + Pick(kLast, i * 5 + 3);
    v[1] = Pick(kCity, i * 3 + 1);
    char buf[32];
    // Amounts with cents, some negative (refunds), one in ten left empty.
    if (i % 10 != 9) {
        // Row 26 gives 205894 % 200000 = 5894, less 50000 is -44106, written -441.06. The sign is
        // printed apart because whole units of 0 would lose it.
        long cents = (long(i) * 7919 % 200000) - (i % 13 == 0 ? 50000 : 0);
        std::snprintf(buf, sizeof buf, "%s%ld.%02ld", cents < 0 ? "-" : "", labs(cents) / 100, labs(cents) % 100);
        v[2] = buf;
    }
    v[3] = std::to_string(i * 37 % 250);
    // The day stays within 1 to 28, so it is valid in any month; row 26 gives 2016-03-07.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", 1990 + i % 35, 1 + i % 12, 1 + i * 11 % 28);
    v[4] = buf;
    // Every seventh row, from row 3 on, leaves the flag blank, a third state beside True and
    // False.
    v[5] = i % 7 == 3 ? "" : i % 2 ? "True" : "False";
    if (i % 3 == 0)
        v[6] = Pick(kNote, i / 3);
}
