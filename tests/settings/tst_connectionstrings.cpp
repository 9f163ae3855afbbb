// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/OdbcConnectionString.h"
#include "settings/ConnectionStrings.h"

#include <QTest>

namespace cs = connection::ConnectionStrings;

class TestConnectionStrings : public QObject
{
    Q_OBJECT

private slots:
    void quoteValue_data();
    void quoteValue();
    void dialogStrings_data();
    void dialogStrings();
    void databaseSwitch();
    void maskPassword_data();
    void maskPassword();
    void quotedValuesStayMasked_data();
    void quotedValuesStayMasked();
    void builtStringsReadBack_data();
    void builtStringsReadBack();
    void maskHidesWhatTheConnectionReads_data();
    void maskHidesWhatTheConnectionReads();
    void withPassword_data();
    void withPassword();
    void getField_data();
    void getField();
    void editorLines();
};

// Each row pairs a raw value with the text expected inside a connection string. The empty value
// and values with inner blanks, '=', '\' or a brace past the first character stay as they are; a
// semicolon, any quote, a leading or trailing blank or a leading brace makes the whole value
// double-quoted.
void TestConnectionStrings::quoteValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "secret" << "secret";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("instance name") << "HOST\\SQLEXPRESS" << "HOST\\SQLEXPRESS";
    QTest::newRow("inner blank and equals") << "a b=c" << "a b=c";
    QTest::newRow("semicolon") << "a;b" << "\"a;b\"";
    // Each inner double quote is doubled before wrapping, so say "hi" becomes say ""hi"" and then
    // gains outer quotes to give "say ""hi""".
    QTest::newRow("double quote doubled") << "say \"hi\"" << "\"say \"\"hi\"\"\"";
    QTest::newRow("single quote") << "it's" << "\"it's\"";
    QTest::newRow("leading blank") << " x" << "\" x\"";
    QTest::newRow("trailing blank") << "x " << "\"x \"";
    // Quoting keeps the text after the semicolon inside this one value, so it cannot start an
    // Initial Catalog pair of its own.
    QTest::newRow("keyword injection") << "x;Initial Catalog=other" << "\"x;Initial Catalog=other\"";
    QTest::newRow("leading brace") << "{x" << "\"{x\"";
    QTest::newRow("inner brace plain") << "a{b}" << "a{b}";
}

void TestConnectionStrings::quoteValue()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(cs::quoteValue(value), expected);
}

// The expected strings show the layout: server, then a provider, then either Integrated
// Security=SSPI with Persist Security Info=False, or Persist Security Info=TRUE with uid and pwd,
// and last the catalog.
void TestConnectionStrings::dialogStrings_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("integrated");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");

    // With integrated security the user and password given are left out entirely, and an empty
    // database name yields Initial Catalog=Master.
    QTest::newRow("integrated, no database")
        << "SRV" << "" << true << "SA" << "ignored"
        << "Data Source=SRV;Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
           "Initial Catalog=Master;";
    QTest::newRow("named login, database")
        << "SRV\\INST" << "Shop" << false << "sa" << "pw"
        << "Data Source=SRV\\INST;Provider=SQLOLEDB.1;Persist Security Info=TRUE;uid=sa;pwd=pw;"
           "Initial Catalog=Shop;";
    // A server that starts with the lower-case (localdb) prefix gets the SQLNCLI11.1 provider
    // instead of SQLOLEDB.1.
    QTest::newRow("localDB instance")
        << "(localdb)\\ObellocalDB" << "" << true << "" << ""
        << "Data Source=(localdb)\\ObellocalDB;Provider=SQLNCLI11.1;Integrated Security=SSPI;"
           "Persist Security Info=False;Initial Catalog=Master;";
    // The same prefix in another case keeps SQLOLEDB.1, so the match is case-sensitive; an empty
    // password still writes pwd= with nothing after it.
    QTest::newRow("LocalDB in another case is an ordinary server")
        << "(LocalDB)\\x" << "" << false << "u" << ""
        << "Data Source=(LocalDB)\\x;Provider=SQLOLEDB.1;Persist Security Info=TRUE;uid=u;pwd=;"
           "Initial Catalog=Master;";
    // Every field the user supplies is quoted on its own: the password p"w; becomes "p""w;", and
    // the server text holding Trusted_Connection stays one Data Source value.
    QTest::newRow("values that could add keywords are quoted")
        << "SRV;Trusted_Connection=yes" << "a;b" << false << "sa;x=1" << "p\"w;"
        << "Data Source=\"SRV;Trusted_Connection=yes\";Provider=SQLOLEDB.1;Persist Security Info=TRUE;"
           "uid=\"sa;x=1\";pwd=\"p\"\"w;\";Initial Catalog=\"a;b\";";
}

