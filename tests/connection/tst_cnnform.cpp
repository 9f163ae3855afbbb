// SPDX-License-Identifier: GPL-3.0-or-later
// The connection-string editor: one field per line, joined back with ";", and "Change" handing
// the string to the connection.
#include "common/ScriptedInteraction.h"
#include "connection/CnnForm.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

// Checks TCnnForm's static field splitter, the memo round trip between one line and one field per
// line, and what BitBtn1 does with the change callback.
class tst_CnnForm : public QObject
{
    Q_OBJECT

private slots:
    void getField_data();
    void getField();
    void memoLines_data();
    void memoLines();
    void changeRunsConnectionChange();
    void failedChangeKeepsEditorOpen();
};

void tst_CnnForm::getField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("rest");
    // getField returns the text before the first ";" and leaves astr holding what follows it. The
    // separator itself is dropped.
    QTest::newRow("two fields") << "a=1;b=2"
                                << "a=1"
                                << "b=2";
    QTest::newRow("no separator") << "a=1"
                                  << "a=1"
                                  << "";
    // A leading ";" gives an empty field.
    QTest::newRow("empty pair") << ";b"
                                << ""
                                << "b";
    // A field that starts with a quote runs to the closing quote, so its ";" stays inside the
    // field.
    QTest::newRow("quoted value with ;") << "\"x;y\";z"
                                         << "\"x;y\""
                                         << "z";
    // A quote later in the field protects nothing: the split happens at the first ";".
    QTest::newRow("quote inside, not leading") << "a=\"x;y\";z"
                                               << "a=\"x"
                                               << "y\";z";
    // Empty input gives an empty field and an empty rest.
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void tst_CnnForm::getField()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(QString, rest);
    QString astr = text;
    QCOMPARE(TCnnForm::getField(astr), field);
    QCOMPARE(astr, rest);
}

void tst_CnnForm::memoLines_data()
{
    QTest::addColumn<QString>("connStr");
    QTest::addColumn<QString>("lines");
    QTest::newRow("plain") << "Data Source=s;Initial Catalog=d;"
                           << "Data Source=s\nInitial Catalog=d";
    // Only a field that starts with a quote keeps its ";": the split still joins back exactly.
    QTest::newRow("quoted password") << "Data Source=s;PASSWORD=\"a;b\";x=1"
                                     << "Data Source=s\nPASSWORD=\"a\nb\"\nx=1";
    QTest::newRow("leading quoted field") << "\"a;b\";x=1"
                                          << "\"a;b\"\nx=1";
}

void tst_CnnForm::memoLines()
{
    QFETCH(QString, connStr);
    QFETCH(QString, lines);
    TCnnForm form;
    // SetMemoLines puts each field on its own line. For example, "Data Source=s;Initial
    // Catalog=d;" becomes two lines, and the trailing ";" yields no empty third line.
    form.SetMemoLines(connStr);
    QCOMPARE(form.Memo1()->toPlainText(), lines);
    // GetMemoLines joins the lines back with ";" into the same memo.
    form.GetMemoLines();
    // Back to one line; the trailing ";" of the original is not kept as an empty field.
    QString expected = connStr;
    if (expected.endsWith(u';'))
        expected.chop(1);
    QCOMPARE(form.Memo1()->toPlainText(), expected);
    // A single block means no line break is left after the join.
    QCOMPARE(form.Memo1()->document()->blockCount(), 1);
}

void tst_CnnForm::changeRunsConnectionChange()
{
    // While ui lives, message boxes are answered by the script instead of blocking the test.
    ScriptedInteraction ui;
    TCnnForm form;
    QString handedOver;
    form.setChangeConnection([&](const QString &connStr) { handedOver = connStr; });
    // The lines are separated by CRLF, yet the handed-over string contains no "\r".
    form.Memo1()->setPlainText(QStringLiteral("Data Source=s\r\nInitial Catalog=d"));
    form.show();
    form.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    QCOMPARE(handedOver, QStringLiteral("Data Source=s;Initial Catalog=d"));
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.windowTitle(), QStringLiteral("Connection String"));
}

void tst_CnnForm::failedChangeKeepsEditorOpen()
{
    ScriptedInteraction ui;
    TCnnForm form;
    // The callback throws. The exception's text becomes the one message box, and the form stays
    // shown, not accepted.
    form.setChangeConnection([](const QString &) { throw std::runtime_error("cannot connect"); });
    form.show();
    form.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    QCOMPARE(ui.messages(), QStringList{QStringLiteral("cannot connect")});
    QVERIFY(form.isVisible());
}

QTEST_MAIN(tst_CnnForm)
#include "tst_cnnform.moc"
