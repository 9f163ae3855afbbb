// SPDX-License-Identifier: GPL-3.0-or-later
// Each "Script as" form of a keyed and a keyless table, a view and a procedure whose names need
// their brackets, read from the test server's catalog.
#include "common/ScratchDatabase.h"
#include "db/CommandRunner.h"
#include "scripting/CatalogReader.h"
#include "scripting/ObjectScript.h"

#include <QtTest>

using namespace scripting;

// Every slot reads the objects that initTestCase creates once in a scratch database through
// m_connection. Qt Test runs initTestCase before the other slots, so those objects exist before
// any form is scripted or any name is looked up.
class tst_ObjectScript : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void forms_data();
    void forms();
    void formsOfEachKind();
    void unknownObjectIsRefused();
    void namesAreRead_data();
    void namesAreRead();

private:
    // The scratch database on the test server that holds every object these tests script; only its
    // connection string is used, handed to m_connection.
    ScratchDatabase m_database{QStringLiteral("ScriptForms")};
    // Shared by all slots. It carries nothing but the connection string set in initTestCase.
    db::Connection m_connection;
};

void tst_ObjectScript::initTestCase()
{
    // The string must be set before the runner first uses the connection below.
    m_connection.setConnectionString(m_database.connectionString());
    db::CommandRunner runner;
    // Each name needs its brackets. The schema has a dot, the table a blank and a doubled closer
    // (]] stands for one ] inside brackets), and so does the procedure. The key lists line before
    // [order id], against column order, so key-ordered output shows. The identity and rowversion
    // columns are the ones insert and update must leave out. The procedure has an OUTPUT parameter
    // and one with a default. The schema comes before what lives in it, and the table before the
    // view on it.
    for (const char *sql : {
             "CREATE SCHEMA [s.1]",
             "CREATE TABLE [s.1].[Keyed]] Table] ([order id] int IDENTITY(1,1) NOT NULL, line int NOT NULL, "
             "qty decimal(8,2) NULL, stamp rowversion, CONSTRAINT PK_k PRIMARY KEY (line, [order id]))",
             "CREATE TABLE dbo.Loose (a nvarchar(max) NULL, b varbinary(16) NULL)",
             "CREATE VIEW dbo.[Loose View] AS SELECT a FROM dbo.Loose",
             "CREATE PROCEDURE [s.1].[Get]]It] @id int, @name nvarchar(20) OUTPUT, @when datetime2(3) = NULL AS "
             "SELECT @name = N'x'"})
        runner.runForEffects(&m_connection, QString::fromLatin1(sql));
}

void tst_ObjectScript::forms_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("script");

    // Typed in bracketed form; every keyed row hands this same text to parseObjectName.
    const QString keyed = QStringLiteral("[s.1].[Keyed]] Table]");
    // Every column is listed, identity and rowversion too, in column order, with continuation
    // lines indented seven spaces under the first name.
    QTest::newRow("select keyed") << keyed << "select"
        << "SELECT [order id],\n       [line],\n       [qty],\n       [stamp]\nFROM [s.1].[Keyed]] Table];\nGO\n";
    // Placeholders take the form <name, type,>, and the type is rewritten as decimal(8, 2) with a
    // blank, although it was created as decimal(8,2).
    QTest::newRow("insert leaves out identity and rowversion") << keyed << "insert"
        << "INSERT INTO [s.1].[Keyed]] Table] ([line], [qty])\nVALUES (<line, int,>, <qty, decimal(8, 2),>);\nGO\n";
    // SET skips the identity, but WHERE still names it because it is a key column; the conditions
    // follow the key (line, then order id), not column order.
    QTest::newRow("update keyed: WHERE on the key in its order") << keyed << "update"
        << "UPDATE [s.1].[Keyed]] Table]\nSET [line] = <line, int,>,\n    [qty] = <qty, decimal(8, 2),>\n"
           "WHERE [line] = <line, int,>\n  AND [order id] = <order id, int,>;\nGO\n";
    QTest::newRow("delete keyed") << keyed << "delete"
        << "DELETE FROM [s.1].[Keyed]] Table]\nWHERE [line] = <line, int,>\n  AND [order id] = <order id, int,>;\nGO\n";
    QTest::newRow("drop keyed") << keyed << "drop" << "DROP TABLE [s.1].[Keyed]] Table];\nGO\n";
    // A one-part name resolves to dbo, and the output brackets both parts. With no key, WHERE
    // becomes the <Search Conditions,,> placeholder.
    QTest::newRow("update keyless") << "Loose" << "update"
        << "UPDATE [dbo].[Loose]\nSET [a] = <a, nvarchar(max),>,\n    [b] = <b, varbinary(16),>\n"
           "WHERE <Search Conditions,,>;\nGO\n";
    QTest::newRow("delete keyless") << "dbo.Loose" << "delete"
        << "DELETE FROM [dbo].[Loose]\nWHERE <Search Conditions,,>;\nGO\n";
    // ALTER and CREATE OR ALTER keep the view's stored text, with its own spelling dbo.[Loose
    // View], and swap only the leading verb. DROP writes the name fully bracketed.
    QTest::newRow("view as alter") << "[dbo].[Loose View]" << "alter"
        << "ALTER VIEW dbo.[Loose View] AS SELECT a FROM dbo.Loose\nGO\n";
    // An unbracketed part may contain a blank, as long as the dot splits exactly two parts.
    QTest::newRow("view as create or alter") << "dbo.Loose View" << "create-or-alter"
        << "CREATE OR ALTER VIEW dbo.[Loose View] AS SELECT a FROM dbo.Loose\nGO\n";
    // Double-quoted parts are read like bracketed ones. The DROP is its own batch before the
    // stored CREATE.
    QTest::newRow("view drop and create") << "\"dbo\".\"Loose View\"" << "drop-create"
        << "DROP VIEW [dbo].[Loose View];\nGO\nCREATE VIEW dbo.[Loose View] AS SELECT a FROM dbo.Loose\nGO\n";
    // @RC takes the return value. Each parameter is declared with its full type and passed in
    // order, OUTPUT marked, even @when, which has a default.
    QTest::newRow("procedure: every parameter declared") << "[s.1].[Get]]It]" << "execute"
        << "DECLARE @RC int;\nDECLARE @id int;\nDECLARE @name nvarchar(20);\nDECLARE @when datetime2(3);\n"
           "EXECUTE @RC = [s.1].[Get]]It] @id, @name OUTPUT, @when;\nGO\n";
}