void TestConnectionStrings::dialogStrings()
{
    QFETCH(QString, server);
    QFETCH(QString, database);
    QFETCH(bool, integrated);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, expected);
    QCOMPARE(cs::dialogConnStr(server, database, integrated, user, password), expected);
    // The short form must be the full string without the catalog: it is a prefix of the expected
    // text and carries no Initial Catalog pair.
    const QString shortStr = cs::dialogShortConnStr(server, integrated, user, password);
    QVERIFY(expected.startsWith(shortStr));
    QVERIFY(!shortStr.contains(QStringLiteral("Initial Catalog")));
}

// withDatabase appends a separator and the Initial Catalog pair even though the input already ends
// in ';', so the result holds an empty field between them; the name is quoted by the same rule as
// quoteValue.
void TestConnectionStrings::databaseSwitch()
{
    const QString shortStr = QStringLiteral("Data Source=S;Provider=SQLOLEDB.1;Integrated Security=SSPI;"
                                            "Persist Security Info=False;");
    QCOMPARE(cs::withDatabase(shortStr, QStringLiteral("Shop")),
             shortStr + QStringLiteral(";Initial Catalog=Shop"));
    QCOMPARE(cs::withDatabase(shortStr, QStringLiteral("odd;name")),
             shortStr + QStringLiteral(";Initial Catalog=\"odd;name\""));
}

// Masking replaces the value of each password or pwd pair with five asterisks and leaves all other
// text as it was, including the repeated Initial Catalog pair in the settings row.
void TestConnectionStrings::maskPassword_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("settings login")
        << "Data Source=S;Initial Catalog=Master;Provider=SQLOLEDB.1;User ID=SA;PASSWORD=secret;Persist Security Info=TRUE;Initial Catalog=Master;"
        << "Data Source=S;Initial Catalog=Master;Provider=SQLOLEDB.1;User ID=SA;PASSWORD=*****;Persist Security Info=TRUE;Initial Catalog=Master;";
    QTest::newRow("dialog login") << "Persist Security Info=TRUE;uid=sa;pwd=pw;Initial Catalog=Master;"
                                  << "Persist Security Info=TRUE;uid=sa;pwd=*****;Initial Catalog=Master;";
    // Keys match in any case and with blanks round them; the blanks before '=' are kept, but the
    // value together with its own blanks, here " x ", is replaced whole.
    QTest::newRow("any case, blanks round the key") << "a=1; PwD = x ;Password=y"
                                                    << "a=1; PwD =*****;Password=*****";
    QTest::newRow("empty password masked too") << "PASSWORD=;x=1" << "PASSWORD=*****;x=1";
    // A quoted value ends only at its closing quote, so the ';' inside and the doubled quote are
    // hidden with it instead of splitting the value.
    QTest::newRow("double-quoted with separator")
        << "PASSWORD=\"a;b\"\"c\";User ID=SA;" << "PASSWORD=*****;User ID=SA;";
    QTest::newRow("single-quoted") << "pwd='a;b';x=1" << "pwd=*****;x=1";
    // Inside braces a doubled }} stands for one brace, so the value runs to the single } before
    // ;UID and all of {a;}}b} is masked.
    QTest::newRow("braced ODBC value") << "PWD={a;}}b};UID=sa" << "PWD=*****;UID=sa";
    // Without a closing quote the value runs to the end of the string, so everything after
    // PASSWORD= is replaced.
    QTest::newRow("unclosed quote hides the rest") << "x=1;PASSWORD=\"abc;def" << "x=1;PASSWORD=*****";
    QTest::newRow("empty pairs kept") << "a=1;;PASSWORD=p;;Initial Catalog=X"
                                      << "a=1;;PASSWORD=*****;;Initial Catalog=X";
    // Only the exact key names count: PasswordHint is a different key and keeps its value.
    QTest::newRow("similar keys untouched") << "PasswordHint=h;Persist Security Info=TRUE;"
                                            << "PasswordHint=h;Persist Security Info=TRUE;";
    QTest::newRow("no password") << "Data Source=S;Integrated Security=SSPI;"
                                 << "Data Source=S;Integrated Security=SSPI;";
    QTest::newRow("empty") << "" << "";
}

void TestConnectionStrings::maskPassword()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(cs::maskPassword(input), expected);
}

// Whatever a user types as password, none of it survives masking of the built strings.
void TestConnectionStrings::quotedValuesStayMasked_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << "Zebra42";
    QTest::newRow("semicolon and keyword") << "Zebra;PASSWORD=Zebra";
    QTest::newRow("quotes") << "\"Zebra\";'Zebra'";
    QTest::newRow("outer blanks") << "  Zebra ";
}

