/*
 * Checks the country, state and city catalogue: the two built-in country name tables, the parsing
 * of area-list JSON into a tree of CountryItem values, and the static AreaCatalogue queries that
 * turn that tree into sorted labels and name lists. The helpers build JSON in the shape
 * parseAreaData reads (code, name, state_list, city_list) and parse it with both real name tables,
 * so every tree goes through the same path the program uses. Labels made by countryLabel are read
 * back by cutCountry, and most list checks rely on that round trip. Each test builds its own tree,
 * so no state is shared between them.
 */
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>

#include "service/areacatalogue.h"
#include "service/countrynames.h"

namespace {

// Builds one country object; an empty states argument still yields a state_list key holding an
// array.
QJsonObject country(const QString &code, const QString &name, const QJsonArray &states = {})
{
    return QJsonObject{{QStringLiteral("code"), code},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("state_list"), states}};
}

// Same shape one level down, with the cities under city_list.
QJsonObject state(const QString &code, const QString &name, const QJsonArray &cities = {})
{
    return QJsonObject{{QStringLiteral("code"), code},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("city_list"), cities}};
}

// A city is a leaf with only code and name.
QJsonObject city(const QString &code, const QString &name)
{
    return QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("name"), name}};
}

// Parses with both real tables, so nameEn and nameCn come from the tables under test; a code
// missing from a table leaves that name empty, as the "[QQ] " label shows.
QList<CountryItem> treeOf(const QJsonArray &data)
{
    return AreaCatalogue::parseAreaData(data, CountryNames::englishMap(),
                                        CountryNames::chineseMap());
}

// A small catalogue: US with two states, JP, SA, DE, a country the tables do not know.
QList<CountryItem> smallTree()
{
    // The input order is US, JP, SA, DE, QQ, but the list tests expect DE, JP, QQ, SA, US, so the
    // list order comes from sorting and not from the reply.
    return treeOf(QJsonArray{
        country(
            QStringLiteral("US"), QStringLiteral("US"),
            QJsonArray{
                state(QStringLiteral("CA"), QStringLiteral("California"),
                      QJsonArray{city(QStringLiteral("la"), QStringLiteral("Los Angeles")),
                                 city(QStringLiteral("sf"), QStringLiteral("San Francisco"))}),
                state(QStringLiteral("NY"), QStringLiteral("New York"),
                      QJsonArray{city(QStringLiteral("nyc"), QStringLiteral("New York City"))})}),
        country(QStringLiteral("JP"), QStringLiteral("JP"),
                QJsonArray{state(QStringLiteral("13"), QStringLiteral("Tokyo"))}),
        country(QStringLiteral("SA"), QStringLiteral("SA")),
        country(QStringLiteral("DE"), QStringLiteral("DE"),
                QJsonArray{state(QStringLiteral("BE"), QStringLiteral("Berlin"))}),
        country(QStringLiteral("QQ"), QStringLiteral("QQ")),
    });
}

// Countries with `states` states of `cities` cities each, named "<country>-s<i>" etc.
QList<CountryItem> bigTree(int countries, int states, int cities)
{
    // The names embed the country code and the indices, so every state and city name is unique
    // across the tree, while the state and city codes are just the index as text.
    QJsonArray data;
    for (int c = 0; c < countries; ++c) {
        const QString code = QStringLiteral("C%1").arg(c);
        QJsonArray sl;
        for (int s = 0; s < states; ++s) {
            QJsonArray cl;
            for (int t = 0; t < cities; ++t)
                cl.append(
                    city(QString::number(t), QStringLiteral("%1-s%2-c%3").arg(code).arg(s).arg(t)));
            sl.append(state(QString::number(s), QStringLiteral("%1-s%2").arg(code).arg(s), cl));
        }
        data.append(country(code, code, sl));
    }
    return treeOf(data);
}

} // namespace

