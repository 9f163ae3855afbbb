// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportWriter.h"

#include "core/ServerTypes.h"
#include "core/TextWriter.h"
#include "core/ValueText.h"
#include "export/FieldText.h"
#include "export/RowSource.h"

namespace exporting {

using db::Field;

namespace {

// Collects the text as UTF-8 and hands it to the sink in large blocks. Values of sources that
// write their own text go straight in; every other piece is a QString, written as
// QString::toUtf8 would.
class LineBuffer
{
public:
    // The writer turns a lone UTF-16 surrogate into a question mark. The reserve leaves room past
    // Block because the buffer is handed on only at a line end, so it can hold up to one line
    // beyond Block before the flush.
    LineBuffer(ByteSink &sink, const QLocale &locale)
        : m_sink(sink), m_writer(locale, core::TextWriter::LoneSurrogate::QuestionMark)
    {
        m_writer.buffer().reserve(Block + 64 * 1024);
    }
    core::TextWriter &writer() { return m_writer; }
    size_t size() { return m_writer.buffer().size(); }
    // Gives a writable pointer into bytes already written, which writeDelimitedRecord uses to
    // patch a value in place. It is valid only until the next add, since adding may reallocate the
    // string.
    char *at(size_t position) { return m_writer.buffer().data() + position; }
    void add(const QString &text)
    {
        m_writer.text(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<size_t>(text.size()), false);
    }
    void add(std::string_view ascii) { m_writer.put(ascii); }
    void add(const char *ascii) { m_writer.put(std::string_view(ascii)); }
    void add(char c) { m_writer.put(c); }
    void endLine()
    {
        m_writer.put(std::string_view("\r\n"));
        // Flushing only at line ends hands the sink whole lines, in blocks of at least 256 KiB.
        if (size() >= Block)
            flush();
    }
    void flush()
    {
        std::string &bytes = m_writer.buffer();
        // An empty buffer is not passed on, so the sink never sees a zero-length write.
        if (bytes.empty())
            return;
        m_sink.write(bytes.data(), static_cast<qsizetype>(bytes.size()));
        bytes.clear();
    }

private:
    static constexpr size_t Block = 256 * 1024;
    ByteSink &m_sink;
    core::TextWriter m_writer;
};

// The display text of the current record's value.
void addText(RowSource &rows, int column, const Field &field, const QLocale &locale, LineBuffer &out)
{
    // A source that can write the value's text itself writes it straight into the buffer.
    // Otherwise the value goes through FieldAsText, where a null value gives empty text.
    if (!rows.writeText(column, out.writer()))
        out.add(FieldAsText(field.type, rows.value(column), locale));
}

std::string_view separatorOf(int code)
{
    // Line-delimited output and the scripts have no separator and get an empty view.
    switch (code) {
    case CommaDelimited: return ",";
    case QuotedCommaDelimited: return "\",\"";
    case TabDelimited: return "\t";
    case BarDelimited: return "|";
    default: return {};
    }
}

void writeHeader(const QList<Field> &fields, int code, LineBuffer &out)
{
    if (code == LineDelimited) {
        // Each value of a record takes a line of its own, and so does each name.
        for (const Field &f : fields) {
            out.add(f.name);
            out.endLine();
        }
        return;
    }
    const std::string_view separator = separatorOf(code);
    // In the quoted format the whole line carries one opening and one closing quote, and the
    // separator supplies the inner ones: names a and b give "a","b".
    if (code == QuotedCommaDelimited)
        out.add('"');
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out.add(separator);
        QString name = fields.at(i).name;
        // Only the comma format replaces commas in names, with spaces, so a name cannot split into
        // two columns.
        if (code == CommaDelimited)
            name.replace(QLatin1Char(','), QLatin1Char(' '));
        out.add(name);
    }
    if (code == QuotedCommaDelimited)
        out.add('"');
    out.endLine();
}

void writeDelimitedRecord(RowSource &rows, const QList<Field> &fields, int code,
                          std::string_view separator, const QLocale &locale, LineBuffer &out)
{
    if (code == QuotedCommaDelimited)
        out.add('"');
    // What a comma inside a value becomes: a space in the comma format, '0' in the others.
    const char comma = code == CommaDelimited ? ' ' : '0';
    for (int c = 0; c < fields.size(); ++c) {
        if (c > 0)
            out.add(separator);
        // The value's bytes are patched in place after being written, so the replacements see the
        // final UTF-8, whichever path wrote it.
        const size_t start = out.size();
        addText(rows, c, fields.at(c), locale, out);
        // Characters that would break the record's shape. In UTF-8 they are single bytes that
        // never occur inside another character's bytes.
        const size_t end = out.size();
        for (char *ch = out.at(start), *last = out.at(end); ch != last; ++ch) {
            switch (*ch) {
            case ',': *ch = comma; break;
            case 0:
            case '\n':
            case '\r':
            case '*': *ch = '0'; break;
            default: break;
            }
        }
    }
    if (code == QuotedCommaDelimited)
        out.add('"');
    out.endLine();
}

void writeLineRecord(RowSource &rows, const QList<Field> &fields, const QLocale &locale, LineBuffer &out)
{
    // There is no separator and no blank line between records: a record of three columns is simply
    // three more lines.
    for (int c = 0; c < fields.size(); ++c) {
        addText(rows, c, fields.at(c), locale, out);
        out.endLine();
    }
}

QString identifier(const QString &name, bool quoted)
{
    // Quoting doubles any embedded double quote: a"b becomes "a""b".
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
    // Each record becomes three lines: the INSERT head, the VALUES list and the format's
    // terminator line. Accent replacement applies to each whole literal.
    out.add(s.insertHead);
    out.endLine();
    out.add("VALUES (");
    for (int c = 0; c < fields.size(); ++c) {
        if (c > 0)
            out.add(',');
        out.add(ReplaceAccentedChars(FieldAsSQLValue(fields.at(c).type, rows.value(c), s.dialect),
                                     replaceAccents));
    }
    out.add(')');
    out.endLine();
    out.add(s.terminator);
    out.endLine();
}

void writeUpdate(RowSource &rows, const QList<Field> &fields, const ScriptParts &s,
                 const QString &tableName, LineBuffer &out)
{
    out.add("UPDATE ");
    out.add(tableName);
    out.add(" SET ");
    // Column 0 only picks the row, so the SET list starts at column 1. writeExport has already
    // made sure such a column exists.
    for (int c = 1; c < fields.size(); ++c) {
        if (c > 1)
            out.add(", ");
        out.add(s.names.at(c));
        out.add(" = ");
        out.add(FieldAsSQLValue(fields.at(c).type, rows.value(c), s.dialect));
    }
    const QString key = FieldAsSQLValue(fields.at(0).type, rows.value(0), s.dialect);
    out.add(" WHERE ");
    out.add(s.names.at(0));
    // "= NULL" matches no row; the row with a missing key is the one where it IS NULL.
    if (key == QLatin1String("NULL")) {
        out.add(" IS NULL");
    } else {
        out.add(" = ");
        out.add(key);
    }
    // For the InterBase dialect the terminator follows the statement on the same line, for example
    // WHERE ID = 5;COMMIT;. For MS SQL, GO goes on a line of its own.
    if (s.dialect == ScriptDialect::InterBase) {
        out.add(s.terminator);
        out.endLine();
    } else {
        out.endLine();
        out.add(s.terminator);
        out.endLine();
    }
}

} // namespace