// The same password goes through the dialog builder and through sqlLoginPiece plus catalogSuffix.
// After masking, no piece of Zebra may remain and the catalog pair at the end must be intact,
// which shows the mask consumed the quoted value exactly and nothing past it.
void TestConnectionStrings::quotedValuesStayMasked()
{
    QFETCH(QString, password);
    const QString dialog = cs::dialogConnStr(QStringLiteral("S"), QString(), false,
                                             QStringLiteral("sa"), password);
    const QString login = QStringLiteral("Data Source=S;") + cs::sqlLoginPiece(QStringLiteral("SA"), password)
        + cs::catalogSuffix(QString());
    for (const QString &s : {dialog, login}) {
        const QString masked = cs::maskPassword(s);
        QVERIFY2(!masked.contains(QStringLiteral("Zebra")), qPrintable(masked));
        QVERIFY2(masked.endsWith(QStringLiteral("Initial Catalog=Master;")), qPrintable(masked));
    }
}

// The connection reads back exactly the user and password the builders were given, so no value
// can add a keyword or swallow the ones after it.
void TestConnectionStrings::builtStringsReadBack_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << "sa" << "pw";
    QTest::newRow("user opening a brace") << "{sa" << "secret";
    QTest::newRow("braced user") << "{sa}" << "{pw}";
    // Written raw, this password would close a brace and add UID=evil; read back, it must equal
    // the given text.
    QTest::newRow("brace, separator and keyword") << "{{a;PASSWORD=x" << "}};UID=evil";
    QTest::newRow("quotes and blanks") << " 'a\"" << "\"b' ";
}

// Each built string is parsed with connectionParts and must yield the user and password exactly as
// given and the default catalog Master. The masked copy must still yield the same user, so masking
// did not shift any field boundary.
void TestConnectionStrings::builtStringsReadBack()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    const QString dialog = cs::dialogConnStr(QStringLiteral("S"), QString(), false, user, password);
    const QString login = QStringLiteral("Data Source=S;") + cs::sqlLoginPiece(user, password)
        + cs::catalogSuffix(QString());
    for (const QString &s : {dialog, login}) {
        const db::ConnectionParts parts = db::connectionParts(s);
        QCOMPARE(parts.userId, user);
        QCOMPARE(parts.password, password);
        QCOMPARE(parts.database, QStringLiteral("Master"));
        const db::ConnectionParts shown = db::connectionParts(cs::maskPassword(s));
        QCOMPARE(shown.password, QStringLiteral("*****"));
        QCOMPARE(shown.userId, user);
    }
}

// Masking reads the string the way the connection does: every password the connection would
// use is hidden, and every other pair reads as before.
void TestConnectionStrings::maskHidesWhatTheConnectionReads_data()
{
    // The inputs are chosen so that a plain split at ';' would read different pairs than the
    // parser does.
    QTest::addColumn<QString>("input");
    QTest::newRow("braced password running to the end") << "PWD={p}}w;d;x_Connection=no";
    // pwd=secret sits inside a braced value, so the parser sees no password pair here and masking
    // must leave that text alone.
    QTest::newRow("braced value holding a password pair") << "a={x;pwd=secret};b=1";
    // A brace after the first character of a value does not open a braced value, so pwd=secret is
    // a real pair and must be hidden.
    QTest::newRow("password after a brace inside a value") << "a=x{;pwd=secret";
    QTest::newRow("unclosed brace in the user") << "User ID={{ab;PASSWORD=\"p;w\";Initial Catalog=M";
    QTest::newRow("quote after blanks") << "pwd=  'a;b' junk;c=1";
    // pwd2 is a different key and keeps z.
    QTest::newRow("key in another case") << "PaSsWoRd=x;PWD=y;pwd2=z";
}

void TestConnectionStrings::maskHidesWhatTheConnectionReads()
{
    QFETCH(QString, input);
    const QString masked = cs::maskPassword(input);
    const auto before = db::parseConnectionString(input);
    const auto after = db::parseConnectionString(masked);
    // Masking must not add, drop or merge pairs: the count and every key must match position by
    // position.
    QCOMPARE(after.size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        QCOMPARE(after.at(i).first, before.at(i).first);
        // Keys are compared against lower-case names, so the check relies on the parser returning
        // keys folded to lower case; with that, PaSsWoRd=x is checked as masked.
        if (after.at(i).first == QLatin1String("password") || after.at(i).first == QLatin1String("pwd"))
            QCOMPARE(after.at(i).second, QStringLiteral("*****"));
        else
            QCOMPARE(after.at(i).second, before.at(i).second);
    }
}

