#include "export/ExportWriter.h"

#include "core/ValueText.h"
#include "export/FieldText.h"
#include "export/RowSource.h"

namespace exporting {

using db::Field;

namespace {

const QLatin1String CrLf("\r\n");

// Collects text and hands it to the sink in large UTF-8 blocks.
class LineBuffer
{
public:
    explicit LineBuffer(ByteSink &sink) : m_sink(sink) { m_text.reserve(Block + 4096); }
    QString &text() { return m_text; }
    void endLine()
    {
        m_text += CrLf;
        if (m_text.size() >= Block)
            flush();
    }
    void flush()
    {
        if (m_text.isEmpty())
            return;
        const QByteArray bytes = m_text.toUtf8();
        m_text.clear();
        m_sink.write(bytes.constData(), bytes.size());
    }

private:
    static constexpr qsizetype Block = 64 * 1024;
    ByteSink &m_sink;
    QString m_text;
};

QString separatorOf(int code)
{
    switch (code) {
    case CommaDelimited: return QStringLiteral(",");
    case QuotedCommaDelimited: return QStringLiteral("\",\"");
    case TabDelimited: return QStringLiteral("\t");
    case BarDelimited: return QStringLiteral("|");
    default: return QString();
    }
}

void writeHeader(const QList<Field> &fields, int code, LineBuffer &out)
{
    QString &line = out.text();
    if (code == LineDelimited) {
        // Each value of a record takes a line of its own, and so does each name.
        for (const Field &f : fields) {
            line += f.name;
            out.endLine();
        }
        return;
    }
    const QString separator = separatorOf(code);
    if (code == QuotedCommaDelimited)
        line += QLatin1Char('"');
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += separator;
        QString name = fields.at(i).name;
        if (code == CommaDelimited)
            name.replace(QLatin1Char(','), QLatin1Char(' '));
        line += name;
    }
    if (code == QuotedCommaDelimited)
        line += QLatin1Char('"');
    out.endLine();
}

void writeDelimitedRecord(RowSource &rows, const QList<Field> &fields, int code,
                          const QString &separator, const QLocale &locale, LineBuffer &out)
{
    QString &line = out.text();
    if (code == QuotedCommaDelimited)
        line += QLatin1Char('"');
    for (int c = 0; c < fields.size(); ++c) {
        if (c > 0)
            line += separator;
        const qsizetype start = line.size();
        line += FieldAsText(fields.at(c).type, rows.value(c), locale);
        for (qsizetype i = start; i < line.size(); ++i) {
            QChar &ch = line[i];
            switch (ch.unicode()) {
            case ',':
                ch = code == CommaDelimited ? QLatin1Char(' ') : QLatin1Char('0');
                break;
            case 0:
            case '\n':
            case '\r':
            case '*':
                ch = QLatin1Char('0');
                break;
            default:
                break;
            }
        }
    }
    if (code == QuotedCommaDelimited)
        line += QLatin1Char('"');
    out.endLine();
}

void writeLineRecord(RowSource &rows, const QList<Field> &fields, const QLocale &locale, LineBuffer &out)
{
    for (int c = 0; c < fields.size(); ++c) {
        out.text() += FieldAsText(fields.at(c).type, rows.value(c), locale);
        out.endLine();
    }
}

QString identifier(const QString &name, bool quoted)
{
    if (!quoted)
        return name;
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

struct ScriptParts
{
    ScriptDialect dialect;
    QString terminator;
    QString insertHead; // "INSERT INTO T (a, b)"
    QStringList names;  // identifiers as written
};

void writeInsert(RowSource &rows, const QList<Field> &fields, const ScriptParts &s,
                 bool replaceAccents, LineBuffer &out)
{
    QString &line = out.text();
    line += s.insertHead;
    out.endLine();
    line += QLatin1String("VALUES (");
    for (int c = 0; c < fields.size(); ++c) {
        if (c > 0)
            line += QLatin1Char(',');
        line += ReplaceAccentedChars(FieldAsSQLValue(fields.at(c).type, rows.value(c), s.dialect),
                                     replaceAccents);
    }
    line += QLatin1Char(')');
    out.endLine();
    line += s.terminator;
    out.endLine();
}

void writeUpdate(RowSource &rows, const QList<Field> &fields, const ScriptParts &s,
                 const QString &tableName, LineBuffer &out)
{
    QString &line = out.text();
    line += QLatin1String("UPDATE ") + tableName + QLatin1String(" SET ");
    for (int c = 1; c < fields.size(); ++c) {
        if (c > 1)
            line += QLatin1String(", ");
        line += s.names.at(c) + QLatin1String(" = ")
                + FieldAsSQLValue(fields.at(c).type, rows.value(c), s.dialect);
    }
    const QString key = FieldAsSQLValue(fields.at(0).type, rows.value(0), s.dialect);
    // "= NULL" matches no row; the row with a missing key is the one where it IS NULL.
    line += QLatin1String(" WHERE ") + s.names.at(0)
            + (key == QLatin1String("NULL") ? QStringLiteral(" IS NULL") : QLatin1String(" = ") + key);
    if (s.dialect == ScriptDialect::InterBase) {
        line += s.terminator;
        out.endLine();
    } else {
        out.endLine();
        line += s.terminator;
        out.endLine();
    }
}

} // namespace

QString updateScriptProblem(int columnCount)
{
    if (columnCount >= 2)
        return QString();
    return QStringLiteral("No UPDATE statements were written: the first column picks the row and "
                          "the result has no other column to set.");
}

ExportSummary writeExport(RowSource &rows, const ExportOptions &options, ByteSink &sink,
                          const StopCheck &stop)
{
    ExportSummary summary;
    const int code = options.format;
    const QList<Field> &fields = rows.fields();
    const bool script = isScriptFormat(code);
    if (script && options.updateScript) {
        summary.note = updateScriptProblem(static_cast<int>(fields.size()));
        if (!summary.note.isEmpty())
            return summary;
    }

    LineBuffer out(sink);
    rows.first();
    ScriptParts s{code == MSSQLScript ? ScriptDialect::MSSQL : ScriptDialect::InterBase,
                  script ? formatInfo(code).terminator : QString(), QString(), {}};
    if (script) {
        for (const Field &f : fields) {
            s.names.append(identifier(f.displayLabel.isEmpty() ? f.name : f.displayLabel,
                                       options.quotedIdentifiers));
            if (!hasSqlLiteral(f.type)) {
                out.text() += QStringLiteral("-- column %1: values of type %2 are not exported")
                                  .arg(f.name, f.serverTypeName.isEmpty() ? core::fieldTypeText(f.type)
                                                                          : f.serverTypeName);
                out.endLine();
            }
        }
        s.insertHead = QLatin1String("INSERT INTO ") + options.tableName + QLatin1String(" (")
                       + s.names.join(QLatin1String(", ")) + QLatin1Char(')');
        if (options.deleteFrom) {
            out.text() += QLatin1String("DELETE FROM ") + options.tableName.trimmed();
            out.endLine();
            out.text() += s.terminator;
            out.endLine();
        }
    } else if (options.headers) {
        writeHeader(fields, code, out);
    }

    const QString separator = separatorOf(code);
    while (!rows.eof()) {
        if (stop && stop()) {
            summary.stopped = true;
            break;
        }
        if (code == LineDelimited)
            writeLineRecord(rows, fields, options.locale, out);
        else if (!script)
            writeDelimitedRecord(rows, fields, code, separator, options.locale, out);
        else if (options.updateScript)
            writeUpdate(rows, fields, s, options.tableName, out);
        else
            writeInsert(rows, fields, s, options.replaceAccents, out);
        ++summary.records;
        rows.next();
    }
    out.flush();
    return summary;
}

QString clipboardText(RowSource &rows, bool headers, const QLocale &locale, const StopCheck &stop,
                      bool *stopped)
{
    QString text;
    const QList<Field> &fields = rows.fields();
    rows.first();
    if (headers) {
        for (const Field &f : fields)
            text += f.name + QLatin1Char('\t');
        text += QLatin1Char('\n');
    }
    if (stopped)
        *stopped = false;
    while (!rows.eof()) {
        if (stop && stop()) {
            if (stopped)
                *stopped = true;
            break;
        }
        for (int c = 0; c < fields.size(); ++c) {
            QString value = FieldAsText(fields.at(c).type, rows.value(c), locale);
            if (core::valueGroup(fields.at(c).type) == core::ValueGroup::Memo) {
                value.replace(QChar(0), QLatin1Char('0'));
                value = QLatin1Char('"') + value + QLatin1Char('"');
            }
            text += value + QLatin1Char('\t');
        }
        text += QLatin1Char('\n');
        rows.next();
    }
    return text;
}

} // namespace exporting
