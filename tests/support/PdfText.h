#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>

#include <initializer_list>

// The PDF's text as pdftotext lays it out, or a null string where the tool
// is missing (the Windows build's tests, under Wine).
inline QString PdfText(const QString& file)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return {};
    QProcess process;
    process.start(tool, {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("pdftotext failed");
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A test that reads a PDF's text fails without pdftotext, which the test
// command installs (poppler-utils), rather than pass without having read
// it; the Windows build's tests, under Wine, have none and skip it.
#ifdef _WIN32
#define REQUIRE_PDF_TEXT(text)                                                                               \
    if ((text).isNull())                                                                                     \
    QSKIP("pdftotext is not there to read the PDF")
#else
#define REQUIRE_PDF_TEXT(text)                                                                               \
    if ((text).isNull())                                                                                     \
    QFAIL("pdftotext is missing: scripts/setup installs it (poppler-utils)")
#endif

// The first of the patterns, each a whole line, that the text lacks, with
// the text to read beside it; empty when it has them all.
inline QString MissingLine(const QString& text, std::initializer_list<QString> lines)
{
    for (const QString& line : lines) {
        if (!text.contains(QRegularExpression(line, QRegularExpression::MultilineOption)))
            return line + QStringLiteral(" in\n") + text;
    }
    return {};
}