// Each slot is a separate QtTest case; each _data slot feeds rows to the slot of the same name,
// which reads them with QFETCH.
class TestAreaCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void englishTableKeysInOrder()
    {
        // The 229 codes in table order; the Chinese table must equal the first 181 of them, so
        // both tables share one order and the Chinese one is a prefix.
        const QStringList expected = QStringLiteral("AO AF AL DZ AD AI AG AR AM AU AT AZ BS BH BD "
                                                    "BB BY BE BZ BJ BM BO BW BR BN BG BF MM "
                                                    "BI CM CA CF TD CL CN CO CG CK CR CU CY CZ DK "
                                                    "DJ DO EC EG SV EE ET FJ FI FR GF GA GM "
                                                    "GE DE GH GI GR GD GU GT GN GY HT HN HK HU IS "
                                                    "IN ID IR IQ IE IL IT JM JP JO KH KZ KE "
                                                    "KR KW KG LA LV LB LS LR LY LI LT LU MO MG MW "
                                                    "MY MV ML MT MU MX MD MC MN MS MA MZ NA "
                                                    "NR NP NL NZ NI NE NG KP NO OM PK PA PG PY PE "
                                                    "PH PL PF PT PR QA RO RU LC VC SM ST SA "
                                                    "SN SC SL SG SK SI SB SO ZA ES LK SD SR SZ SE "
                                                    "CH SY TW TJ TZ TH TG TO TT TN TR TM UG "
                                                    "UA AE GB US UY UZ VE VN YE YU ZW ZR ZM BQ VI "
                                                    "CW GQ FK AW KI FO PS GG VG GW DM RE YT "
                                                    "HR CI CD RW ER MR KY GL MK TL WS RS BT PM AX "
                                                    "CV SX KM VU TC BA FM NC GP SS XK PW MF "
                                                    "KN ME MQ JE IM")
                                         .split(QLatin1Char(' '));
        // Checks the literal itself, so a mistyped split cannot silently shift the comparison
        // below.
        QCOMPARE(expected.size(), 229);
        QStringList en, cn;
        for (const CountryNames::Row &r : CountryNames::englishRows()) {
            en.append(QString::fromLatin1(r.code));
            // Every English row must carry a non-empty name; the code doubles as the failure
            // message.
            QVERIFY2(qstrlen(r.name) > 0, r.code);
        }
        for (const CountryNames::Row &r : CountryNames::chineseRows())
            cn.append(QString::fromLatin1(r.code));
        QCOMPARE(en, expected);
        QCOMPARE(cn, expected.mid(0, 181));
        // Map sizes equal to row counts show that no code appears twice in either table, since a
        // QMap keeps one entry per key.
        QCOMPARE(CountryNames::englishMap().size(), 229);
        QCOMPARE(CountryNames::chineseMap().size(), 181);
    }

    void englishStoredSpellings_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        // Each spelling is compared character for character, so the table keeps exactly these
        // texts; the GB and US spellings are also what the label tests expect.
        const char *rows[][2] = {{"AG", "Barbuda Antigua"},
                                 {"BF", "Burkina-faso"},
                                 {"BM", "Bermuda Is."},
                                 {"MM", "Burma"},
                                 {"CK", "Cook Is."},
                                 {"CZ", "Czech Republic"},
                                 {"DO", "Dominica Rep."},
                                 {"DM", "Dominique"},
                                 {"SV", "EI Salvador"},
                                 {"HK", "China-Hongkong"},
                                 {"TW", "China-Taiwan"},
                                 {"MO", "Macao"},
                                 {"KH", "Kampuchea (Cambodia )"},
                                 {"KZ", "Kazakstan"},
                                 {"TJ", "Tajikstan"},
                                 {"KR", "Korea"},
                                 {"KP", "North Korea"},
                                 {"MS", "Montserrat Is."},
                                 {"PG", "Papua New Cuinea"},
                                 {"LC", "Saint Lueia"},
                                 {"VC", "Saint Vincent"},
                                 {"SB", "Solomon Is."},
                                 {"SO", "Somali"},
                                 {"GB", "United Kiongdom"},
                                 {"US", "United States of America"},
                                 {"YU", "Yugoslavia"},
                                 {"ZR", "Zaire"},
                                 {"BQ", "Netherlands Caribbean Region"},
                                 {"VI", "United States Virgin Islands"},
                                 {"FK", "Falkland Islands (Malvinas)"},
                                 {"GG", "Guernsey Island"},
                                 {"JE", "Jersey Island"},
                                 {"CI", "Ivory Coast"},
                                 {"CD", "Democratic Republic of Congo"},
                                 {"TL", "East Timor"},
                                 {"PM", "Saint Pierre and Miquelon Island"},
                                 {"AX", "Orlando Islands"},
                                 {"SX", "Netherlands Saint Martin"},
                                 {"MF", "Saint Martin (French)"},
                                 {"FM", "Federated States of Micronesia"},
                                 {"ME", "Montenegro Republic"},
                                 {"DE", "Germany"},
                                 {"IM", "Isle of Man"}};
        for (const auto &r : rows)
            QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]);
    }
    void englishStoredSpellings()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        // value() gives an empty string for a missing code, so a missing row fails here as well.
        QCOMPARE(CountryNames::englishMap().value(code), name);
    }

    void chineseNamesEndInOneBlank()
    {
        const QMap<QString, QString> cn = CountryNames::chineseMap();
        QCOMPARE(cn.value(QStringLiteral("AO")), QStringLiteral("安哥拉 "));
        QCOMPARE(cn.value(QStringLiteral("HK")), QStringLiteral("中国-香港 "));
        QCOMPARE(cn.value(QStringLiteral("TW")), QStringLiteral("中国-台灣省 "));
        for (auto it = cn.cbegin(); it != cn.cend(); ++it) {
            // Exactly one trailing blank and at least one other character in every Chinese name;
            // the key is printed on failure.
            QVERIFY2(it->endsWith(QLatin1Char(' ')) && !it->endsWith(QLatin1String("  ")) &&
                         it->size() > 1,
                     qPrintable(it.key()));
        }
        // BQ is the 182nd code, the first one past the Chinese table's 181 rows, so it exists only
        // in English.
        QVERIFY(!cn.contains(QStringLiteral("BQ")));
    }

    void labelAndCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cut");
        // The expected cuts show a bracketed label yields the two characters after its first one,
        // while "random", "US" and "USA" come back unchanged.
        QTest::newRow("long label")
            << QStringLiteral("[US] United States of America") << QStringLiteral("US");
        QTest::newRow("label without English name")
            << QStringLiteral("[QQ] ") << QStringLiteral("QQ");
        QTest::newRow("bare bracketed code") << QStringLiteral("[JP]") << QStringLiteral("JP");
        QTest::newRow("random") << QStringLiteral("random") << QStringLiteral("random");
        QTest::newRow("two letters") << QStringLiteral("US") << QStringLiteral("US");
        QTest::newRow("three letters") << QStringLiteral("USA") << QStringLiteral("USA");
        // An empty text cuts to an empty code rather than failing.
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("no blank after bracket")
            << QStringLiteral("[DE]Germany") << QStringLiteral("DE");
        QTest::newRow("many blanks")
            << QStringLiteral("[GB]    United   Kiongdom  ") << QStringLiteral("GB");
        // The rule counts characters; it does not look for the brackets.
        QTest::newRow("leading blank") << QStringLiteral(" [FR] France") << QStringLiteral("[F");
    }
    void labelAndCut()
    {
        QFETCH(QString, text);
        QFETCH(QString, cut);
        QCOMPARE(AreaCatalogue::cutCountry(text), cut);
    }

    void labelsOfTheTree()
    {
        const QList<CountryItem> tree = smallTree();
        // A label is the code in brackets, one blank, then the English name.
        QCOMPARE(AreaCatalogue::countryLabel(tree.at(0)),
                 QStringLiteral("[US] United States of America"));
        // A country the tables do not know ends in "] ".
        QCOMPARE(AreaCatalogue::countryLabel(tree.at(4)), QStringLiteral("[QQ] "));
        // Only name and nameEn are set and code stays empty, so the bracketed part of the label
        // comes from name.
        CountryItem gb;
        gb.name = QStringLiteral("GB");
        gb.nameEn = CountryNames::englishMap().value(gb.name);
        QCOMPARE(AreaCatalogue::countryLabel(gb), QStringLiteral("[GB] United Kiongdom"));
        // Every label reads back to its own code.
        for (const CountryItem &item : tree)
            QCOMPARE(AreaCatalogue::cutCountry(AreaCatalogue::countryLabel(item)), item.name);
    }

    void parseSkipsWhatTheClientNeverOffers()
    {
        // Countries tm, IM and Cx are dropped, yet the unknown QQ in smallTree is kept, so
        // dropping is not decided by the name tables.
        const QList<CountryItem> tree = treeOf(QJsonArray{
            country(QStringLiteral("tm"), QStringLiteral("TM")),
            country(QStringLiteral("IM"), QStringLiteral("IM")),
            country(QStringLiteral("Cx"), QStringLiteral("CX")),
            country(QStringLiteral("FR"), QStringLiteral("FR"),
                    QJsonArray{state(QString(), QStringLiteral("No code")),
                               state(QStringLiteral("nn"), QString()),
                               state(QStringLiteral("75"), QStringLiteral("Paris"),
                                     QJsonArray{city(QString(), QString()),
                                                city(QString(), QStringLiteral("Only name")),
                                                city(QStringLiteral("only code"), QString()),
                                                QJsonValue(42)}),
                               QJsonValue(QStringLiteral("not a state"))}),
            QJsonValue(7),
            QJsonObject{{QStringLiteral("code"), 12},
                        {QStringLiteral("name"), QJsonArray()},
                        {QStringLiteral("state_list"), QStringLiteral("x")}},
        });
        // Three is FR plus the two entries that are not well-formed countries; they follow FR as
        // in the input, so kept entries keep input order.
        QCOMPARE(tree.size(), 3);
        const CountryItem &fr = tree.at(0);
        QCOMPARE(fr.code, QStringLiteral("FR"));
        QCOMPARE(fr.nameEn, QStringLiteral("France"));
        QCOMPARE(fr.nameCn, QStringLiteral("法國 "));
        // Of four states only Paris survives: a state with an empty code, one with an empty name
        // and a non-object are all dropped.
        QCOMPARE(fr.states.size(), 1);
        QCOMPARE(fr.states.at(0).name, QStringLiteral("Paris"));
        // A city is kept when it has a code or a name: the fully empty one and the number 42 are
        // dropped, and the two half-filled ones stay in input order.
        QCOMPARE(fr.states.at(0).cities.size(), 2);
        QCOMPARE(fr.states.at(0).cities.at(0).name, QStringLiteral("Only name"));
        QCOMPARE(fr.states.at(0).cities.at(1).code, QStringLiteral("only code"));
        // Elements that are not objects, and wrong types, give empty texts and are kept.
        for (int i : {1, 2}) {
            QVERIFY(tree.at(i).code.isEmpty());
            QVERIFY(tree.at(i).name.isEmpty());
            QVERIFY(tree.at(i).states.isEmpty());
        }
        // An empty array and a value that is not an array both give an empty tree, and empty
        // tables are accepted.
        QVERIFY(treeOf(QJsonArray()).isEmpty());
        QVERIFY(AreaCatalogue::parseAreaData(QJsonValue(QStringLiteral("x")), {}, {}).isEmpty());
    }

    void countryListLimit_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QStringList>("codes");
        // Expected codes are in sorted order, not smallTree's input order.
        const QStringList all{QStringLiteral("DE"), QStringLiteral("JP"), QStringLiteral("QQ"),
                              QStringLiteral("SA"), QStringLiteral("US")};
        // An empty limit and "All" in either case mean no restriction.
        QTest::newRow("empty") << QString() << all;
        QTest::newRow("All") << QStringLiteral("All") << all;
        QTest::newRow("ALL") << QStringLiteral("ALL") << all;
        QTest::newRow("US,JP") << QStringLiteral("US,JP")
                               << QStringList{QStringLiteral("JP"), QStringLiteral("US")};
        QTest::newRow("lower case")
            << QStringLiteral("us,jp") << QStringList{QStringLiteral("JP"), QStringLiteral("US")};
        // A plain substring test: USA admits US and SA.
        QTest::newRow("USA") << QStringLiteral("USA")
                             << QStringList{QStringLiteral("SA"), QStringLiteral("US")};
        // A limit naming no country in the tree gives an empty list rather than all of them.
        QTest::newRow("nothing known") << QStringLiteral("XX") << QStringList();
    }
    void countryListLimit()
    {
        QFETCH(QString, limit);
        QFETCH(QStringList, codes);
        // countryNameList returns labels, so each is cut back to its code before comparing.
        const QStringList labels = AreaCatalogue::countryNameList(smallTree(), limit);
        QStringList got;
        for (const QString &l : labels)
            got.append(AreaCatalogue::cutCountry(l));
        QCOMPARE(got, codes);
        // With no limit, all five countries appear, QQ included.
        QCOMPARE(AreaCatalogue::countryNameListNoLimit(smallTree()).size(), 5);
    }

    void countrySearch_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("labels");
        // The text matches the English name or the code regardless of case; results are labels
        // sorted by code.
        QTest::newRow("ger by English name")
            << QString() << QStringLiteral("ger") << QStringList{QStringLiteral("[DE] Germany")};
        QTest::newRow("by code, any case")
            << QString() << QStringLiteral("jp") << QStringList{QStringLiteral("[JP] Japan")};
        QTest::newRow("empty text, no limit")
            << QString() << QString()
            << QStringList{QStringLiteral("[DE] Germany"), QStringLiteral("[JP] Japan"),
                           QStringLiteral("[QQ] "), QStringLiteral("[SA] Saudi Arabia"),
                           QStringLiteral("[US] United States of America")};
        // A country without an English name must not slip past the restriction.
        QTest::newRow("empty text, limited")
            << QStringLiteral("US,JP") << QString()
            << QStringList{QStringLiteral("[JP] Japan"),
                           QStringLiteral("[US] United States of America")};
        // The limit is matched against English names too, so "germany" admits DE.
        QTest::newRow("limit by English name") << QStringLiteral("germany") << QString()
                                               << QStringList{QStringLiteral("[DE] Germany")};
        // A country must pass both the limit and the text: DE matches "ger" but is outside "US".
        QTest::newRow("outside the limit")
            << QStringLiteral("US") << QStringLiteral("ger") << QStringList();
    }
    void countrySearch()
    {
        QFETCH(QString, limit);
        QFETCH(QString, text);
        QFETCH(QStringList, labels);
        QCOMPARE(AreaCatalogue::searchCountryNameList(smallTree(), limit, text), labels);
        // The unlimited search can only return the same labels or more.
        QVERIFY(AreaCatalogue::searchCountryNameListNoLimit(smallTree(), text).size() >=
                labels.size());
    }

    void listsSortByCodeUnits()
    {
        // Codes differing only in case are distinct countries; sorting is by UTF-16 code units,
        // where uppercase (0x41 to 0x5A) precedes lowercase (0x61 to 0x7A), giving AB, Ab, aa.
        const QList<CountryItem> tree =
            treeOf(QJsonArray{country(QStringLiteral("Ab"), QStringLiteral("Ab")),
                              country(QStringLiteral("AB"), QStringLiteral("AB")),
                              country(QStringLiteral("aa"), QStringLiteral("aa"))});
        QCOMPARE(AreaCatalogue::countryNameListNoLimit(tree),
                 (QStringList{QStringLiteral("[AB] "), QStringLiteral("[Ab] "),
                              QStringLiteral("[aa] ")}));
    }

    void statesAndCities()
    {
        const QList<CountryItem> tree = smallTree();
        // A full label is accepted and cut to US before the lookup.
        QCOMPARE(
            AreaCatalogue::stateNameList(tree, QStringLiteral("[US] United States of America")),
            (QStringList{QStringLiteral("California"), QStringLiteral("New York")}));
        QCOMPARE(AreaCatalogue::stateNameList(tree, QStringLiteral("random")), QStringList());
        // An empty country gives the states of every country: California, New York, Tokyo and
        // Berlin make 4.
        QCOMPARE(AreaCatalogue::stateNameList(tree, QString()).size(), 4);
        // The state text match ignores case, so YORK finds New York.
        QCOMPARE(
            AreaCatalogue::searchStateNameList(tree, QStringLiteral("US"), QStringLiteral("YORK")),
            QStringList{QStringLiteral("New York")});
        // The state search compares the country code in exact case.
        QCOMPARE(AreaCatalogue::searchStateNameList(tree, QStringLiteral("us"), QString()),
                 QStringList());
        // Here the country matches in any case but the state name must match exactly: "us" works,
        // "california" does not.
        QCOMPARE(
            AreaCatalogue::cityNameList(tree, QStringLiteral("us"), QStringLiteral("California")),
            (QStringList{QStringLiteral("Los Angeles"), QStringLiteral("San Francisco")}));
        QCOMPARE(
            AreaCatalogue::cityNameList(tree, QStringLiteral("US"), QStringLiteral("california")),
            QStringList());
        // A label is accepted as the country; an empty state means all its states, and "san"
        // matches only San Francisco.
        QCOMPARE(AreaCatalogue::searchCityNameList(tree, QStringLiteral("[US] x"), QString(),
                                                   QStringLiteral("san")),
                 QStringList{QStringLiteral("San Francisco")});
        // With everything empty, every city in the tree comes back: Los Angeles, San Francisco and
        // New York City.
        QCOMPARE(AreaCatalogue::searchCityNameList(tree, QString(), QString(), QString()).size(),
                 3);
    }

    void stateBound()
    {
        // 3 countries of 300 states: the bound is reached inside the second country.
        const QList<CountryItem> tree = bigTree(3, 300, 0);
        // Whole countries: stops after the country at which 500 was reached.
        QCOMPARE(AreaCatalogue::stateNameList(tree, QString()).size(), 600);
        // Per state: leaves the second country at 500, the third adds one more.
        QCOMPARE(AreaCatalogue::searchStateNameList(tree, QString(), QString()).size(), 501);
    }

    void cityBound()
    {
        // One country, 3 states of 300 cities.
        const QList<CountryItem> tree = bigTree(1, 3, 300);
        // Both the city list and the city search stop at 501 of the 900 cities.
        QCOMPARE(AreaCatalogue::cityNameList(tree, QStringLiteral("C0"), QString()).size(), 501);
        QCOMPARE(AreaCatalogue::searchCityNameList(tree, QStringLiteral("C0"), QString(), QString())
                     .size(),
                 501);
        const QStringList sorted =
            AreaCatalogue::cityNameList(tree, QStringLiteral("C0"), QString());
        // The bounded list still comes out sorted; names compare as text, so C0-s0-c10 precedes
        // C0-s0-c2.
        QVERIFY(std::is_sorted(sorted.begin(), sorted.end()));
    }

    void imageUrl_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        // The file name is the cut code in upper case plus .png; surrounding blanks are trimmed,
        // and an empty name still yields ".png".
        QTest::newRow("label with hyphen")
            << QStringLiteral("[HK] China-Hongkong") << QStringLiteral("HK.png");
        QTest::newRow("two letters") << QStringLiteral("US") << QStringLiteral("US.png");
        QTest::newRow("lower case code") << QStringLiteral("us") << QStringLiteral("US.png");
        QTest::newRow("label") << QStringLiteral("[GB] United Kiongdom")
                               << QStringLiteral("GB.png");
        QTest::newRow("blanks around") << QStringLiteral("  JP ") << QStringLiteral("JP.png");
        QTest::newRow("empty") << QString() << QStringLiteral(".png");
    }
    void imageUrl()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        // The blank in the base path must survive the round trip through QUrl::toLocalFile.
        const QUrl url = AreaCatalogue::countryImageUrl(QStringLiteral("/opt/kiv dir"), name);
        QVERIFY(url.isLocalFile());
        QCOMPARE(url.toLocalFile(), QStringLiteral("/opt/kiv dir/country_image/") + file);
    }
};

QTEST_GUILESS_MAIN(TestAreaCatalogue)
#include "tst_areacatalogue.moc"