QString updateScriptProblem(int columnCount)
{
    // The first column is the key, so two columns are the least that leave one to set.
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
    // An UPDATE script with too few columns returns only the note. Nothing reaches the sink, not
    // even the DELETE FROM, and the record count stays 0.
    if (script && options.updateScript) {
        summary.note = updateScriptProblem(static_cast<int>(fields.size()));
        if (!summary.note.isEmpty())
            return summary;
    }

    LineBuffer out(sink, options.locale);
    // The export always starts from the first record, whatever the source's position was.
    rows.first();
    // Every format other than MSSQLScript gets the InterBase dialect. For text formats these parts
    // stay unused and the terminator stays empty, because formatInfo is asked only for scripts.
    ScriptParts s{code == MSSQLScript ? ScriptDialect::MSSQL : ScriptDialect::InterBase,
                  script ? formatInfo(code).terminator : QString(), QString(), {}};
    if (script) {
        for (const Field &f : fields) {
            // A column's display label, when it has one, is the name used in the statements.
            s.names.append(identifier(f.displayLabel.isEmpty() ? f.name : f.displayLabel,
                                       options.quotedIdentifiers));
            // A column with no SQL literal form still appears in the statements, with NULL for
            // each of its values. This comment line at the top of the script says so.
            if (!hasSqlLiteral(f.type)) {
                out.add(QStringLiteral("-- column %1: values of type %2 are not exported")
                            .arg(f.name, f.serverTypeName.isEmpty() ? core::fieldTypeText(f.type)
                                                                    : f.serverTypeName));
                out.endLine();
            }
        }
        s.insertHead = QLatin1String("INSERT INTO ") + options.tableName + QLatin1String(" (")
                       + s.names.join(QLatin1String(", ")) + QLatin1Char(')');
        // DELETE FROM uses the trimmed table name and ends with the terminator line, before any
        // record.
        if (options.deleteFrom) {
            out.add("DELETE FROM ");
            out.add(options.tableName.trimmed());
            out.endLine();
            out.add(s.terminator);
            out.endLine();
        }
    } else if (options.headers) {
        writeHeader(fields, code, out);
    }

    const std::string_view separator = separatorOf(code);
    while (!rows.eof()) {
        // The stop check runs before each record, so a stopped export ends on a whole record and
        // records counts only finished ones.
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
    // The last, partial block goes to the sink here. A sink exception thrown earlier skips this
    // line.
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
        // Header names and values alike end in a tab, including the last one on a line, and lines
        // end with LF rather than CR LF.
        for (const Field &f : fields)
            text += f.name + QLatin1Char('\t');
        text += QLatin1Char('\n');
    }
    // stopped is optional. When given, it is reset to false first, so it reflects only this call.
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
            // Memo values are wrapped in double quotes with their NULs turned into '0'. Double
            // quotes inside a value are left as they are.
            if (core::forField(fields.at(c).type).has(core::TypeFlag::Memo)) {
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