void tst_ObjectScript::forms()
{
    QFETCH(QString, object);
    QFETCH(QString, form);
    QFETCH(QString, script);
    ScriptForm chosen;
    // The word must map to a ScriptForm; a false return fails the row before any script is built.
    QVERIFY(formFromWord(form, &chosen));
    // The match is on exact text, so newlines, indentation and each GO line count.
    QCOMPARE(scriptObject(&m_connection, parseObjectName(object), chosen), script);
}

// Tables and views have no EXECUTE, tables no ALTER, procedures no SELECT; asking is an error.
void tst_ObjectScript::formsOfEachKind()
{
    // find is dereferenced without a check, so each name the lambda is given must exist in the
    // database.
    const CatalogReader reader(&m_connection);
    // The captions are joined with '|' in the order formsFor returns them, so both which forms are
    // offered and their order are checked.
    const auto captions = [&](const char *name) {
        QStringList out;
        for (ScriptForm form : formsFor(*reader.find(parseObjectName(QString::fromLatin1(name)))))
            out.append(formCaption(form));
        return out.join(QLatin1Char('|'));
    };
    // A table has no ALTER forms and no EXECUTE. Definition forms come first, then the data forms.
    QCOMPARE(captions("dbo.Loose"), QStringLiteral("CREATE|DROP|DROP And CREATE|SELECT|INSERT|UPDATE|DELETE"));
    QCOMPARE(captions("dbo.Loose View"),
             QStringLiteral("CREATE|DROP|DROP And CREATE|ALTER|CREATE OR ALTER|SELECT|INSERT|UPDATE|DELETE"));
    // A procedure gets the definition forms and EXECUTE, but none of the data forms.
    QCOMPARE(captions("[s.1].[Get]]It]"), QStringLiteral("CREATE|DROP|DROP And CREATE|ALTER|CREATE OR ALTER|EXECUTE"));
    // Asking for a form that formsFor leaves out throws db::DbError instead of returning text.
    QVERIFY_THROWS_EXCEPTION(db::DbError, scriptObject(&m_connection, parseObjectName(QStringLiteral("dbo.Loose")),
                                                       ScriptForm::Alter));
}

void tst_ObjectScript::unknownObjectIsRefused()
{
    try {
        // The name parses well but matches nothing in the catalog.
        scriptObject(&m_connection, parseObjectName(QStringLiteral("dbo.Nothing")), ScriptForm::Create);
        QFAIL("no error for an unknown object");
    } catch (const db::DbError &e) {
        // The message names the object in bracketed form and lists the four kinds that were
        // searched.
        QCOMPARE(e.message(), QStringLiteral("Unknown object [dbo].[Nothing]: no table, view, procedure or function of that name."));
    }
}

void tst_ObjectScript::namesAreRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted"); // "" when the text is no name

    // A one-part name gets the schema dbo.
    QTest::newRow("alone: schema dbo") << "Orders" << "[dbo].[Orders]";
    QTest::newRow("two parts") << "sales.Orders" << "[sales].[Orders]";
    // Inside brackets, dots and leading and trailing blanks belong to the name.
    QTest::newRow("brackets keep dots and blanks") << "[a.b].[ c d ]" << "[a.b].[ c d ]";
    // ]] inside brackets and "" inside quotes each stand for one character. quoted() brackets
    // again, so x]y gets its closer doubled back and q"r needs no escaping.
    QTest::newRow("doubled closers") << "[x]]y].\"q\"\"r\"" << "[x]]y].[q\"r]";
    QTest::newRow("plain parts trimmed") << " sales . Orders " << "[sales].[Orders]";
    // Each of these fails to parse. Failure shows as an empty name, not an exception.
    QTest::newRow("three parts") << "db.sales.Orders" << "";
    QTest::newRow("open bracket") << "[sales.Orders" << "";
    QTest::newRow("text after a bracket") << "[a]b.c" << "";
    QTest::newRow("empty object") << "sales." << "";
}

void tst_ObjectScript::namesAreRead()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    const ObjectName name = parseObjectName(text);
    // An empty name member is mapped to an empty string; any other parse is compared in its
    // bracketed form.
    QCOMPARE(name.name.isEmpty() ? QString() : name.quoted(), quoted);
}

QTEST_MAIN(tst_ObjectScript)
#include "tst_objectscript.moc"