// A password given from outside (tarnwell-query's environment or standard input) is the one
// the connection reads, whatever the string held before; every other pair reads as before.
void TestConnectionStrings::withPassword_data()
{
    // The rows cover a string with no password, one without a trailing separator, the empty
    // string, and two old password pairs in different spellings that must both go.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("password");
    QTest::newRow("no password yet") << "Data Source=S;User ID=sa;" << "pw";
    QTest::newRow("no trailing semicolon") << "Data Source=S;User ID=sa" << "pw";
    QTest::newRow("empty string") << "" << "pw";
    QTest::newRow("replaces both spellings") << "PWD=old;Data Source=S;PaSsWoRd=older;User ID=sa;" << "new";
    QTest::newRow("braced old value holding a separator") << "PWD={a;b};Data Source=S;" << "x";
    // The new password holds ;UID=evil and must be quoted; otherwise it would add a UID pair that
    // the comparison below would catch.
    QTest::newRow("new value with separator and keyword") << "Data Source=S;" << "p;UID=evil";
    QTest::newRow("empty password") << "Data Source=S;PASSWORD=old;" << "";
}

void TestConnectionStrings::withPassword()
{
    QFETCH(QString, input);
    QFETCH(QString, password);
    const QString result = cs::withPassword(input, password);
    QCOMPARE(db::connectionParts(result).password, password);
    const auto isPassword = [](const QString &key) {
        return key == QLatin1String("password") || key == QLatin1String("pwd");
    };
    // Password pairs are filtered out of both lists, so removing the old ones and placing the new
    // one anywhere passes, while any other pair that moves, changes or appears fails.
    QList<QPair<QString, QString>> before;
    QList<QPair<QString, QString>> after;
    for (const auto &pair : db::parseConnectionString(input))
        if (!isPassword(pair.first))
            before.append(pair);
    for (const auto &pair : db::parseConnectionString(result))
        if (!isPassword(pair.first))
            after.append(pair);
    QCOMPARE(after, before);
}

// getField takes the string by reference, returns the first field and leaves in it what follows
// the separator; the separator itself is dropped.
void TestConnectionStrings::getField_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("rest");

    QTest::newRow("two fields") << "Data Source=S;Provider=SQLOLEDB.1;" << "Data Source=S" << "Provider=SQLOLEDB.1;";
    QTest::newRow("no separator") << "abc" << "abc" << "";
    QTest::newRow("empty") << "" << "" << "";
    // A leading ';' gives an empty field and removes only that one separator.
    QTest::newRow("leading separator") << ";a" << "" << "a";
    QTest::newRow("quoted value with separator") << "\"x;y\";z" << "\"x;y\"" << "z";
    // The doubled quote stays as written in the returned field: the field ends after the closing
    // quote, and the value is not unquoted.
    QTest::newRow("doubled quote inside quoted value") << "\"x\"\";y\";z" << "\"x\"\";y\"" << "z";
    // A quote counts only as the first character; here the field ends at the first ';', leaving
    // the stray quote in the rest.
    QTest::newRow("quote not at the start does not protect") << "a\"b;c\";d" << "a\"b" << "c\";d";
}

void TestConnectionStrings::getField()
{
    QFETCH(QString, input);
    QFETCH(QString, field);
    QFETCH(QString, rest);
    QString astr = input;
    QCOMPARE(cs::getField(astr), field);
    QCOMPARE(astr, rest);
}

// splitFields gives one editor line per field, keeping the empty field from ';;', and joinLines
// turns those lines back into the same string.
void TestConnectionStrings::editorLines()
{
    const QString conn = QStringLiteral("Data Source=S;Provider=SQLOLEDB.1;;Initial Catalog=Shop");
    const QStringList lines = cs::splitFields(conn);
    QCOMPARE(lines, QStringList({QStringLiteral("Data Source=S"), QStringLiteral("Provider=SQLOLEDB.1"),
                                 QString(), QStringLiteral("Initial Catalog=Shop")}));
    QCOMPARE(cs::joinLines(lines.join(u'\n')), conn);
    // CR LF, LF and a lone CR each count as one line break.
    QCOMPARE(cs::joinLines(QStringLiteral("a\r\nb\nc\rd")), QStringLiteral("a;b;c;d"));

    // A quoted value split across lines still comes back whole.
    const QString quoted = cs::dialogConnStr(QStringLiteral("S"), QString(), false, QStringLiteral("sa"),
                                             QStringLiteral("p;w"));
    // The dialog string ends with ';', and splitting then joining gives it back without that last
    // separator, hence the appended ';'.
    QCOMPARE(cs::joinLines(cs::splitFields(quoted).join(QStringLiteral("\r\n"))) + u';', quoted);
}

// QTEST_APPLESS_MAIN runs these tests with no application object, so nothing here may depend on
// one.
QTEST_APPLESS_MAIN(TestConnectionStrings)
#include "tst_connectionstrings.moc"
